// The tests' authorization server; see OAuthTestServer.h.
#include "OAuthTestServer.h"

#include "HttpsGet.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QThread>

// Runs a Python authorization server as a child process and talks to it over loopback HTTP.
// start() has to succeed first: the port it reads from the port file goes into each address that
// url() builds, and so into the providers file, the Dovecot configuration and the admin requests.
// The destructor kills the child and waits up to three seconds for it to end.
OAuthTestServer::~OAuthTestServer() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

bool OAuthTestServer::start(QString* error) {
    QDir().mkpath(m_dir);
    const QString portFile = m_dir + QStringLiteral("/oauth.port");
    // A port file left by an earlier run would be read at once and give a stale port, so it goes
    // before the child starts.
    QFile::remove(portFile);
    // The child's error output goes straight to that of the test, so a Python traceback shows up
    // there.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("python3"),
                    {QStringLiteral(LORVU_SOURCE_DIR "/tests/support/oauth_server.py"), portFile});
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        QFile f(portFile);
        if (f.open(QIODevice::ReadOnly)) {
            // toUInt() gives 0 for text that is not a number, so 0 means that no port was had.
            m_port = quint16(f.readAll().trimmed().toUInt());
            return m_port != 0;
        }
        if (m_process.state() == QProcess::NotRunning)
            break;
        QThread::msleep(20);
    }
    if (error)
        *error = QStringLiteral("the OAuth test server did not start");
    return false;
}

QString OAuthTestServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QString OAuthTestServer::writeProviders(const QStringList& imapHosts, const QString& sasl) const {
    QJsonObject p{{QStringLiteral("name"), QStringLiteral("Test")},
                  {QStringLiteral("imap_hosts"), QJsonArray::fromStringList(imapHosts)},
                  {QStringLiteral("authorization_endpoint"), url(QStringLiteral("/authorize"))},
                  {QStringLiteral("token_endpoint"), url(QStringLiteral("/token"))},
                  {QStringLiteral("scope"), QStringLiteral("imap")},
                  {QStringLiteral("sasl"), sasl},
                  {QStringLiteral("client_id"), QLatin1String(clientId)}};
    const QString path = m_dir + QStringLiteral("/oauth-providers.json");
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(QJsonDocument(QJsonObject{{QStringLiteral("providers"), QJsonArray{p}}}).toJson());
    return path;
}

QStringList OAuthTestServer::dovecotConfig(const QString& mechanisms) const {
    const QString conf = m_dir + QStringLiteral("/dovecot-oauth2.conf");
    QFile f(conf);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(QStringLiteral("introspection_url = %1\nintrospection_mode = post\nusername_attribute = email\n"
                           "active_attribute = active\nactive_value = true\n")
                .arg(url(QStringLiteral("/introspect")))
                .toUtf8());
    f.close();
    // Others may read the file, so that a Dovecot process under another account can open it; only
    // the owner may write.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    return {QStringLiteral("auth_mechanisms = plain login %1").arg(mechanisms),
            QStringLiteral("passdb {\n  driver = oauth2\n  mechanisms = %1\n  args = %2\n}").arg(mechanisms, conf)};
}

QString OAuthTestServer::browserFolder() const {
    const QString folder = m_dir + QStringLiteral("/browser");
    QDir().mkpath(folder);
    // QFile::link() does not replace an existing entry, so the link of an earlier call has to go
    // first.
    QFile::remove(folder + QStringLiteral("/xdg-open"));
    QFile::link(QStringLiteral(LORVU_SOURCE_DIR "/tests/support/fake-xdg-open"), folder + QStringLiteral("/xdg-open"));
    return folder;
}

namespace {
HttpsResponse post(const QString& url) {
    HttpsRequest r;
    r.url = url;
    r.postForm = "x=1";
    // url() builds plain http addresses, so the request has to allow them for loopback.
    r.allowLoopbackHttp = true;
    return HttpsGet(r);
}
} // namespace

bool OAuthTestServer::revokeRefreshTokens() {
    return post(url(QStringLiteral("/admin/revoke"))).status == 200;
}

bool OAuthTestServer::expireAccessTokens() {
    return post(url(QStringLiteral("/admin/expire"))).status == 200;
}

QJsonObject OAuthTestServer::stats() {
    HttpsRequest r;
    r.url = url(QStringLiteral("/admin/stats"));
    r.allowLoopbackHttp = true;
    // A body that is not a JSON object gives an empty object, not an error.
    return QJsonDocument::fromJson(HttpsGet(r).body).object();
}
