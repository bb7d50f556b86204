// The switchboard of the group "Настройки E-mail": it connects the editor's controls to the
// account logic (AccountEditor) and the server directory, reads the fields, shows the outcome and
// keeps ListView_Em, the domain box and "Проверять всю почту сразу" in step with ListEm and
// ListImap, and marks the row of an account whose latest check failed (the failure as its tooltip).
// The widgets belong to the window; the controller only borrows them.
#pragma once

#include "AccountEditor.h"
#include "ImapDirectory.h"
#include "VirtualListView.h"

#include <QCheckBox>
#include <QObject>
#include <QPointer>

#include <memory>

class AccountsGroup;
class BrowserSignInField;
class Clock;
class OAuthTokens;
class ErrorReport;
class QCheckBox;

class AccountsController : public QObject {
    Q_OBJECT
public:
    // checkProvVseSrazu may be null until the settings panel exists. The browser sign-in: its tokens,
    // the browser that opens its page and the clock of its tokens.
    struct SignIn {
        OAuthTokens& tokens;
        Shell& browser;
        const Clock& clock;
    };
    AccountsController(AppState& st, UserDialogs& dialogs, Shell& shell, const ErrorReport& errors,
                       AccountsGroup& group, QCheckBox* checkProvVseSrazu, SignIn signIn);
    ~AccountsController() override;

    VirtualListModel* model() const;
    AccountEditor& editor() { return m_editor; }
    void setCheckProvVseSrazu(QCheckBox* box);

    // Start-up, once the data file is read: the directory (downloaded only when it is empty, the
    // shipped file when that fails), the domain items in directory order, the account rows and
    // the enabling of "Проверять всю почту сразу".
    void fillAtStartup(const HttpsRequest& request, const HttpsGetFn& get = HttpsGet);
    // The domain items: the Url of every ListImap entry, in order; the typed text stays empty.
    void fillDomains();
    // Appends domain items (the settings fill hands them over in directory order).
    void addDomains(const QStringList& urls);
    // ListEm changed outside the editor (start-up, the data wipe): the rows start afresh.
    void resetRows();

    // Selects and shows a row (an index past the end means the last row) and gives the list the
    // focus; with no rows nothing is selected. Then enables "Проверять всю почту сразу" as ListEm
    // allows.
    void VydelitStroku(int row, bool clearFirst);
    int selectedRow() const;
    AccountFields fields() const;

    bool ListView_EmDragOver(const QObject* source) const;
    void ListView_EmDragDrop(const QPoint& viewportPos);

    // The accounts' check failures changed: their rows' marks are drawn again.
    void checkFailuresChanged();
    // The window's language changed.
    void languageChanged();
    // These accounts left ListEm outside the editor (the wipe): their sign-ins go with them.
    void accountsGone(const std::vector<std::unique_ptr<AListEm>>& gone);

Q_SIGNALS:
    // The user added an account (the check timer may be waiting for one).
    void accountAdded();
    // An account was saved with a new browser sign-in.
    void signedIn(quint64 emId);

public Q_SLOTS:
    void Button_DobavClick();
    void Button_RedaktClick();
    void Button_UdalClick();
    void ListView_EmClick();
    void ListView_EmDblClick();
    void ListView_EmColumnClick(int column);
    void Combo_PNDomainCloseUp(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateCheckAll();
    // The tokens of a sign-in done for the saved account are kept; those of an account that no
    // longer signs in through the browser as it did (deleted, edited) are removed.
    void keepSignIn(const AListEm& saved);
    void forgetSignIn(const AListEm& before);

    AppState& m_st;
    const ErrorReport& m_errors;
    AccountsGroup& m_g;
    QPointer<QCheckBox> m_check;
    AccountEditor m_editor;
    OAuthTokens& m_tokens;
    std::unique_ptr<BrowserSignInField> m_signIn;
    quint64 m_fieldsOf = 0; // Id of the account the editor fields were last filled from or saved to
};
