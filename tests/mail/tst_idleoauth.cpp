// INBOX watchers of an account that signs in through the browser, against a real Dovecot that checks
// bearer tokens with the tests' own authorization server: the watcher signs in with a token (Dovecot
// names the mechanism) and reports a delivered letter; a reconnection after the provider ended the
// access token signs in with a fresh one; a revoked refresh token fails each try with "sign in
// again" at the pace of the back-off, never in a tight loop, while a password account beside it
// goes on; and the watchers of all accounts start one for such an account only with a token source.
#include "BrowserSignIn.h"
#include "BrowserSignInMark.h"
#include "DovecotServer.h"
#include "FakeClock.h"
#include "IdleWatcher.h"
#include "IdleWatchers.h"
#include "LoopbackProxy.h"
#include "MailHarness.h"
#include "MemorySecretStore.h"
#include "OAuthTestServer.h"
#include "OAuthTokens.h"
#include "XdgOpen.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <mutex>

namespace {

const QString kUser = QStringLiteral("user@example.test");

QByteArray letter(int n) {
    return "From: Sender <s@example.test>\r\nTo: user@example.test\r\nSubject: Idle " + QByteArray::number(n) +
           "\r\nDate: Mon, 14 Dec 2026 10:00:00 +0000\r\n\r\nHello\r\n";
}

// Notes from the watcher's thread, kept whole with the time each came.
class NoteLog {
public:
    IdleWatcher::Notify sink() {
        m_clock.start();
        return [this](const IdleNote& n) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_notes.push_back({n, m_clock.elapsed()});
        };
    }
    int count(IdleNote::Kind k) const {
        std::lock_guard<std::mutex> lock(m_lock);
        return int(std::count_if(m_notes.begin(), m_notes.end(), [k](const auto& e) { return e.first.kind == k; }));
    }
    std::vector<std::pair<IdleNote, qint64>> notes() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_notes;
    }

private:
    mutable std::mutex m_lock;
    QElapsedTimer m_clock;
    std::vector<std::pair<IdleNote, qint64>> m_notes;
};

AListEm browserAccount(quint16 port) {
    AListEm em;
    em.Id = 7;
    em.HostIMAP = QStringLiteral("localhost");
    em.PortIMAP = port;
    em.Login = QStringLiteral("user");
    em.Domain = QStringLiteral("example.test");
    em.Parol = kBrowserSignInMark;
    return em;
}

} // namespace

