// The browser sign-in against a real Dovecot that checks bearer tokens with the tests' own
// authorization server: a sign-in through a stand-in browser (the first xdg-open on PATH), checks
// with OAUTHBEARER and with XOAUTH2, a refresh once the access token has expired, a revoked refresh
// token that fails only its own account with the plain "sign in again", and the listener that
// refuses a wrong state and a second answer.
#include "AccountCheck.h"
#include "BrowserSignIn.h"
#include "BrowserSignInMark.h"
#include "CheckFailures.h"
#include "DovecotServer.h"
#include "FakeClock.h"
#include "LanguageTables.h"
#include "MemorySecretStore.h"
#include "OAuthError.h"
#include "OAuthTestServer.h"
#include "OAuthTokens.h"
#include "XdgOpen.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kUser = QStringLiteral("user@example.test");

QByteArray letter(const QString& subject) {
    return "From: Anna <anna@example.org>\r\nSubject: " + subject.toUtf8() +
           "\r\nDate: Mon, 14 Dec 2026 09:00:00 +0000\r\nContent-Type: text/plain\r\n\r\nHello\r\n";
}

QString readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestBrowserSignIn : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp{QStringLiteral("/tmp/lorvu-signin-XXXXXX")};
    std::unique_ptr<OAuthTestServer> m_auth;
    std::unique_ptr<DovecotServer> m_both;    // offers OAUTHBEARER and XOAUTH2
    std::unique_ptr<DovecotServer> m_xoauth2; // offers XOAUTH2 only
    std::vector<OAuthProvider> m_providers;
    FakeClock m_clock{QDateTime::currentDateTime()};
    MemorySecretStore m_store;
    std::shared_ptr<OAuthTokens> m_tokens;
    XdgOpen m_browser;

    AListEm account(const DovecotServer& server) const {
        AListEm em;
        em.Id = 7;
        em.Login = QStringLiteral("user");
        em.Domain = QStringLiteral("example.test");
        em.Parol = kBrowserSignInMark;
        em.HostIMAP = QStringLiteral("localhost");
        em.PortIMAP = server.port();
        return em;
    }
    CheckResult check(const AListEm& em) {
        CheckOptions o;
        o.startDelayMs = 0;
        o.timeouts.connectMs = o.timeouts.readMs = 10000;
        o.tokens = m_tokens;
        ImapAbort abort;
        return AccountCheck::run(em, false, o, abort);
    }
    TokenGrant signIn(const QString& mode = {}) {
        QFile::remove(m_tmp.filePath(QStringLiteral("browser.log")));
        qputenv("LORVU_FAKE_BROWSER_MODE", mode.toUtf8());
        BrowserSignIn signIn(m_providers.front(), m_browser, m_clock);
        return signIn.run(kUser, 20000);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_tmp.isValid());
        QFile::setPermissions(m_tmp.path(),
                              QFile::permissions(m_tmp.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther);
        m_auth = std::make_unique<OAuthTestServer>(m_tmp.path() + QStringLiteral("/auth"));
        QString error;
        QVERIFY2(m_auth->start(&error), qPrintable(error));
        m_both = std::make_unique<DovecotServer>(m_tmp.path() + QStringLiteral("/both"));
        m_both->extraConfig = m_auth->dovecotConfig();
        QVERIFY2(m_both->start(&error), qPrintable(error));
        m_xoauth2 = std::make_unique<DovecotServer>(m_tmp.path() + QStringLiteral("/xoauth2"));
        m_xoauth2->extraConfig = m_auth->dovecotConfig(QStringLiteral("xoauth2"));
        QVERIFY2(m_xoauth2->start(&error), qPrintable(error));
        // Each server has its own test CA; trust both.
        const QString cas = m_tmp.filePath(QStringLiteral("cas.pem"));
        QFile bundle(cas);
        QVERIFY(bundle.open(QIODevice::WriteOnly));
        bundle.write(readFile(m_both->caFile()).toUtf8() + readFile(m_xoauth2->caFile()).toUtf8());
        bundle.close();
        qputenv("SSL_CERT_FILE", cas.toLocal8Bit());
        qputenv("PATH", (m_auth->browserFolder() + QLatin1Char(':') + qEnvironmentVariable("PATH")).toLocal8Bit());
        qputenv("LORVU_FAKE_BROWSER_LOG", m_tmp.filePath(QStringLiteral("browser.log")).toLocal8Bit());
        m_providers = loadOAuthProviders(m_auth->writeProviders({QStringLiteral("localhost")}));
        m_tokens = std::make_shared<OAuthTokens>(m_providers, m_store, m_clock);
        QVERIFY(m_both->deliver(kUser, letter(QStringLiteral("to both"))));
        QVERIFY(m_xoauth2->deliver(kUser, letter(QStringLiteral("to xoauth2"))));
    }
    void cleanupTestCase() {
        m_both.reset();
        m_xoauth2.reset();
        m_auth.reset();
    }

    // The mechanism follows what the server announces; the letter shows that the sign-in worked.
    void signInAndCheck_data() {
        QTest::addColumn<bool>("bothOffered");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("subject");
        QTest::addRow("OAUTHBEARER offered") << true << "OAUTHBEARER"
                                             << "to both";
        QTest::addRow("XOAUTH2 only") << false << "XOAUTH2"
                                      << "to xoauth2";
    }
    void signInAndCheck() {
        QFETCH(bool, bothOffered);
        QFETCH(QString, method);
        QFETCH(QString, subject);
        const DovecotServer& server = bothOffered ? *m_both : *m_xoauth2;
        const AListEm em = account(server);
        const TokenGrant grant = signIn();
        QVERIFY(!grant.refreshToken.isEmpty());
        QTRY_VERIFY(readFile(m_tmp.filePath(QStringLiteral("browser.log"))).contains(QStringLiteral("close this tab")));
        m_tokens->keep(em, grant);
        QCOMPARE(m_store.lookup(refreshTokenKey(em)), std::optional<QByteArray>(grant.refreshToken));

        const CheckResult r = check(em);
        QVERIFY2(r.Completed, qPrintable(r.Error));
        QCOMPARE(r.Letters.size(), 1);
        QCOMPARE(r.Letters[0].Subject, subject);
        QVERIFY(readFile(server.dir() + QStringLiteral("/dovecot.log")).contains(QStringLiteral("method=") + method));
    }

    // An access token near its end is refreshed before the login; the server no longer takes the old one.
    void refreshAfterExpiry() {
        const AListEm em = account(*m_both);
        m_tokens->keep(em, signIn());
        const int refreshes = m_auth->stats().value(QStringLiteral("refresh")).toInt();
        QVERIFY2(check(em).Completed, "first check");
        QCOMPARE(m_auth->stats().value(QStringLiteral("refresh")).toInt(), refreshes);

        QVERIFY(m_auth->expireAccessTokens());
        m_clock.advanceMs(3600 * 1000 - 30 * 1000); // within a minute of the end
        const CheckResult r = check(em);
        QVERIFY2(r.Completed, qPrintable(r.Error));
        QCOMPARE(m_auth->stats().value(QStringLiteral("refresh")).toInt(), refreshes + 1);
    }

    // A token the server refuses before its time (revoked at the provider) is replaced once.
    void tokenRefusedEarlyIsReplaced() {
        const AListEm em = account(*m_xoauth2);
        m_tokens->keep(em, signIn());
        QVERIFY(m_auth->expireAccessTokens());
        const CheckResult r = check(em);
        QVERIFY2(r.Completed, qPrintable(r.Error));
    }

    void revokedRefreshTokenAsksToSignInAgain() {
        const AListEm em = account(*m_both);
        m_tokens->keep(em, signIn());
        QVERIFY(m_auth->revokeRefreshTokens());
        QVERIFY(m_auth->expireAccessTokens());
        m_clock.advanceMs(2 * 3600 * 1000);
        const CheckResult r = check(em);
        QVERIFY(!r.Completed);
        QCOMPARE(r.Failure, CheckFailureKind::SignInAgain);
        QVERIFY2(!r.Error.contains(QString::fromUtf8(*m_store.lookup(refreshTokenKey(em)))), "the token is quoted");
        AppState s;
        s.YazikStroki = builtInTable(0);
        QCOMPARE(failureText(s, r.Failure), QStringLiteral("вход через браузер больше не действует: войдите снова"));
        s.YazikStroki = builtInTable(2);
        QCOMPARE(failureText(s, r.Failure), QStringLiteral("вхід через браузер більше не діє: увійдіть знову"));

        // Another account on the same server, with a password, is not affected.
        AListEm password = em;
        password.Id = 8;
        password.Parol = QStringLiteral("secret");
        const CheckResult other = check(password);
        QVERIFY2(other.Completed, qPrintable(other.Error));
    }

    void wrongStateRefused() {
        QVERIFY_THROWS_EXCEPTION(OAuthError, signIn(QStringLiteral("wrong-state")));
        QTRY_VERIFY(
            readFile(m_tmp.filePath(QStringLiteral("browser.log"))).contains(QStringLiteral("does not belong")));
    }

    void secondAnswerRefused() {
        QFile::remove(m_tmp.filePath(QStringLiteral("browser.log")));
        signIn(QStringLiteral("twice"));
        // curl's exit status 7: the connection was refused, the listener is gone.
        QTRY_VERIFY(readFile(m_tmp.filePath(QStringLiteral("browser.log"))).contains(QStringLiteral("second: 7")));
    }

    // A browser that never comes back: the wait ends (here after 300 ms instead of five minutes).
    void noAnswerGivesUp() {
        const QString silent = m_tmp.filePath(QStringLiteral("silent"));
        QDir().mkpath(silent);
        QFile::link(QStringLiteral("/bin/true"), silent + QStringLiteral("/xdg-open"));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", silent.toLocal8Bit() + ':' + path);
        BrowserSignIn signIn(m_providers.front(), m_browser, m_clock);
        QString message;
        try {
            signIn.run(kUser, 300);
        } catch (const OAuthError& e) {
            message = e.message();
        }
        qputenv("PATH", path);
        QVERIFY2(message.contains(QStringLiteral("no answer came from the browser")), qPrintable(message));
    }
};

QTEST_GUILESS_MAIN(TestBrowserSignIn)
#include "tst_browsersignin.moc"
