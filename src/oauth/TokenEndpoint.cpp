// Requests to the token endpoint; see TokenEndpoint.h.
#include "TokenEndpoint.h"

#include "Clock.h"
#include "HttpsGet.h"
#include "OAuthError.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A token lives at least this long whatever the provider says, so a server that answers
// "expires_in": 0 cannot make every check refresh twice.
constexpr qint64 kShortestLifetimeS = 60;
constexpr qint64 kDefaultLifetimeS = 3600; // RFC 6749 leaves expires_in optional

// Joins the fields into a form body such as "grant_type=refresh_token&client_id=abc". An empty
// value drops its field altogether, so a provider without a client secret sends no client_secret.
// Names go in unencoded and must be plain text; only values pass through FormValue.
QByteArray form(std::initializer_list<std::pair<const char*, QString>> fields) {
    QByteArray out;
    for (const auto& [name, value] : fields) {
        if (value.isEmpty())
            continue;
        if (!out.isEmpty())
            out += '&';
        out += QByteArray(name) + '=' + FormValue(value);
    }
    return out;
}

// The single request behind both grants. It returns only when a 200 answer carries an access
// token, and throws OAuthError otherwise. A body that is not a JSON object reads as an empty one,
// so with status 200 it ends in the missing-token error.
TokenGrant post(const OAuthProvider& p, const QByteArray& body, const Clock& clock, int timeoutMs) {
    HttpsRequest req;
    req.url = p.tokenUrl;
    req.caFile = p.caFile;
    req.postForm = body;
    req.allowLoopbackHttp = true;
    req.maxBytes = 64 * 1024;
    // The whole request gets at least one second and connecting at most ten: a timeoutMs of 500
    // gives 1000 for both, 30000 gives 30000 and 10000.
    req.totalTimeoutMs = qMax(1000, timeoutMs);
    req.connectTimeoutMs = qMin(req.totalTimeoutMs, 10000);
    const HttpsResponse r = HttpsGet(req);
    if (!r.ok)
        throw OAuthError(QStringLiteral("the token server of %1 did not answer: %2").arg(p.name, r.error));
    const QJsonObject o = QJsonDocument::fromJson(r.body).object();
    if (r.status != 200) {
        // Server text goes into the message, so its length is capped; "invalid_grant" fits well
        // within the cap.
        const QString error = o.value(QStringLiteral("error")).toString().left(60);
        // RFC 6749 section 5.2: the grant itself is no good; anything else may pass.
        const bool refused = (r.status == 400 || r.status == 401) && error == QLatin1String("invalid_grant");
        throw OAuthError(QStringLiteral("the token server of %1 answered %2 %3").arg(p.name).arg(r.status).arg(error),
                         refused);
    }
    TokenGrant g;
    g.accessToken = o.value(QStringLiteral("access_token")).toString().toUtf8();
    g.refreshToken = o.value(QStringLiteral("refresh_token")).toString().toUtf8();
    if (g.accessToken.isEmpty())
        throw OAuthError(QStringLiteral("the token server of %1 sent no access token").arg(p.name));
    const QJsonValue e = o.value(QStringLiteral("expires_in"));
    // Accepts a number or digits in a string, such as "3599". A null or unreadable text gives 0,
    // which the minimum below raises to 60 seconds; only an absent field gets the default hour.
    qint64 lifetime = e.isDouble() ? qint64(e.toDouble()) : e.toString().toLongLong();
    if (e.isUndefined())
        lifetime = kDefaultLifetimeS;
    g.expiresAtMs = clock.now().toMSecsSinceEpoch() + qMax(lifetime, kShortestLifetimeS) * 1000;
    return g;
}

} // namespace

TokenGrant exchangeCode(const OAuthProvider& p, const QByteArray& code, const QByteArray& verifier,
                        const QByteArray& redirectUri, const Clock& clock, int timeoutMs) {
    const QByteArray body = form({{"grant_type", QStringLiteral("authorization_code")},
                                  {"code", QString::fromUtf8(code)},
                                  {"redirect_uri", QString::fromUtf8(redirectUri)},
                                  {"client_id", p.clientId},
                                  {"client_secret", p.clientSecret},
                                  {"code_verifier", QString::fromUtf8(verifier)}});
    TokenGrant g = post(p, body, clock, timeoutMs);
    // A later accessToken() call depends on the stored refresh token, so a sign-in without one
    // fails here, before anything is kept.
    if (g.refreshToken.isEmpty())
        throw OAuthError(QStringLiteral("%1 gave no refresh token, so the sign-in would not last").arg(p.name));
    return g;
}

// Unlike exchangeCode(), accepts an answer without a refresh token: OAuthTokens then goes on using
// the stored one.
TokenGrant refreshGrant(const OAuthProvider& p, const QByteArray& refreshToken, const Clock& clock, int timeoutMs) {
    const QByteArray body = form({{"grant_type", QStringLiteral("refresh_token")},
                                  {"refresh_token", QString::fromUtf8(refreshToken)},
                                  {"client_id", p.clientId},
                                  {"client_secret", p.clientSecret}});
    return post(p, body, clock, timeoutMs);
}