class TestIdleOAuth : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp{QStringLiteral("/tmp/lorvu-idleoauth-XXXXXX")};
    std::unique_ptr<OAuthTestServer> m_auth;
    std::unique_ptr<DovecotServer> m_server;
    std::vector<OAuthProvider> m_providers;
    FakeClock m_clock{QDateTime::currentDateTime()};
    MemorySecretStore m_store;
    std::shared_ptr<OAuthTokens> m_tokens;
    XdgOpen m_browser;

    // Signs the test user in through the stand-in browser and keeps the tokens for `em`.
    void signIn(const AListEm& em) {
        BrowserSignIn signIn(m_providers.front(), m_browser, m_clock);
        m_tokens->keep(em, signIn.run(kUser, 20000));
    }
    int dovecotLogins(const QString& method) const {
        QFile f(m_server->dir() + QStringLiteral("/dovecot.log"));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        return int(f.readAll().count("method=" + method.toLatin1()));
    }
    int grants(const char* kind) { return m_auth->stats().value(QLatin1String(kind)).toInt(); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_tmp.isValid());
        QFile::setPermissions(m_tmp.path(),
                              QFile::permissions(m_tmp.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther);
        m_auth = std::make_unique<OAuthTestServer>(m_tmp.filePath(QStringLiteral("auth")));
        QString error;
        QVERIFY2(m_auth->start(&error), qPrintable(error));
        m_server = std::make_unique<DovecotServer>(m_tmp.filePath(QStringLiteral("dovecot")));
        m_server->extraConfig = m_auth->dovecotConfig();
        QVERIFY2(m_server->start(&error), qPrintable(error));
        qputenv("SSL_CERT_FILE", m_server->caFile().toLocal8Bit());
        qputenv("PATH", (m_auth->browserFolder() + QLatin1Char(':') + qEnvironmentVariable("PATH")).toLocal8Bit());
        m_providers = loadOAuthProviders(m_auth->writeProviders({QStringLiteral("localhost")}));
        m_tokens = std::make_shared<OAuthTokens>(m_providers, m_store, m_clock);
    }
    void cleanupTestCase() {
        m_server.reset();
        m_auth.reset();
    }

    void signsInWithATokenAndSeesALetter() {
        const AListEm em = browserAccount(m_server->port());
        signIn(em);
        const int logins = dovecotLogins(QStringLiteral("OAUTHBEARER"));
        NoteLog log;
        IdleWatcher w(em, IdleTimings{}, log.sink(), m_tokens);
        w.start();
        QTRY_COMPARE_WITH_TIMEOUT(log.count(IdleNote::Connected), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(dovecotLogins(QStringLiteral("OAUTHBEARER")), logins + 1, 5000);
        QVERIFY(m_server->deliver(kUser, letter(1)));
        QTRY_VERIFY_WITH_TIMEOUT(log.count(IdleNote::News) >= 1, 2000);
        QCOMPARE(log.count(IdleNote::Lost), 0);
    }

    // The provider ended the access token before its time: the server refuses it, the watcher
    // forgets it and signs in with a fresh one from the refresh token.
    void reconnectionAfterExpiryGetsAFreshToken() {
        const AListEm em = browserAccount(m_server->port());
        signIn(em);
        LoopbackProxy relay(m_server->port());
        AListEm through = em;
        through.PortIMAP = relay.port();
        NoteLog log;
        IdleWatcher w(through, IdleTimings{}, log.sink(), m_tokens);
        w.start();
        QTRY_COMPARE_WITH_TIMEOUT(log.count(IdleNote::Connected), 1, 10000);
        const int refreshes = grants("refresh");
        QVERIFY(m_auth->expireAccessTokens());
        relay.closeLinks();
        QTRY_COMPARE_WITH_TIMEOUT(log.count(IdleNote::Reconnected), 1, 10000);
        QCOMPARE(log.count(IdleNote::Lost), 1);
        QCOMPARE(grants("refresh"), refreshes + 1);
        QVERIFY(m_server->deliver(kUser, letter(2)));
        QTRY_VERIFY_WITH_TIMEOUT(log.count(IdleNote::News) >= 1, 2000);
    }

    // Every try is refused with "sign in again"; the tries come ever further apart, and the
    // password account on the same server is watched as before.
    void revokedRefreshTokenBacksOff() {
        const AListEm em = browserAccount(m_server->port());
        signIn(em);
        const QByteArray refreshToken = *m_store.lookup(refreshTokenKey(em));
        QVERIFY(m_auth->revokeRefreshTokens());
        QVERIFY(m_auth->expireAccessTokens());
        const int refusedBefore = grants("refused");
        IdleTimings t;
        t.firstRetryMs = 300;
        t.maxRetryMs = 1200;
        NoteLog log, other;
        AListEm password = browserAccount(m_server->port());
        password.Id = 8;
        password.Parol = QStringLiteral("secret");
        IdleWatcher withPassword(password, t, other.sink(), m_tokens);
        IdleWatcher w(em, t, log.sink(), m_tokens);
        withPassword.start();
        w.start();
        QTest::qWait(4000);
        w.requestStop();
        QVERIFY(w.wait(5000));

        const auto notes = log.notes();
        QCOMPARE(log.count(IdleNote::Connected), 0);
        // Tries at about 0, 0.3, 0.9, 2.1 and 3.3 s; a tight loop would make hundreds.
        QVERIFY2(notes.size() >= 3 && notes.size() <= 6, qPrintable(QString::number(notes.size())));
        QCOMPARE(grants("refused") - refusedBefore, int(notes.size()));
        for (size_t i = 0; i < notes.size(); ++i) {
            const IdleNote& n = notes[i].first;
            QCOMPARE(n.kind, IdleNote::Lost);
            QCOMPARE(n.failure, CheckFailureKind::SignInAgain);
            QVERIFY2(n.detail.contains(QStringLiteral("sign in again")), qPrintable(n.detail));
            QVERIFY(!n.detail.contains(QString::fromLatin1(refreshToken)));
            if (i > 0)
                QVERIFY(notes[i].second - notes[i - 1].second >= t.firstRetryMs * 9 / 10);
        }
        QTRY_COMPARE_WITH_TIMEOUT(other.count(IdleNote::Connected), 1, 10000);
        QCOMPARE(other.count(IdleNote::Lost), 0);
    }

    // Without a token source a browser account gets no watcher (the timer's check tells the user);
    // with one, its news makes a check like any account's.
    void watchersNeedATokenSource() {
        MailHarness h;
        AListEm& browser = h.addAccount(QStringLiteral("user"));
        browser.HostIMAP = QStringLiteral("localhost");
        browser.PortIMAP = m_server->port();
        browser.Parol = kBrowserSignInMark;
        AListEm& password = h.addAccount(QStringLiteral("user"));
        password.HostIMAP = QStringLiteral("localhost");
        password.PortIMAP = m_server->port();
        password.Parol = QStringLiteral("secret");
        {
            IdleWatchers w(h.s, h.sch, h.gate);
            w.follow();
            QCOMPARE(w.running(), 1);
            QTRY_COMPARE_WITH_TIMEOUT(w.connections(), 1, 10000);
        }
        signIn(browser);
        IdleWatchers w(h.s, h.sch, h.gate, IdleTimings{}, m_tokens);
        w.follow();
        QCOMPARE(w.running(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(w.connections(), 2, 10000);
        QVERIFY(m_server->deliver(kUser, letter(3)));
        QTRY_COMPARE_WITH_TIMEOUT(h.runner.started.size(), 2, 5000);
        // A new sign-in of the browser account: its watcher alone connects anew.
        w.renew(browser.Id);
        QCOMPARE(w.running(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(w.connections(), 3, 10000);
    }
};

QTEST_MAIN(TestIdleOAuth)
#include "tst_idleoauth.moc"
