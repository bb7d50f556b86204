// The whole program's mail path against a real server: the window with an account on a private
// Dovecot (implicit TLS, the test CA trusted through SSL_CERT_FILE) checks on its own timer; a
// letter delivered meanwhile shows up in the alert and the Letters list after the next tick, and
// the server still has it unseen.
#include "AccountsController.h"
#include "AccountsGroup.h"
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

class TestMailEndToEnd : public QObject {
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

    void letterArrivesOnTheNextTick() {
        WindowRig rig;
        FakeSoundPlayer player;
        rig.services.player = &player; // the real IMAP worker, a silent player
        TAAForm1& f = rig.create();
        const QTemporaryDir& prog = rig.prog;

        auto em = f.state().newAccount();
        em->Login = QStringLiteral("user");
        em->Domain = QStringLiteral("example.test");
        em->Parol = QStringLiteral("secret");
        em->HostIMAP = QStringLiteral("localhost");
        em->PortIMAP = m_server->port();
        f.state().ListEm.push_back(std::move(em));

        QVERIFY(rig.showAndWait());
        QVERIFY(f.parts().Timer_ProvEm.isActive());
        // The first tick comes a second after the first paint and checks the empty mailbox; then
        // ticks come every ProvEmSek seconds, shortened here to keep the test quick.
        f.state().Nastr.ProvEmSek = 1;
        QTRY_VERIFY_WITH_TIMEOUT(!f.state().PervTik && !f.state().PotokIdet && f.parts().Timer_ProvEm.isActive(),
                                 15000);
        QCOMPARE(f.parts().AdvAlertWindow1->count(), 0);

        const QDateTime sent = QDateTime::currentDateTime().addSecs(-60);
        QVERIFY(m_server->deliver(kUser, mailMessage(QStringLiteral("Quarterly report"), sent)));

        QTRY_COMPARE_WITH_TIMEOUT(f.parts().AdvAlertWindow1->count(), 1, 20000);
        QVERIFY(f.parts().AdvAlertWindow1->isAlertVisible());
        const QString shown = f.parts().AdvAlertWindow1->message(0);
        QVERIFY2(shown.contains(QStringLiteral("<b>Anna Petrova</b>")), qPrintable(shown));
        QVERIFY(shown.contains(QStringLiteral("Quarterly report")));
        QAbstractItemModel* letters = f.parts().GroupBox_Pism->ListView_Pism->model();
        QCOMPARE(letters->rowCount(), 1);
        QCOMPARE(letters->index(0, 1).data().toString(), QStringLiteral("user@example.test"));
        QCOMPARE(letters->index(0, 3).data().toString(), QStringLiteral("Quarterly report"));
        QCOMPARE(f.state().KolNovPism, 1);
        QCOMPARE(player.files, QStringList({prog.filePath(QStringLiteral("prishol_mail.wav"))}));

        // The check left the letter as it found it.
        const QMap<quint32, QStringList> flags = m_server->flags(kUser);
        QCOMPARE(flags.size(), 1);
        QVERIFY2(!flags.first().contains(QStringLiteral("\\Seen")), qPrintable(flags.first().join(' ')));

        // The next passes bring nothing new.
        const int passes = 2;
        for (int i = 0; i < passes; ++i)
            f.Button_ProvEmlClick();
        QCOMPARE(f.parts().AdvAlertWindow1->count(), 1);
        QCOMPARE(player.files.size(), 1);
        f.parts().AdvAlertWindow1->hide();
        f.Zavershenie();
    }

    // Changing only the account's web address leaves the mailbox as it was: the letters already
    // announced are neither announced nor listed again by the next check.
    void webAddressEditAnnouncesNothingAgain() {
        QVERIFY(m_server->clear(kUser));
        const QDateTime sent = QDateTime::currentDateTime().addSecs(-300);
        QVERIFY(m_server->deliver(kUser, mailMessage(QStringLiteral("First"), sent)));
        QVERIFY(m_server->deliver(kUser, mailMessage(QStringLiteral("Second"), sent.addSecs(60))));
        WindowRig rig;
        FakeSoundPlayer player;
        rig.services.player = &player;
        TAAForm1& f = rig.create();
        QVERIFY(rig.showAndWait());
        AccountsGroup& g = *f.parts().GroupBox_NastrEm;
        g.Combo_PNDomain->setEditText(QStringLiteral("example.test"));
        g.Edit_PNLogin->setText(QStringLiteral("user"));
        g.PasswordEdit_PNParol->setText(QStringLiteral("secret"));
        g.Edit_PNHostIMAP->setText(QStringLiteral("localhost"));
        g.Spin_PNPortIMAP->setValue(m_server->port());
        g.Button_Dobav->click();
        QCOMPARE(f.state().ListEm.size(), size_t(1));

        f.Button_ProvEmlClick();
        QTRY_COMPARE_WITH_TIMEOUT(f.parts().AdvAlertWindow1->count(), 2, 20000);
        QAbstractItemModel* letters = f.parts().GroupBox_Pism->ListView_Pism->model();
        QCOMPARE(letters->rowCount(), 2);

        g.ListView_Em->selectRecordRow(0, true);
        f.accounts().ListView_EmClick();
        g.Edit_UrlVhod->setText(QStringLiteral("https://mail.example.test/inbox"));
        g.Button_Redakt->click();
        QCOMPARE(f.state().ListEm[0]->UrlVhod, QStringLiteral("https://mail.example.test/inbox"));

        f.Button_ProvEmlClick();
        QVERIFY(!f.state().PotokIdet);
        QCOMPARE(f.parts().AdvAlertWindow1->count(), 2);
        QCOMPARE(letters->rowCount(), 2);
        QCOMPARE(f.state().KolNovPism, 2);
        QCOMPARE(player.files.size(), 1);
        f.parts().AdvAlertWindow1->hide();
        f.Zavershenie();
    }

private:
    QTemporaryDir m_tmp;
    std::unique_ptr<DovecotServer> m_server;
};

QTEST_MAIN(TestMailEndToEnd)
#include "tst_mailendtoend.moc"
