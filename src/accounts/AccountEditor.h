// The account editor's decisions, on plain values: whether the typed fields make a new account or
// repeat one (ProvVvodEm), how they are written into a record (ZapisEm), and add, edit, delete,
// sort and drag-reorder of ListEm. The window gathers the fields, calls these, and shows the row
// they name. Records keep their run-time Id through sorts and moves; new ones, and edited ones that
// now name another mailbox, get a fresh Id, so a check that runs on a copy of an account hands its
// result only to the mailbox it checked.
#pragma once

#include "State.h"
#include "UserDialogs.h"

#include <optional>

class Shell;

// The editor's six fields as the user typed them (untrimmed); the port is the spin edit's value.
struct AccountFields {
    QString Domain;
    QString UrlVhod;
    QString Login;
    QString Parol;
    QString HostIMAP;
    qint32 PortIMAP = 993;
};

// Column indexes of ListView_Em, also the sort keys.
enum EmColumn { EmColLogin = 0, EmColDomain = 1, EmColHost = 2, EmColPort = 3, EmColCount = 4 };

// Upper-casing with the user's locale rules, so that Cyrillic letters fold as well.
QString upperCased(const QString& s);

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

// Writes the trimmed fields into the record and clears its check state. Id is left alone.
void ZapisEm(const AccountFields& fields, AListEm& em);

// Do the fields still name the account's mailbox: the same login, domain, IMAP host and port?
// The web address and the password do not change which mailbox is checked.
bool sameMailbox(const AccountFields& fields, const AListEm& em);

// The fields that a click on an account loads into the editor.
AccountFields fieldsFromAccount(const AListEm& em);

// The web mail page of an account: UrlVhod as stored, or "http://" and the trimmed domain.
QString webMailAddress(const AListEm& em);

// "Проверять всю почту сразу" is offered only when there is more than one account to check.
inline bool checkAllAtOnceAvailable(const AppState& st) {
    return st.ListEm.size() > 1;
}

// The row texts of ListView_Em for one account.
QString accountColumnText(const AListEm& em, int column);

// The editor's commands. Each one that changes ListEm returns the row that VydelitStroku should
// select next; std::nullopt means nothing changed and the selection stays as it is.
class AccountEditor {
public:
    AccountEditor(AppState& st, UserDialogs& dialogs, Shell& shell) : m_st(st), m_dialogs(dialogs), m_shell(shell) {}

    std::optional<int> Dobav(const AccountFields& fields);
    std::optional<int> Redakt(const AccountFields& fields, int selected);
    std::optional<int> Udal(const AccountFields& fields, int selected);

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

// The comparison of ListView_EmColumnClick: negative, zero or positive as a sorts before, with or
// after b in ascending order of the column.
int compareAccounts(const AListEm& a, const AListEm& b, int column);
