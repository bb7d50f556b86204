// The editor's browser sign-in; see BrowserSignInField.h.
#include "BrowserSignInField.h"

#include "AccountsGroup.h"
#include "BrowserSignInMark.h"
#include "ErrorReport.h"
#include "OAuthTokens.h"
#include "YazikStroka.h"

namespace {

// Keeps track of whether the password field stands for a password or for a browser sign-in.
// m_signedInAs holds the key of the signed-in user and is compared with the key of the typed
// fields; a mismatch or a typed password empties it. A click starts a job that remembers the key
// typed at that moment, and its result is accepted only if the fields still give that key. The
// received tokens wait in m_grant with their own key, apart from the field's state, until
// grantKept drops them.
const char* const kSignedInProperty = "browserSignIn";

} // namespace

BrowserSignInField::BrowserSignInField(AccountsGroup& group, const AppState& st, OAuthTokens& tokens, Shell& browser,
                                       const Clock& clock, const ErrorReport& errors)
    : m_g(group), m_st(st), m_tokens(tokens), m_browser(browser), m_clock(clock), m_errors(errors) {
    QToolButton* button = m_g.Button_PNBrowserSignIn;
    button->setCheckable(true);
    connect(button, &QAbstractButton::clicked, this, &BrowserSignInField::Button_PNBrowserSignInClick);
    connect(m_g.Combo_PNDomain, &QComboBox::editTextChanged, this, &BrowserSignInField::identityEdited);
    connect(m_g.Edit_PNLogin, &QLineEdit::textChanged, this, &BrowserSignInField::identityEdited);
    connect(m_g.Edit_PNHostIMAP, &QLineEdit::textChanged, this, &BrowserSignInField::identityEdited);
    // textEdited fires only for the user's typing, so the clear and setText calls in this class do
    // not end a sign-in. The identity fields use signals that also follow changes made by the
    // program.
    connect(m_g.PasswordEdit_PNParol, &QLineEdit::textEdited, this, &BrowserSignInField::passwordEdited);
    languageChanged();
    identityEdited();
}

BrowserSignInField::~BrowserSignInField() = default;

AListEm BrowserSignInField::typedUser() const {
    AListEm em;
    em.Domain = m_g.Combo_PNDomain->currentText().trimmed();
    em.Login = m_g.Edit_PNLogin->text().trimmed();
    em.HostIMAP = m_g.Edit_PNHostIMAP->text().trimmed();
    return em;
}

// The key is compared again here, so the mark is returned only for the user now in the fields.
QString BrowserSignInField::password() const {
    if (!m_signedInAs.isEmpty() && m_signedInAs == refreshTokenKey(typedUser()))
        return kBrowserSignInMark;
    return m_g.PasswordEdit_PNParol->text();
}

// Login, domain and host must be filled in before this call: with the mark, the key is taken from
// what those fields hold now.
void BrowserSignInField::showPassword(const QString& parol) {
    if (parol == kBrowserSignInMark) {
        m_g.PasswordEdit_PNParol->clear();
        m_signedInAs = refreshTokenKey(typedUser());
        setSignedIn(true);
    } else {
        m_signedInAs.clear();
        setSignedIn(false);
        m_g.PasswordEdit_PNParol->setText(parol);
    }
}

// The account itself must be one that signs in through the browser, because typing a password ends
// the signed-in state but leaves m_grant in place.
std::optional<TokenGrant> BrowserSignInField::grantFor(const AListEm& em) const {
    if (m_grant && signsInThroughBrowser(em) && m_grantFor == refreshTokenKey(em))
        return m_grant;
    return std::nullopt;
}

void BrowserSignInField::languageChanged() {
    m_g.Button_PNBrowserSignIn->setText(Stroka(m_st, LanguageLine::SignInButton));
    setSignedIn(!m_signedInAs.isEmpty()); // the placeholder in the new language
}

void BrowserSignInField::setSignedIn(bool on) {
    QLineEdit* field = m_g.PasswordEdit_PNParol;
    field->setProperty(kSignedInProperty, on);
    field->setPlaceholderText(on ? Stroka(m_st, LanguageLine::SignedInMark) : QString());
}

// Typing the old login back does not restore the sign-in, since the key was emptied at the first
// difference.
void BrowserSignInField::identityEdited() {
    const AListEm user = typedUser();
    const bool offered = m_tokens.providerOf(user) != nullptr;
    m_g.Button_PNBrowserSignIn->setVisible(offered);
    // The sign-in stands for the user the provider signed in; another one needs a password or a
    // sign-in of its own.
    if (!m_signedInAs.isEmpty() && m_signedInAs != refreshTokenKey(user)) {
        m_signedInAs.clear();
        setSignedIn(false);
    }
}

void BrowserSignInField::passwordEdited() {
    if (m_signedInAs.isEmpty())
        return;
    m_signedInAs.clear();
    setSignedIn(false);
}

// The button is checkable and toggles itself before this slot runs, so each path sets the checked
// state explicitly: on while a job runs, off otherwise.
void BrowserSignInField::Button_PNBrowserSignInClick() {
    if (m_job) { // a second click gives the waiting sign-in up
        endJob();
        return;
    }
    const AListEm user = typedUser();
    const OAuthProvider* provider = m_tokens.providerOf(user);
    if (!provider || user.Login.isEmpty() || user.Domain.isEmpty()) {
        // The provider is told whom to sign in: the login and the domain come first.
        m_g.Button_PNBrowserSignIn->setChecked(false);
        if (user.Login.isEmpty())
            m_g.Edit_PNLogin->setFocus();
        else if (user.Domain.isEmpty())
            m_g.Combo_PNDomain->setFocus();
        return;
    }
    m_g.Button_PNBrowserSignIn->setChecked(true);
    m_job = std::make_unique<BrowserSignInJob>(*provider, m_browser, m_clock);
    // The key is copied into the callback, so later edits of the fields cannot change whom the
    // tokens are for.
    m_jobFor = refreshTokenKey(user);
    m_job->start(
        user.Login + QLatin1Char('@') + user.Domain,
        [this, key = m_jobFor](const TokenGrant& grant) { signedIn(key, grant); },
        [this](const QString& message) {
            endJob();
            m_errors.show(message);
        });
}

// The job ends first, so the button is released even when the tokens are then discarded.
void BrowserSignInField::signedIn(const QString& user, const TokenGrant& grant) {
    endJob();
    // Fields changed while the browser was open: the tokens are for the user that was typed then.
    if (user != refreshTokenKey(typedUser()))
        return;
    m_grant = grant;
    m_grantFor = user;
    m_signedInAs = user;
    m_g.PasswordEdit_PNParol->clear();
    setSignedIn(true);
}

// m_job is null as soon as this returns, so a new sign-in can start before the old job is
// destroyed. Without a job it only unchecks the button.
void BrowserSignInField::endJob() {
    // Deleted later: this may run inside the job's own report.
    if (m_job)
        m_job.release()->deleteLater();
    m_g.Button_PNBrowserSignIn->setChecked(false);
}
