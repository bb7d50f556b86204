// How accounts show and sort in ListView_Em, and what the list as a whole offers: the column
// texts, the column comparison, the web mail page of an account.
#pragma once

#include "State.h"

// Column indexes of ListView_Em, also the sort keys.
enum EmColumn { EmColLogin = 0, EmColDomain = 1, EmColHost = 2, EmColPort = 3, EmColCount = 4 };

// Upper-casing with the user's locale rules, so that Cyrillic letters fold as well.
QString upperCased(const QString& s);

// The web mail page of an account: UrlVhod as stored, or "http://" and the trimmed domain.
QString webMailAddress(const AListEm& em);

// "Проверять всю почту сразу" is offered only when there is more than one account to check.
inline bool checkAllAtOnceAvailable(const AppState& st) {
    return st.ListEm.size() > 1;
}

// The row texts of ListView_Em for one account.
QString accountColumnText(const AListEm& em, int column);

// The comparison of ListView_EmColumnClick: negative, zero or positive as a sorts before, with or
// after b in ascending order of the column.
int compareAccounts(const AListEm& a, const AListEm& b, int column);
