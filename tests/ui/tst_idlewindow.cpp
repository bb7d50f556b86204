// IDLE in the whole window against a real Dovecot: with an hour between passes, each letter
// delivered is checked and alerted within seconds, time after time, because the server reported it.
#include "AlertWindow.h"
#include "DovecotServer.h"
#include "LettersGroup.h"
#include "MailFakes.h"
#include "WindowRig.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kUser = QStringLiteral("user@example.test");

QByteArray mailMessage(const QString& subject, const QDateTime& date) {
    return "From: Anna Petrova <anna@example.org>\r\nTo: user@example.test\r\nSubject: " + subject.toUtf8() +
           "\r\nDate: " + date.toString(Qt::RFC2822Date).toLatin1() +
           "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nHello from the test.\r\n";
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
        qputenv("SSL_CERT_FILE", m_server->caFile().toLocal8Bit());
    }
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
        QTRY_VERIFY_WITH_TIMEOUT(!f.state().PervTik && !f.state().PotokIdet, 15000);
        QCOMPARE(f.parts().Timer_ProvEm.interval(), 3600 * 1000);
        QTest::qWait(1500); // the watcher logs in
        const QDateTime base = QDateTime::currentDateTime().addSecs(-300);
        for (int i = 1; i <= 3; ++i) {
            QVERIFY(m_server->deliver(kUser, mailMessage(QStringLiteral("Letter %1").arg(i), base.addSecs(i * 10))));
            QTRY_COMPARE_WITH_TIMEOUT(f.parts().AdvAlertWindow1->count(), i, 8000);
            QTRY_COMPARE_WITH_TIMEOUT(f.state().ListEm[0]->KolEm, i, 2000);
        }
        f.parts().AdvAlertWindow1->hide();
        f.Zavershenie();
    }

private:
    QTemporaryDir m_tmp;
    std::unique_ptr<DovecotServer> m_server;
};

QTEST_MAIN(TestIdleWindow)
#include "tst_idlewindow.moc"
