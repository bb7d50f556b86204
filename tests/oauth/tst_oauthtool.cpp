// The tool signs an account in through a stand-in browser (the first xdg-open on PATH follows the
// provider's page back to the tool's listener) and checks it with the kept token; without a session
// bus the refresh token is in the sealed file of the data folder (0600) and nowhere in the clear;
// its "idle --oauth" watches the account with that token.
// Inside a snap the tool asks the desktop portal (a stand-in on a bus of the test's own) to open the
// browser, even with xdg-open on PATH.
#include "DovecotServer.h"
#include "OAuthTestServer.h"
#include "PrivateSessionBus.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class TestOAuthTool : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp{QStringLiteral("/tmp/lorvu-oauthtool-XXXXXX")};
    std::unique_ptr<OAuthTestServer> m_auth;
    std::unique_ptr<DovecotServer> m_server;

    void start(QProcess& p, const QStringList& args, const QProcessEnvironment& extra = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(extra);
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_tmp.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("LORVU_OAUTH_PROVIDERS"), m_auth->writeProviders({QStringLiteral("localhost")}));
        env.insert(QStringLiteral("PATH"),
                   m_auth->browserFolder() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("SSL_CERT_FILE"), m_server->caFile());
        p.setProcessEnvironment(env);
        const QStringList account{QStringLiteral("--host"),   QStringLiteral("localhost"),
                                  QStringLiteral("--port"),   QString::number(m_server->port()),
                                  QStringLiteral("--login"),  QStringLiteral("user"),
                                  QStringLiteral("--domain"), QStringLiteral("example.test")};
        p.start(QStringLiteral(LORVU_BIN_DIR "/lorvu-mail-tool"), args + account);
    }
    QByteArray tool(const QStringList& args, int* exitCode, const QProcessEnvironment& extra = {}) {
        QProcess p;
        start(p, args, extra);
        if (!p.waitForFinished(60000))
            return {};
        *exitCode = p.exitCode();
        return p.readAllStandardOutput() + p.readAllStandardError();
    }

private Q_SLOTS:
    void initTestCase() {
        QFile::setPermissions(m_tmp.path(),
                              QFile::permissions(m_tmp.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther);
        m_auth = std::make_unique<OAuthTestServer>(m_tmp.filePath(QStringLiteral("auth")));
        QString error;
        QVERIFY2(m_auth->start(&error), qPrintable(error));
        m_server = std::make_unique<DovecotServer>(m_tmp.filePath(QStringLiteral("dovecot")));
        m_server->extraConfig = m_auth->dovecotConfig();
        QVERIFY2(m_server->start(&error), qPrintable(error));
        QVERIFY(m_server->deliver(QStringLiteral("user@example.test"),
                                  "From: Anna <anna@example.org>\r\nSubject: through the browser\r\n"
                                  "Date: Mon, 14 Dec 2026 09:00:00 +0000\r\n\r\nHello\r\n"));
    }

    void signInThenCheck() {
        int code = -1;
        const QByteArray signedIn = tool({QStringLiteral("oauth"), QStringLiteral("signin")}, &code);
        QVERIFY2(code == 0, signedIn.constData());
        QVERIFY(signedIn.contains("sealed file"));

        const QString secrets = m_tmp.filePath(QStringLiteral("data/lorvu-mail/secrets"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(secrets).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0600u);
        QCOMPARE(m_auth->stats().value(QStringLiteral("code")).toInt(), 1);

        const QByteArray checked = tool({QStringLiteral("check"), QStringLiteral("--oauth")}, &code);
        QVERIFY2(code == 0, checked.constData());
        const QJsonObject r = QJsonDocument::fromJson(checked).object();
        QVERIFY2(r.value(QStringLiteral("error")).isNull(), checked.constData());
        QCOMPARE(
            r.value(QStringLiteral("letters")).toArray().at(0).toObject().value(QStringLiteral("Subject")).toString(),
            QStringLiteral("through the browser"));

        const QByteArray out = tool({QStringLiteral("oauth"), QStringLiteral("signout")}, &code);
        QVERIFY2(code == 0, out.constData());
        tool({QStringLiteral("check"), QStringLiteral("--oauth")}, &code);
        QCOMPARE(code, 1);
    }

    void signInThroughThePortalInASnap() {
        PrivateSessionBus bus(m_tmp.filePath(QStringLiteral("bus")));
        QString error;
        if (!bus.start(&error))
            QSKIP(qPrintable(error));
        // The portal hands the address on to the stand-in browser, as a desktop would.
        const QString asked = m_tmp.filePath(QStringLiteral("portal.log"));
        QProcess portal;
        QProcessEnvironment portalEnv = QProcessEnvironment::systemEnvironment();
        portalEnv.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLocal8Bit(bus.address()));
        portal.setProcessEnvironment(portalEnv);
        portal.setStandardOutputFile(asked);
        portal.start(QStringLiteral(LORVU_TEST_PORTAL),
                     {QStringLiteral("--open-with"), QStringLiteral(LORVU_SOURCE_DIR "/tests/support/fake-xdg-open")});
        QTRY_VERIFY_WITH_TIMEOUT(QFile(asked).size() > 0, 10000);

        QProcessEnvironment snap;
        snap.insert(QStringLiteral("SNAP"), QStringLiteral("/snap/lorvu-mail/7"));
        snap.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLocal8Bit(bus.address()));
        const int codesBefore = m_auth->stats().value(QStringLiteral("code")).toInt();
        int code = -1;
        const QByteArray signedIn = tool({QStringLiteral("oauth"), QStringLiteral("signin")}, &code, snap);
        portal.terminate();
        portal.waitForFinished(3000);
        QFile log(asked);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArrayList lines = log.readAll().trimmed().split('\n');
        QCOMPARE(lines.size(), 2); // "ready", then the one address
        QVERIFY2(lines.at(1).startsWith(m_auth->url(QStringLiteral("/authorize?")).toUtf8()), lines.at(1).constData());
        // The browser the portal opened came back to the tool, which took its code. This bus has no
        // keyring: the sign-in is kept in the sealed file.
        QVERIFY2(m_auth->stats().value(QStringLiteral("code")).toInt() == codesBefore + 1, signedIn.constData());
        QVERIFY2(code == 0, signedIn.constData());
        QVERIFY2(signedIn.contains("the sealed file of the data folder"), signedIn.constData());
    }

    // "idle --oauth" watches with the kept token: it connects, and a delivered letter is an event.
    void idleWithTheKeptToken() {
        int code = -1;
        const QByteArray signedIn = tool({QStringLiteral("oauth"), QStringLiteral("signin")}, &code);
        QVERIFY2(code == 0, signedIn.constData());
        QProcess p;
        start(p, {QStringLiteral("idle"), QStringLiteral("--oauth"), QStringLiteral("--for"), QStringLiteral("8")});
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += p.readAllStandardOutput()).contains("\"event\":\"connected\""), 10000);
        QVERIFY(m_server->deliver(QStringLiteral("user@example.test"),
                                  "From: a@example.org\r\nSubject: while idle\r\n\r\nHello\r\n"));
        QTRY_VERIFY_WITH_TIMEOUT((out += p.readAllStandardOutput()).contains("\"event\":\"event\""), 5000);
        QVERIFY(p.waitForFinished(20000));
        out += p.readAllStandardOutput();
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(!out.contains("\"lost\""), out.constData());
    }
};

QTEST_GUILESS_MAIN(TestOAuthTool)
#include "tst_oauthtool.moc"
