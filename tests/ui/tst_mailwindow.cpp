// The mail side of the real window under the offscreen platform: a check started from the button
// fills the alert window, the Letters list, the tray and the title; the alert's and the list's
// clicks open the right address; the blink timer steps the tray picture.
#include "AccountsController.h"
#include "AccountsGroup.h"
#include "AlertWindow.h"
#include "LettersGroup.h"
#include "MailController.h"
#include "MailFakes.h"
#include "MailSettingsPanel.h"
#include "SystemTray.h"
#include "WindowRig.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

AListPism letter(const QString& name, const QString& subject, const QDateTime& dt) {
    AListPism p;
    p.DT = DateTimeToDays(dt);
    p.Login = QStringLiteral("ivan");
    p.Domain = QStringLiteral("example.test");
    p.UrlVhod = QStringLiteral("https://mail.example.test/");
    p.Name = name;
    p.Subject = subject;
    return p;
}

struct MailWindowRig : WindowRig {
    FakeSoundPlayer player;
    QueuedRunner runner;

    MailWindowRig() {
        services.runner = &runner;
        services.player = &player;
        create();
        auto em = form->state().newAccount();
        em->Login = QStringLiteral("ivan");
        em->Domain = QStringLiteral("example.test");
        em->UrlVhod = QStringLiteral("https://mail.example.test/");
        form->state().ListEm.push_back(std::move(em));
    }
};

} // namespace

class TestMailWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newMailEndToEndWithAFakeWorker() {
        MailWindowRig o;
        TAAForm1& f = *o.form;
        const QDateTime t(QDate(2026, 12, 14), QTime(9, 30));
        CheckResult r;
        r.KolEm = 2;
        r.Letters = {letter(QStringLiteral("Anna"), QStringLiteral("Привет"), t),
                     letter(QStringLiteral("<i>Bank</i>"), QStringLiteral("<b>Win</b> & more"), t.addSecs(60))};
        o.runner.results[QStringLiteral("ivan")] = r;
        f.show();

        f.parts().Panel_Nastr->Button_ProvEml->click();
        QCOMPARE(o.runner.started, QStringList({"ivan"}));
        AlertWindow* alert = f.parts().AdvAlertWindow1.get();
        QCOMPARE(alert->count(), 2);
        QVERIFY(alert->isAlertVisible());
        QCOMPARE(alert->positionText(), QStringLiteral("2 из 2"));
        // The stranger's markup is shown as text, not obeyed.
        QVERIFY(alert->message(1).contains(QStringLiteral("&lt;b&gt;Win&lt;/b&gt; &amp; more")));
        QVERIFY(alert->messageLabel()->text().contains(QStringLiteral("&lt;i&gt;Bank&lt;/i&gt;")));

        QAbstractItemModel* letters = f.parts().GroupBox_Pism->ListView_Pism->model();
        QCOMPARE(letters->rowCount(), 2);
        QCOMPARE(letters->index(0, 1).data().toString(), QStringLiteral("ivan@example.test"));
        QCOMPARE(letters->index(0, 2).data().toString(), QStringLiteral("Anna"));
        QCOMPARE(letters->index(1, 3).data().toString(), QStringLiteral("<b>Win</b> & more"));
        QVERIFY(letters->index(0, 0).data().toString().endsWith(QStringLiteral("   09:30:00")));

        QCOMPARE(o.player.files, QStringList({o.prog.filePath(QStringLiteral("prishol_mail.wav"))}));
        QCOMPARE(f.parts().TrayIcon->hint(), QStringLiteral("Непрочитанных сообщений: 2"));
        if (!f.parts().TrayIcon->available())
            QCOMPARE(f.windowTitle(), QStringLiteral("Lorvu Mail (2)"));
        QVERIFY(f.parts().Timer_ProvEm.isActive() && f.parts().Timer_ProvPotok.isActive() &&
                f.parts().Timer_MorgIcon.isActive());

        f.Timer_MorgIconTimer();
        QCOMPARE(f.parts().TrayIcon->picture(), 2);
        f.Timer_MorgIconTimer();
        QCOMPARE(f.parts().TrayIcon->picture(), 0);

        // A click on the shown message, then a double click in the Letters list.
        Q_EMIT alert->messageClicked(alert->currentIndex());
        QCOMPARE(o.shell.opened, QStringList({"https://mail.example.test/"}));
        QCOMPARE(f.state().SchetZvuk, f.state().Nastr.PovtorZvukI + 1);
        VirtualListView* list = f.parts().GroupBox_Pism->ListView_Pism;
        list->selectRecordRow(0, true);
        Q_EMIT list->doubleClicked(list->model()->index(0, 0));
        QCOMPARE(o.shell.opened.size(), 2);

