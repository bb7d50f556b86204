// The watchers of all accounts with the check scheduler, against a real Dovecot (the checks are the
// harness's fake ones): letters delivered at once make one check of their account, time after
// time; news during a pass is checked as soon as the pass ends; a wake-up opens every watcher anew
// and checks every account, even through links that died without a word; a server without IDLE
// leaves its account to the timer; a deleted account loses its watcher; a closed protection gate
// starts none and stops those running; stopping them all takes less than 300 ms.
#include "DovecotServer.h"
#include "IdleWatchers.h"
#include "LoopbackProxy.h"
#include "MailHarness.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kUser = QStringLiteral("user@example.test");

QByteArray letter(int n) {
    return "From: Sender <s@example.test>\r\nTo: user@example.test\r\nSubject: Idle " + QByteArray::number(n) +
           "\r\nDate: Mon, 14 Dec 2026 10:00:00 +0000\r\n\r\nHello\r\n";
}

AListEm& addAccount(MailHarness& h, quint16 port) {
    AListEm& em = h.addAccount(QStringLiteral("user"));
    em.HostIMAP = QStringLiteral("localhost");
    em.PortIMAP = port;
    em.Parol = QStringLiteral("secret");
    return em;
}

} // namespace

class TestIdleWatchers : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp{QStringLiteral("/tmp/lorvu-idlewatchers-XXXXXX")};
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

    void lettersAtOnceMakeOneCheckEachTime() {
        MailHarness h;
        addAccount(h, m_server->port());
        IdleWatchers w(h.s, h.sch, h.gate);
        w.follow();
        QCOMPARE(w.running(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(w.connections(), 1, 10000);
        for (int round = 1; round <= 3; ++round) {
            for (int i = 0; i < 3; ++i)
                QVERIFY(m_server->deliver(kUser, letter(round * 10 + i)));
            QTRY_COMPARE_WITH_TIMEOUT(h.runner.started.size(), round, 5000);
            // The news of one delivery is gathered into that one check.
            QTest::qWait(IdleWatchers::kGatherMs + 500);
            QCOMPARE(h.runner.started.size(), round);
        }
        w.follow(); // nothing changed: the same watcher goes on
        QCOMPARE(w.connections(), 1);
    }

    void deletedAccountLosesItsWatcher() {
        MailHarness h;
        addAccount(h, m_server->port());
        IdleWatchers w(h.s, h.sch, h.gate);
        w.follow();
        QTRY_COMPARE_WITH_TIMEOUT(w.connections(), 1, 10000);
        h.s.ListEm.clear();
        w.follow();
        QCOMPARE(w.running(), 0);
    }

    void editedAccountGetsANewWatcher() {
        MailHarness h;
        AListEm& em = addAccount(h, m_server->port());
        IdleWatchers w(h.s, h.sch, h.gate);
        w.follow();
        QTRY_COMPARE_WITH_TIMEOUT(w.connections(), 1, 10000);
        em.HostIMAP = QStringLiteral("127.0.0.1"); // the certificate names this address too
        w.follow();
        QTRY_COMPARE_WITH_TIMEOUT(w.connections(), 2, 10000);
        QCOMPARE(w.running(), 1);
    }

    void closedGateStartsNone() {
        MailHarness h;
        addAccount(h, m_server->port());
        h.gate.open = false;
        IdleWatchers w(h.s, h.sch, h.gate);
        w.follow();
        QCOMPARE(w.running(), 0);
    }

    // A new start-up password applied closes the gate: the next word of a watcher stops them all
    // and starts no check; the gate open again, they come back.
    void gateClosedLaterStopsTheWatchers() {
        MailHarness h;
        addAccount(h, m_server->port());
        IdleWatchers w(h.s, h.sch, h.gate);
        w.follow();
        QTRY_COMPARE_WITH_TIMEOUT(w.connections(), 1, 10000);
        h.gate.open = false;
        QVERIFY(m_server->deliver(kUser, letter(40)));
        QTRY_COMPARE_WITH_TIMEOUT(w.running(), 0, 5000);
        QTest::qWait(IdleWatchers::kGatherMs + 300);
        QCOMPARE(h.runner.started.size(), 0);
        h.gate.open = true;
        w.follow();
        QTRY_COMPARE_WITH_TIMEOUT(w.connections(), 2, 10000);
    }

    // The scheduler tells when the pass has ended; the check that waited for it starts then, not at
    // the next round of some timer.
    void newsDuringAPassIsCheckedWhenItEnds() {
        MailHarness h;
        addAccount(h, m_server->port());
        IdleWatchers w(h.s, h.sch, h.gate);
        w.follow();
        QTRY_COMPARE_WITH_TIMEOUT(w.connections(), 1, 10000);
        h.runner.durationMs[QStringLiteral("user")] = 2000;
        bool delivered = false;
        h.meanwhile = [&] {
            if (!delivered)
                delivered = m_server->deliver(kUser, letter(50));
            // Real time for the watcher's news and the gathering: the pass lasts about 4.6 s.
            QCoreApplication::processEvents();
            QThread::msleep(20);
        };
        h.sch.ProvPochtu(true);
        QVERIFY(delivered);
        QCOMPARE(h.runner.started.size(), 1); // the news waited for the pass
        h.meanwhile = nullptr;
        QCoreApplication::processEvents(); // what the end of the pass queued, and no timer
        QCOMPARE(h.runner.started.size(), 2);
        QVERIFY(!h.sch.busy());
    }

    // A letter that comes while its account's check runs may have come too late for that check:
    // one more follows it.
    void newsDuringItsOwnCheckMakesOneMore() {
        MailHarness h;
        addAccount(h, m_server->port());
        IdleWatchers w(h.s, h.sch, h.gate);
        w.follow();
        QTRY_COMPARE_WITH_TIMEOUT(w.connections(), 1, 10000);
        h.runner.durationMs[QStringLiteral("user")] = 5000; // about 10 s of real time, for Dovecot's news
        bool second = false;
        h.meanwhile = [&] {
            if (!second && h.runner.started.size() == 1)
                second = m_server->deliver(kUser, letter(71));
            QCoreApplication::processEvents();
            QThread::msleep(20);
        };
        QVERIFY(m_server->deliver(kUser, letter(70)));
        QTRY_VERIFY_WITH_TIMEOUT(h.runner.started.size() >= 1, 20000);
        QVERIFY(second);
        h.meanwhile = nullptr;
        QTRY_COMPARE_WITH_TIMEOUT(h.runner.started.size(), 2, 15000);
        QTest::qWait(IdleWatchers::kGatherMs + 300);
        QCOMPARE(h.runner.started.size(), 2);
    }

    // Links dead without a word (the computer slept): no news comes through them. A wake-up opens
    // every watcher anew and checks every account at once.
    void wakeUpReopensAndChecksEveryAccount() {
        LoopbackProxy relay(m_server->port());
        MailHarness h;
        addAccount(h, relay.port());
        addAccount(h, relay.port());
        IdleWatchers w(h.s, h.sch, h.gate);
        w.follow();
        QTRY_COMPARE_WITH_TIMEOUT(w.connections(), 2, 10000);
        relay.killLinksSilently();
        QVERIFY(m_server->deliver(kUser, letter(60)));
        QTest::qWait(IdleWatchers::kGatherMs + 500);
        QCOMPARE(h.runner.started.size(), 0);
        w.wakeUp();
        QCOMPARE(h.runner.started.size(), 2);
        QCOMPARE(w.running(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(w.connections(), 4, 10000);
        QCOMPARE(relay.connections(), 4);
    }

    void stopAllEndsEveryWatcherWithin300ms() {
        MailHarness h;
        for (int i = 0; i < 3; ++i)
            addAccount(h, m_server->port());
        IdleWatchers w(h.s, h.sch, h.gate);
        w.follow();
        QTRY_COMPARE_WITH_TIMEOUT(w.connections(), 3, 10000);
        QVERIFY(w.stopAll()); // false when one of them had to be let go after 300 ms
        QCOMPARE(w.running(), 0);
    }

    void serverWithoutIdleIsLeftToTheTimer() {
        DovecotServer plain(m_tmp.path() + QStringLiteral("/plain"));
        plain.extraConfig << QStringLiteral("imap_capability = IMAP4rev1 LITERAL+ SASL-IR ENABLE");
        QString error;
        QVERIFY2(plain.start(&error), qPrintable(error));
        qputenv("SSL_CERT_FILE", plain.caFile().toLocal8Bit());
        MailHarness h;
        addAccount(h, plain.port());
        IdleWatchers w(h.s, h.sch, h.gate);
        w.follow();
        QTRY_COMPARE_WITH_TIMEOUT(w.running(), 0, 10000);
        w.follow(); // not tried again until the account is edited
        QCOMPARE(w.running(), 0);
        QVERIFY(plain.deliver(kUser, letter(99)));
        QTest::qWait(2000);
        QCOMPARE(h.runner.started.size(), 0);
        qputenv("SSL_CERT_FILE", m_server->caFile().toLocal8Bit());
    }
};

QTEST_MAIN(TestIdleWatchers)
#include "tst_idlewatchers.moc"
