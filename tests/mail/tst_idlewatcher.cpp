// The INBOX watcher against a real Dovecot: a letter delivered is reported within two seconds, time
// after time; a server stopped and started again is connected to again and reported as such; a
// link that dies without a word is found by the silence probe and made anew; a server without IDLE
// ends the watcher at once; and a stop ends the watcher within 300 ms.
#include "DovecotServer.h"
#include "IdleWatcher.h"
#include "LoopbackProxy.h"

#include <QTemporaryDir>
#include <QtTest>

#include <mutex>

namespace {

const QString kUser = QStringLiteral("user@example.test");

QByteArray letter(int n) {
    return "From: Sender <s@example.test>\r\nTo: user@example.test\r\nSubject: Idle " + QByteArray::number(n) +
           "\r\nDate: Mon, 14 Dec 2026 10:00:00 +0000\r\n\r\nHello\r\n";
}

// Notes from the watcher's thread, counted by kind.
class NoteLog {
public:
    IdleWatcher::Notify sink() {
        return [this](const IdleNote& n) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_kinds.push_back(n.kind);
        };
    }
    int count(IdleNote::Kind k) const {
        std::lock_guard<std::mutex> lock(m_lock);
        return int(std::count(m_kinds.begin(), m_kinds.end(), k));
    }

private:
    mutable std::mutex m_lock;
    std::vector<IdleNote::Kind> m_kinds;
};

AListEm account(quint16 port) {
    AListEm em;
    em.Id = 7;
    em.HostIMAP = QStringLiteral("localhost");
    em.PortIMAP = port;
    em.Login = QStringLiteral("user");
    em.Domain = QStringLiteral("example.test");
    em.Parol = QStringLiteral("secret");
    return em;
}

} // namespace

class TestIdleWatcher : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp{QStringLiteral("/tmp/lorvu-idlewatcher-XXXXXX")};
    std::unique_ptr<DovecotServer> m_server;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_tmp.isValid());
        m_server = std::make_unique<DovecotServer>(m_tmp.path() + QStringLiteral("/dovecot"));
        QString error;
        QVERIFY2(m_server->start(&error), qPrintable(error));
        qputenv("SSL_CERT_FILE", m_server->caFile().toLocal8Bit());
    }
    void cleanupTestCase() { m_server.reset(); }

    void deliveredLetterIsReportedEachTime() {
        NoteLog log;
        IdleWatcher w(account(m_server->port()), IdleTimings{}, log.sink());
        w.start();
        QTRY_COMPARE_WITH_TIMEOUT(log.count(IdleNote::Connected), 1, 10000);
        for (int i = 1; i <= 3; ++i) {
            QVERIFY(m_server->deliver(kUser, letter(i)));
            QTRY_VERIFY_WITH_TIMEOUT(log.count(IdleNote::News) >= i, 2000);
        }
        QCOMPARE(log.count(IdleNote::Lost), 0);
    }

    void renewsIdleInTime() {
        NoteLog log;
        IdleTimings t;
        t.reIdleMs = 300;
        IdleWatcher w(account(m_server->port()), t, log.sink());
        w.start();
        QTRY_VERIFY_WITH_TIMEOUT(log.count(IdleNote::ReIdle) >= 2, 10000);
        // News still arrives after the IDLE was renewed.
        const int before = log.count(IdleNote::News);
        QVERIFY(m_server->deliver(kUser, letter(10)));
        QTRY_VERIFY_WITH_TIMEOUT(log.count(IdleNote::News) > before, 2000);
        QCOMPARE(log.count(IdleNote::Lost), 0);
    }

    void stopEndsWithin300ms() {
        NoteLog log;
        IdleWatcher w(account(m_server->port()), IdleTimings{}, log.sink());
        w.start();
        QTRY_COMPARE_WITH_TIMEOUT(log.count(IdleNote::Connected), 1, 10000);
        w.requestStop();
        QVERIFY(w.wait(300));
    }

    // Nothing passes the relay any more, and nothing says so: no news of the letter comes, the
    // silence is probed, the probe gets no answer, and the link is made anew (after which the
    // program checks the account). Shortened times; the defaults do the same within three minutes.
    void deadLinkIsFoundByTheProbe() {
        LoopbackProxy relay(m_server->port());
        NoteLog log;
        IdleTimings t;
        t.silenceMs = 2000;
        t.answerMs = 1000;
        IdleWatcher w(account(relay.port()), t, log.sink());
        w.start();
        QTRY_COMPARE_WITH_TIMEOUT(log.count(IdleNote::Connected), 1, 10000);
        relay.killLinksSilently();
        QVERIFY(m_server->deliver(kUser, letter(30)));
        QTRY_COMPARE_WITH_TIMEOUT(log.count(IdleNote::Lost), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(log.count(IdleNote::Reconnected), 1, 10000);
        QCOMPARE(log.count(IdleNote::News), 0);
        QCOMPARE(relay.connections(), 2);
    }

    // Last: it stops the shared server and starts it again.
    void restartedServerIsConnectedAgain() {
        NoteLog log;
        IdleWatcher w(account(m_server->port()), IdleTimings{}, log.sink());
        w.start();
        QTRY_COMPARE_WITH_TIMEOUT(log.count(IdleNote::Connected), 1, 10000);
        m_server->stop();
        QTRY_VERIFY_WITH_TIMEOUT(log.count(IdleNote::Lost) >= 1, 30000); // a stop under load is slow
        QVERIFY(m_server->restart());
        QTRY_COMPARE_WITH_TIMEOUT(log.count(IdleNote::Reconnected), 1, 20000);
        QVERIFY(m_server->deliver(kUser, letter(20)));
        QTRY_VERIFY_WITH_TIMEOUT(log.count(IdleNote::News) >= 1, 2000);
    }

    void serverWithoutIdleEndsTheWatcher() {
        DovecotServer plain(m_tmp.path() + QStringLiteral("/plain"));
        plain.extraConfig << QStringLiteral("imap_capability = IMAP4rev1 LITERAL+ SASL-IR ENABLE");
        QString error;
        QVERIFY2(plain.start(&error), qPrintable(error));
        qputenv("SSL_CERT_FILE", plain.caFile().toLocal8Bit()); // each server has a CA of its own
        NoteLog log;
        IdleWatcher w(account(plain.port()), IdleTimings{}, log.sink());
        w.start();
        QVERIFY(w.wait(10000));
        QCOMPARE(log.count(IdleNote::NoIdle), 1);
        QCOMPARE(log.count(IdleNote::Connected), 0);
        QCOMPARE(log.count(IdleNote::Lost), 0);
    }
    void cleanup() { qputenv("SSL_CERT_FILE", m_server->caFile().toLocal8Bit()); }
};

QTEST_GUILESS_MAIN(TestIdleWatcher)
#include "tst_idlewatcher.moc"