        // Deleting a message keeps ListVidSoob in step; closing hides but keeps.
        alert->deleteButton()->click();
        QCOMPARE(f.state().ListVidSoob.size(), size_t(1));
        alert->closeButton()->click();
        QVERIFY(!alert->isAlertVisible());
        QVERIFY(f.parts().TrayIcon->hint().isEmpty());

        // Read elsewhere: the count leaves the title.
        r.KolEm = 0;
        r.Letters.clear();
        o.runner.results[QStringLiteral("ivan")] = r;
        f.Button_ProvEmlClick();
        if (!f.parts().TrayIcon->available())
            QCOMPARE(f.windowTitle(), QStringLiteral("Lorvu Mail"));
        QVERIFY(!f.parts().Timer_MorgIcon.isActive());
    }

    // Without a notification area the title tells of a failed check; the account's row carries a
    // warning sign and the failure, the server's words shown as text, until a check succeeds.
    void failedCheckMarksTheRowAndTheTitle() {
        MailWindowRig o;
        TAAForm1& f = *o.form;
        f.accounts().resetRows();
        CheckResult r;
        r.Failure = CheckFailureKind::Authentication;
        r.Error = QStringLiteral("login refused: NO <b>Authentication</b> failed.");
        o.runner.results[QStringLiteral("ivan")] = r;
        f.show();
        f.Button_ProvEmlClick();
        QAbstractItemModel* rows = f.parts().GroupBox_NastrEm->ListView_Em->model();
        const QString tip = rows->index(0, 2).data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.contains(QStringLiteral("неверный пароль")), qPrintable(tip));
        QVERIFY2(tip.contains(QStringLiteral("&lt;b&gt;Authentication&lt;/b&gt;")), qPrintable(tip));
        QVERIFY(!rows->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
        QCOMPARE(f.parts().TrayIcon->hint(), QStringLiteral("ivan@example.test: неверный пароль"));
        if (!f.parts().TrayIcon->available())
            QCOMPARE(f.windowTitle(), QStringLiteral("Lorvu Mail - ivan@example.test: неверный пароль"));

        o.runner.results[QStringLiteral("ivan")] = CheckResult{};
        f.Button_ProvEmlClick();
        QVERIFY(rows->index(0, 2).data(Qt::ToolTipRole).isNull());
        QVERIFY(rows->index(0, 0).data(Qt::DecorationRole).isNull());
        if (!f.parts().TrayIcon->available())
            QCOMPARE(f.windowTitle(), QStringLiteral("Lorvu Mail"));
        f.parts().AdvAlertWindow1->hide();
    }

    // A first start without accounts: the first tick finds none; the account the user adds then is
    // checked one interval later, without "Применить / Сохранить".
    void firstAccountIsCheckedWithoutApply() {
        WindowRig rig;
        QueuedRunner runner;
        FakeSoundPlayer player;
        rig.services.runner = &runner;
        rig.services.player = &player;
        TAAForm1& f = rig.create();
        QVERIFY(rig.showAndWait());
        QTimer& timer = f.parts().Timer_ProvEm;
        QTRY_VERIFY_WITH_TIMEOUT(!f.state().PervTik, 5000);
        QVERIFY(!timer.isActive());

        AccountsGroup& g = *f.parts().GroupBox_NastrEm;
        g.Combo_PNDomain->setEditText(QStringLiteral("example.test"));
        g.Edit_PNLogin->setText(QStringLiteral("ivan"));
        g.PasswordEdit_PNParol->setText(QStringLiteral("secret"));
        g.Edit_PNHostIMAP->setText(QStringLiteral("imap.example.test"));
        g.Button_Dobav->click();
        QCOMPARE(f.state().ListEm.size(), size_t(1));
        QVERIFY(timer.isActive());
        QCOMPARE(timer.interval(), f.state().Nastr.ProvEmSek * 1000);
        timer.setInterval(50); // the interval, shortened to keep the test quick
        QTRY_COMPARE_WITH_TIMEOUT(runner.started, QStringList{QStringLiteral("ivan")}, 5000);
        f.Zavershenie();
    }

    void reminderSoundGoesThroughThePlayer() {
        MailWindowRig o;
        o.form->mail().alerts().IgratZvuk(false, o.form->state().Nastr.FZvukN);
        QCOMPARE(o.player.files, QStringList({o.prog.filePath(QStringLiteral("budilnik.wav"))}));
    }
};

QTEST_MAIN(TestMailWindow)
#include "tst_mailwindow.moc"
