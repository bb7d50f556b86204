// IDLE in the whole window against a real Dovecot: with an hour between passes, each letter
// delivered is checked and alerted within seconds, time after time, because the server reported it;
// twenty letters at random moments are each alerted within two seconds; after a wake-up a letter
// that came through a dead link is alerted at once; a server without IDLE is left to the timer.
#include "AlertWindow.h"
#include "DovecotServer.h"
#include "IdleWatchers.h"
#include "LettersGroup.h"
#include "LoopbackProxy.h"
#include "MailFakes.h"
#include "SystemTray.h"
#include "WakeUpDetector.h"
#include "WindowRig.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Drives the complete window over real connections to a mail server that the tests start
// themselves. A test adds an account, shows the window and waits for the first check to end; then
// it delivers letters and polls until the window has alerted them. Where the interval between
// passes is an hour, an alert within seconds cannot come from the timer. The server and its
// mailbox are shared through m_server, so letters stay from one test to the next unless a test
// clears them. Each test hides the alert and calls Zavershenie before its rig goes out of scope.
const QString kUser = QStringLiteral("user@example.test");

// Builds a minimal letter: header lines end in CRLF and an empty line parts them from the body.
// The subject goes in as plain UTF-8 without header encoding; the subjects used here are ASCII.
QByteArray mailMessage(const QString& subject, const QDateTime& date) {
    return "From: Anna Petrova <anna@example.org>\r\nTo: user@example.test\r\nSubject: " + subject.toUtf8() +
           "\r\nDate: " + date.toString(Qt::RFC2822Date).toLatin1() +
           "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nHello from the test.\r\n";
}

// Login and domain together give kUser, the mailbox the letters are delivered to. The tests call
// this before the window is shown, so the first check already finds the account. The interval is
// in seconds.
void addAccount(TAAForm1& f, quint16 port, qint32 provEmSek) {
    auto em = f.state().newAccount();
    em->Login = QStringLiteral("user");
    em->Domain = QStringLiteral("example.test");
    em->Parol = QStringLiteral("secret");
    em->HostIMAP = QStringLiteral("localhost");
    em->PortIMAP = port;
    f.state().ListEm.push_back(std::move(em));
    f.state().Nastr.ProvEmSek = provEmSek;
}

// Alerted: the message in the alert window and the count in the tray.
bool alerted(TAAForm1& f, int letters) {
    // The three places need not change at the same moment, so callers poll until they agree. The
    // colon and blank before the number matter: a hint ending in ": 11" does not pass for 1.
    return f.parts().AdvAlertWindow1->count() == letters && f.state().KolNovPism == letters &&
           f.parts().TrayIcon->hint().endsWith(QStringLiteral(": %1").arg(letters));
}

} // namespace

class TestIdleWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_tmp.isValid());
        m_server = std::make_unique<DovecotServer>(m_tmp.path() + QStringLiteral("/dovecot"));
        QString error;
        QVERIFY2(m_server->start(&error), qPrintable(error));
        // OpenSSL takes its trusted certificates from the file this variable names. It is set
        // before any window connects, so that the test server's certificate can be verified.
        qputenv("SSL_CERT_FILE", m_server->caFile().toLocal8Bit());
    }
    // Stops the server while the temporary directory it works in still exists.
    void cleanupTestCase() { m_server.reset(); }

    void lettersAreAlertedWithoutWaitingForThePass() {
        WindowRig rig;
        FakeSoundPlayer player;
        rig.services.player = &player;
        TAAForm1& f = rig.create();
        auto em = f.state().newAccount();
        em->Login = QStringLiteral("user");
        em->Domain = QStringLiteral("example.test");
        em->Parol = QStringLiteral("secret");
        em->HostIMAP = QStringLiteral("localhost");
        em->PortIMAP = m_server->port();
        f.state().ListEm.push_back(std::move(em));
        f.state().Nastr.ProvEmSek = 3600;

        QVERIFY(rig.showAndWait());
        // Both must hold at once: the first tick is behind and no check is under way. A letter
        // delivered earlier could be found by the first check, which would prove nothing about the
        // watcher.
        QTRY_VERIFY_WITH_TIMEOUT(!f.state().PervTik && !f.state().PotokIdet, 15000);
        QCOMPARE(f.parts().Timer_ProvEm.interval(), 3600 * 1000);
        QTest::qWait(1500); // the watcher logs in
        // The letters are dated from five minutes ago, ten seconds apart, so their dates differ
        // and rise in the order of delivery.
        const QDateTime base = QDateTime::currentDateTime().addSecs(-300);
        for (int i = 1; i <= 3; ++i) {
            QVERIFY(m_server->deliver(kUser, mailMessage(QStringLiteral("Letter %1").arg(i), base.addSecs(i * 10))));
            QTRY_COMPARE_WITH_TIMEOUT(f.parts().AdvAlertWindow1->count(), i, 8000);
            QTRY_COMPARE_WITH_TIMEOUT(f.state().ListEm[0]->KolEm, i, 2000);
        }
        f.parts().AdvAlertWindow1->hide();
        f.Zavershenie();
    }

    void twentyLettersAtRandomMomentsEachWithinTwoSeconds() {
        // The letters of the test before are still in the mailbox; with them the alert count would
        // not start at 0.
        QVERIFY(m_server->clear(kUser));
        WindowRig rig;
        FakeSoundPlayer player;
        rig.services.player = &player;
        TAAForm1& f = rig.create();
        addAccount(f, m_server->port(), 3600);
        QVERIFY(rig.showAndWait());
        QTRY_VERIFY_WITH_TIMEOUT(!f.state().PervTik && !f.state().PotokIdet, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(f.idleWatchers().connections(), 1, 10000);
        // The seed is printed so that the same series of pauses can be produced again after a
        // failure.
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("random moments from seed %u", seed);
        QRandomGenerator moments(seed);
        const QDateTime base = QDateTime::currentDateTime().addSecs(-600);
        qint64 slowest = 0;
        for (int i = 1; i <= 20; ++i) {
            // A pause of 0 to 2999 ms, so letters arrive at varying points of the watcher's work,
            // also shortly after the one before.
            QTest::qWait(int(moments.bounded(3000u)));
            QVERIFY(m_server->deliver(kUser, mailMessage(QStringLiteral("Random %1").arg(i), base.addSecs(i * 10))));
            QElapsedTimer sinceDelivery;
            sinceDelivery.start();
            // The polling limit is wider than the two seconds allowed, so a late letter fails
            // below with its measured time instead of a bare timeout.
            QTRY_VERIFY_WITH_TIMEOUT(alerted(f, i), 10000);
            QVERIFY2(sinceDelivery.elapsed() <= 2000,
                     qPrintable(
                         QStringLiteral("letter %1 alerted %2 ms after delivery").arg(i).arg(sinceDelivery.elapsed())));
            slowest = std::max(slowest, sinceDelivery.elapsed());
        }
        qInfo("the slowest of 20 letters was alerted %lld ms after delivery", slowest);
        // Still the one connection from the start: the watcher reported all twenty letters without
        // having to connect again.
        QCOMPARE(f.idleWatchers().connections(), 1);
        f.parts().AdvAlertWindow1->hide();
        f.Zavershenie();
        QCOMPARE(f.idleWatchers().running(), 0);
    }

    // The link died without a word while the computer slept: the letter that came meanwhile is not
    // told through it. The wake-up opens the watcher anew and checks the account at once.
    void wakeUpAlertsWhatCameThroughADeadLink() {
        QVERIFY(m_server->clear(kUser));
        // The account gets the relay's port instead of the server's, so the link can be cut in
        // between while the server keeps running and accepts the letter.
        LoopbackProxy relay(m_server->port());
        WindowRig rig;
        FakeSoundPlayer player;
        rig.services.player = &player;
        TAAForm1& f = rig.create();
        addAccount(f, relay.port(), 3600);
        QVERIFY(rig.showAndWait());
        QTRY_VERIFY_WITH_TIMEOUT(!f.state().PervTik && !f.state().PotokIdet, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(f.idleWatchers().connections(), 1, 10000);
        QVERIFY(f.wakeUps());
        relay.killLinksSilently();
        QVERIFY(m_server->deliver(kUser, mailMessage(QStringLiteral("While asleep"), QDateTime::currentDateTime())));
        // Waits a second longer than the watchers' gathering time, so the zero below means that
        // the letter was not reported, not that its alert was still on the way.
        QTest::qWait(IdleWatchers::kGatherMs + 1000);
        QCOMPARE(f.parts().AdvAlertWindow1->count(), 0);
        // Reports the wake-up by hand, in place of a real sleep of the computer.
        f.wakeUps()->report(QStringLiteral("the computer resumed"));
        QTRY_VERIFY_WITH_TIMEOUT(alerted(f, 1), 5000);
        // The count goes from 1 to 2 because it covers connections made so far; the dead one is
        // not taken off.
        QTRY_COMPARE_WITH_TIMEOUT(f.idleWatchers().connections(), 2, 10000);
        f.parts().AdvAlertWindow1->hide();
        f.Zavershenie();
    }

    // No watcher is kept for a server without IDLE; the timer's passes alone find its letters.
    void serverWithoutIdleIsCheckedByTheTimer() {
        DovecotServer plain(m_tmp.path() + QStringLiteral("/plain"));
        // Replaces the announced capabilities with a list that lacks IDLE. It has to be set before
        // start, when the server is configured.
        plain.extraConfig << QStringLiteral("imap_capability = IMAP4rev1 LITERAL+ SASL-IR ENABLE");
        QString error;
        QVERIFY2(plain.start(&error), qPrintable(error));
        // This server has a certificate file of its own, so the variable points to it for this
        // test and back to the shared server's file at the end.
        qputenv("SSL_CERT_FILE", plain.caFile().toLocal8Bit());
        WindowRig rig;
        FakeSoundPlayer player;
        rig.services.player = &player;
        TAAForm1& f = rig.create();
        // A pass every 4 seconds, so several fit into the 15 seconds allowed for the alert.
        addAccount(f, plain.port(), 4);
        QVERIFY(rig.showAndWait());
        QTRY_VERIFY_WITH_TIMEOUT(!f.state().PervTik && !f.state().PotokIdet, 15000);
        // Polled, because a watcher may run until it learns that the server has no IDLE. The zero
        // connections below show that it was never counted as connected.
        QTRY_COMPARE_WITH_TIMEOUT(f.idleWatchers().running(), 0, 10000);
        QCOMPARE(f.idleWatchers().connections(), 0);
        QVERIFY(plain.deliver(kUser, mailMessage(QStringLiteral("By the timer"), QDateTime::currentDateTime())));
        QTRY_VERIFY_WITH_TIMEOUT(alerted(f, 1), 15000);
        QCOMPARE(f.idleWatchers().running(), 0);
        f.parts().AdvAlertWindow1->hide();
        f.Zavershenie();
        qputenv("SSL_CERT_FILE", m_server->caFile().toLocal8Bit());
    }

private:
    QTemporaryDir m_tmp;
    // Declared after m_tmp and therefore destroyed before it, so the directory outlives the server
    // even without cleanupTestCase.
    std::unique_ptr<DovecotServer> m_server;
};

QTEST_MAIN(TestIdleWindow)
#include "tst_idlewindow.moc"
