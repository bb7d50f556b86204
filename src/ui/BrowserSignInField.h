// The editor's browser sign-in: the button "Войти через браузер" beside the password field, shown
// while the typed domain or IMAP host belongs to a provider this build offers. A click runs the
// sign-in in the browser (a second click gives it up); once signed in, the password field stands
// empty and says that the account signs in through the browser, and the fields carry the
// account's mark in place of a password. Typing a password, or another login, domain or host,
// ends that: the tokens belong to the user the provider signed in. The tokens of a sign-in are
// held here until the account is added or edited with them.
#pragma once

#include "BrowserSignInJob.h"
#include "State.h"

#include <QObject>

#include <memory>
#include <optional>

class AccountsGroup;
class ErrorReport;
class OAuthTokens;

class BrowserSignInField : public QObject {
    Q_OBJECT
public:
    // Without a provider offered the button stays hidden.
    BrowserSignInField(AccountsGroup& group, const AppState& st, OAuthTokens& tokens, Shell& browser,
                       const Clock& clock, const ErrorReport& errors);
    ~BrowserSignInField() override;

    // What the password field holds: the browser mark when signed in for the typed user, else the text.
    QString password() const;
    // The fields now show an account whose password is `parol` (the mark, or a password).
    void showPassword(const QString& parol);
    // The tokens of a sign-in waiting for this account (same host, login and domain), if any.
    std::optional<TokenGrant> grantFor(const AListEm& em) const;
    // The account was saved with the waiting tokens.
    void grantKept() { m_grant.reset(); }
    // The button's text in the window's language.
    void languageChanged();
    bool signingIn() const { return m_job != nullptr; }

private Q_SLOTS:
    void Button_PNBrowserSignInClick();
    void identityEdited();
    void passwordEdited();

private:
    AListEm typedUser() const;
    void setSignedIn(bool on);
    void signedIn(const QString& user, const TokenGrant& grant);
    void endJob();

    AccountsGroup& m_g;
    const AppState& m_st;
    OAuthTokens& m_tokens;
    Shell& m_browser;
    const Clock& m_clock;
    const ErrorReport& m_errors;
    QString m_signedInAs; // refreshTokenKey of the user the field stands for; empty: a password
    std::optional<TokenGrant> m_grant;
    QString m_grantFor;
    std::unique_ptr<BrowserSignInJob> m_job;
    QString m_jobFor;
};
