// The watchers of all accounts with the check scheduler, against a real Dovecot (the checks are the
// harness's fake ones): letters delivered at once make one check of their account, time after
// time; a server without IDLE leaves its account to the timer; a deleted account loses its watcher;
// a closed protection gate starts none.
#include "DovecotServer.h"
#include "IdleWatchers.h"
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
