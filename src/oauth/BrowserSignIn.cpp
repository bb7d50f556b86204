// The browser sign-in; see BrowserSignIn.h.
#include "BrowserSignIn.h"

#include "LoopbackListener.h"
#include "OAuthError.h"
#include "Pkce.h"
#include "Shell.h"

#include <QUrl>
#include <QUrlQuery>

// Builds the provider's authorization address and runs one sign-in from start to end. The random
// state and the PKCE challenge go out in the address; the state must come back with the browser's
// answer, and the matching verifier is shown only in the code exchange.
QString authorizationUrl(const OAuthProvider& p, const QByteArray& redirectUri, const QByteArray& state,
                         const QByteArray& challenge, const QString& user) {
    QUrl url(p.authorizeUrl);
    // Starts from the query the endpoint may already carry, so its own parameters are kept.
    QUrlQuery q(url);
    auto add = [&](const QString& name, const QString& value) {
        // Encoded beforehand so that delimiters in a value stay data: "me+tag" goes out as
        // "me%2Btag", not with a plus that a server may read as a space.
        q.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add(QStringLiteral("response_type"), QStringLiteral("code"));
    add(QStringLiteral("client_id"), p.clientId);
    add(QStringLiteral("redirect_uri"), QString::fromLatin1(redirectUri));
    add(QStringLiteral("scope"), p.scope);
    add(QStringLiteral("state"), QString::fromLatin1(state));
    add(QStringLiteral("code_challenge"), QString::fromLatin1(challenge));
    add(QStringLiteral("code_challenge_method"), QString::fromLatin1(Pkce::method));
    if (!user.isEmpty())
        add(QStringLiteral("login_hint"), user);
    for (auto it = p.authorizeParams.cbegin(); it != p.authorizeParams.cend(); ++it)
        add(it.key(), it.value());
    url.setQuery(q);
    return url.toString(QUrl::FullyEncoded);
}

BrowserSignIn::BrowserSignIn(const OAuthProvider& provider, Shell& browser, const Clock& clock)
    : m_provider(provider), m_browser(browser), m_clock(clock) {}

TokenGrant BrowserSignIn::run(const QString& user, int timeoutMs) {
    const Pkce pkce = makePkce();
    const QByteArray state = randomState();
    LoopbackListener listener;
    // The port is known only once the listener is open, and the redirect address needs it.
    listener.open();
    const QString url = authorizationUrl(m_provider, listener.redirectUri(), state, pkce.challenge, user);
    if (!m_browser.open(url))
        throw OAuthError(QStringLiteral("the browser could not be opened"));
    const QByteArray code = listener.waitForCode(state, timeoutMs, m_abort, donePage);
    return exchangeCode(m_provider, code, pkce.verifier, listener.redirectUri(), m_clock, 30000);
}
