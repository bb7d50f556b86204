// The sign-in through the system browser (RFC 8252): authorization code with PKCE (RFC 7636) and a
// random state, the browser opened on the provider's page, the answer taken by a one-shot listener
// on 127.0.0.1, and the code exchanged for tokens. Runs on the calling thread for up to five
// minutes; another thread may stop it at any time.
#pragma once

#include "ImapAbort.h"
#include "OAuthProviders.h"
#include "TokenEndpoint.h"

#include <QString>

class Clock;
class Shell;

class BrowserSignIn {
public:
    static constexpr int kAnswerTimeoutMs = 5 * 60 * 1000;

    BrowserSignIn(const OAuthProvider& provider, Shell& browser, const Clock& clock);

    // Signs `user` ("login@domain", given to the provider as a hint) in. Throws OAuthError.
    TokenGrant run(const QString& user, int timeoutMs = kAnswerTimeoutMs);
    // Thread-safe: ends a running sign-in at once.
    void stop() { m_abort.abort(); }

    // The text of the page the browser shows once the answer has been taken.
    QString donePage = QStringLiteral("Lorvu Mail: вход выполнен, эту вкладку можно закрыть. "
                                      "Signed in; you may close this tab.");

private:
    const OAuthProvider& m_provider;
    Shell& m_browser;
    const Clock& m_clock;
    ImapAbort m_abort;
};

// The authorization request's address (RFC 6749 section 4.1.1, RFC 7636 section 4.3).
QString authorizationUrl(const OAuthProvider& p, const QByteArray& redirectUri, const QByteArray& state,
                         const QByteArray& challenge, const QString& user);
