// Reading the providers file; see OAuthProviders.h.
#include "OAuthProviders.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

// Reads the providers file into a list and picks the entry that serves an account. Loading is all
// or nothing: the first malformed entry throws, naming the file and the entry's position counted
// from one, and no partial list is returned. Host and domain names are trimmed and lowered both
// when read and when looked up, so plain comparison is enough.
constexpr qint64 kMaxFileBytes = 256 * 1024;

[[noreturn]] void fail(const QString& path, const QString& what) {
    // Both texts are put in by one arg() call, so a "%1" or "%2" inside the path is not taken for
    // a placeholder.
    throw OAuthProviderError(QStringLiteral("%1: %2").arg(path, what).toStdString());
}

// A missing optional key gives an empty text, but a key that is present with another type, null
// included, fails even when optional. n counts from zero and is shown as n + 1.
QString text(const QJsonObject& o, const char* key, const QString& path, int n, bool required) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() && !required)
        return {};
    if (!v.isString() || (required && v.toString().trimmed().isEmpty()))
        fail(path, QStringLiteral("provider %1: \"%2\" must be a non-empty text").arg(n + 1).arg(QLatin1String(key)));
    return v.toString().trimmed();
}

QStringList lowerList(const QJsonObject& o, const char* key, const QString& path, int n) {
    const QJsonValue v = o.value(QLatin1String(key));
    // A missing list counts as empty; the caller then insists that hosts and domains are not both
    // empty.
    if (v.isUndefined())
        return {};
    if (!v.isArray())
        fail(path, QStringLiteral("provider %1: \"%2\" must be a list of texts").arg(n + 1).arg(QLatin1String(key)));
    QStringList out;
    for (const QJsonValue& item : v.toArray()) {
        if (!item.isString() || item.toString().trimmed().isEmpty())
            fail(path,
                 QStringLiteral("provider %1: \"%2\" must be a list of texts").arg(n + 1).arg(QLatin1String(key)));
        out.append(item.toString().trimmed().toLower());
    }
    return out;
}

// Tokens travel over these addresses, so they must be https; plain http is allowed only to this
// computer's loopback address, where the tests run their own server.
void checkEndpoint(const QString& url, const QString& path, int n) {
    const QUrl u(url, QUrl::StrictMode);
    const bool https = u.scheme() == QLatin1String("https") && !u.host().isEmpty();
    const bool loopback = u.scheme() == QLatin1String("http") && u.host() == QLatin1String("127.0.0.1");
    if (!u.isValid() || (!https && !loopback))
        fail(path, QStringLiteral("provider %1: \"%2\" is not an https address").arg(n + 1).arg(url));
}

} // namespace

std::vector<OAuthProvider> loadOAuthProviders(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(path, f.errorString());
    // Reading one byte past the limit tells a file of exactly 262144 bytes, which is accepted,
    // from a larger one, without loading all of the larger one.
    const QByteArray bytes = f.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes)
        fail(path, QStringLiteral("the file is larger than %1 bytes").arg(kMaxFileBytes));
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError)
        fail(path, QStringLiteral("not JSON (%1 at byte %2)").arg(err.errorString()).arg(err.offset));
    // For a document that is not an object, object() is empty and the value undefined, so the one
    // check below covers both cases.
    const QJsonValue list = doc.object().value(QStringLiteral("providers"));
    if (!doc.isObject() || !list.isArray())
        fail(path, QStringLiteral("the file must be an object with a list \"providers\""));
    std::vector<OAuthProvider> out;
    const QJsonArray items = list.toArray();
    for (int n = 0; n < items.size(); ++n) {
        if (!items[n].isObject())
            fail(path, QStringLiteral("provider %1 is not an object").arg(n + 1));
        const QJsonObject o = items[n].toObject();
        OAuthProvider p;
        p.name = text(o, "name", path, n, true);
        p.imapHosts = lowerList(o, "imap_hosts", path, n);
        p.domains = lowerList(o, "domains", path, n);
        if (p.imapHosts.isEmpty() && p.domains.isEmpty())
            fail(path, QStringLiteral("provider %1 covers no IMAP host and no domain").arg(n + 1));
        p.authorizeUrl = text(o, "authorization_endpoint", path, n, true);
        p.tokenUrl = text(o, "token_endpoint", path, n, true);
        checkEndpoint(p.authorizeUrl, path, n);
        checkEndpoint(p.tokenUrl, path, n);
        p.scope = text(o, "scope", path, n, true);
        // Raised to upper case before the comparison, so "xoauth2" in the file is accepted and
        // stored as "XOAUTH2".
        p.mechanism = text(o, "sasl", path, n, true).toUpper();
        if (p.mechanism != QLatin1String("XOAUTH2") && p.mechanism != QLatin1String("OAUTHBEARER"))
            fail(path, QStringLiteral("provider %1: \"sasl\" must be XOAUTH2 or OAUTHBEARER").arg(n + 1));
        p.clientId = text(o, "client_id", path, n, false);
        p.clientSecret = text(o, "client_secret", path, n, false);
        p.caFile = text(o, "ca_file", path, n, false);
        const QJsonValue extra = o.value(QStringLiteral("authorize_params"));
        if (!extra.isUndefined() && !extra.isObject())
            fail(path, QStringLiteral("provider %1: \"authorize_params\" must be an object").arg(n + 1));
        const QJsonObject params = extra.toObject();
        for (auto it = params.begin(); it != params.end(); ++it)
            p.authorizeParams.insert(it.key(), it.value().toString());
        // Tested last, so an entry without a client id must still be well formed: a mistake in it
        // rejects the whole file.
        if (!p.clientId.isEmpty())
            out.push_back(std::move(p));
    }
    return out;
}

QString oauthProvidersPath(const QString& shippedFolder) {
    const QString fromEnv = qEnvironmentVariable("LORVU_OAUTH_PROVIDERS");
    if (!fromEnv.isEmpty())
        return fromEnv;
    QString folder = shippedFolder;
    // An empty folder gets no slash; otherwise the name would point at the root directory instead
    // of the current one.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("oauth-providers.json");
}

// Returns a pointer into the caller's vector, valid only while that vector lives and is not
// changed.
const OAuthProvider* providerFor(const std::vector<OAuthProvider>& providers, const QString& domain,
                                 const QString& imapHost) {
    const QString host = imapHost.trimmed().toLower();
    const QString dom = domain.trimmed().toLower();
    // All hosts are tried before any domain: if the first entry matches the domain and the second
    // the host, the second is returned. Within one pass the earlier entry wins, and an empty host
    // or domain matches nothing.
    for (const OAuthProvider& p : providers)
        if (!host.isEmpty() && p.imapHosts.contains(host))
            return &p;
    for (const OAuthProvider& p : providers)
        if (!dom.isEmpty() && p.domains.contains(dom))
            return &p;
    return nullptr;
}
