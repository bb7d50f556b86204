// The mail providers whose accounts sign in through the browser (OAuth 2.0), read from a small JSON
// file shipped beside the program. Each entry names the provider, the IMAP hosts and mail domains it
// covers, its authorization and token endpoints, the scopes the IMAP access needs, the SASL mechanism
// it prefers, and the client id (and secret, where the provider wants one even from a desktop
// program) this build was registered with. The ids are filled in at build time; an entry without a
// client id is kept out of the list, so it is never offered.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

struct OAuthProvider {
    QString name;
    QStringList imapHosts; // lower case
    QStringList domains;   // lower case
    QString authorizeUrl;
    QString tokenUrl;
    QString scope;     // space-separated, as sent
    QString mechanism; // "XOAUTH2" or "OAUTHBEARER"
    QString clientId;
    QString clientSecret;                   // empty for providers that take none
    QString caFile;                         // an extra trust anchor for the endpoints (tests); empty in shipped files
    QMap<QString, QString> authorizeParams; // added to the authorization request (Google's access_type)
};

struct OAuthProviderError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The providers of the file at `path`, those without a client id left out. Throws
// OAuthProviderError naming the file and what is wrong with it.
std::vector<OAuthProvider> loadOAuthProviders(const QString& path);

// Where the providers file is: LORVU_OAUTH_PROVIDERS when set (tests), otherwise
// "oauth-providers.json" in the folder of the shipped files.
QString oauthProvidersPath(const QString& shippedFolder);

// The provider that covers this IMAP host or, failing that, this mail domain; null when none does.
const OAuthProvider* providerFor(const std::vector<OAuthProvider>& providers, const QString& domain,
                                 const QString& imapHost);
