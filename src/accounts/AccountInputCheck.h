// ProvVvodEm: whether the typed fields make a new account or repeat one, on plain values.
#pragma once

#include "AccountFields.h"

#include <QStringList>

struct AccountInputCheck {
    enum Kind { Ok, Incomplete, Repeat };
    Kind kind = Incomplete;
    QString warning; // for Repeat: "login@domain <line 43>", with the fields as typed
    bool ok() const { return kind == Ok; }
};

// Are the fields complete and unlike every account but the one at editedIndex (-1 when adding)?
// Login, password and domain form the key, compared without regard to letter case.
AccountInputCheck ProvVvodEm(const AccountFields& fields, int editedIndex,
                             const std::vector<std::unique_ptr<AListEm>>& ListEm, const QStringList& YazikStroki);
