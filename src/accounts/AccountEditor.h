// The account editor's commands on ListEm: add, edit, delete, sort and drag-reorder, built on the
// decisions on plain values beside it (ProvVvodEm in AccountInputCheck.h, ZapisEm in
// AccountFields.h, the column order in AccountList.h). The window gathers the fields, calls these,
// and shows the row they name. Records keep their run-time Id through sorts and moves; new ones,
// and edited ones that now name another mailbox, get a fresh Id, so a check that runs on a copy of
// an account hands its result only to the mailbox it checked.
#pragma once

#include "AccountFields.h"
#include "UserDialogs.h"

#include <optional>

class Shell;

// The editor's commands. Each one that changes ListEm returns the row that VydelitStroku should
// select next; std::nullopt means nothing changed and the selection stays as it is.
class AccountEditor {
public:
    AccountEditor(AppState& st, UserDialogs& dialogs, Shell& shell) : m_st(st), m_dialogs(dialogs), m_shell(shell) {}

    std::optional<int> addAccount(const AccountFields& fields);
    std::optional<int> editAccount(const AccountFields& fields, int selected);
    std::optional<int> deleteAccount(const AccountFields& fields, int selected);

    // Sorts by the column (the same column again inverts the direction); false when the list is empty.
    bool sortBy(int column);
    // Moves the selected account to the target row; false (and no change) for fewer than two rows,
    // no target row (-1), no selection, or a drop on the row itself.
    bool moveAccount(int selected, int target);
    // Opens the web mail page of the account at the row; false when there is no such row.
    bool openWebMail(int selected);

    int SortStolbEm = 0;
    bool SortUbyvEm = false;

private:
    bool validRow(int i) const { return i >= 0 && i < int(m_st.ListEm.size()); }

    AppState& m_st;
    UserDialogs& m_dialogs;
    Shell& m_shell;
};
