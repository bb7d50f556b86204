// The start-up password in the window: the password dialog at the first paint before any timer
// runs, a wrong password that ends the program with the file unchanged, the wipe shown as empty
// lists, the program ended while the dialog is open, a start that does not wait for the network,
// and the mail-check gate after a new password is applied.
#include "AccountsGroup.h"
#include "BrowserSignInMark.h"
#include "MailSettingsPanel.h"
#include "MemorySecretStore.h"
#include "PassDialog.h"
#include "ProtectedStart.h"
#include "RemindersGroup.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

#include <atomic>

namespace {

// Types `text` into the password dialog once it is open and confirms it; notes whether any
// timer of the window was running while it was open.
struct DialogAnswer {
    bool seen = false;
    bool timersRan = false;
    QString title;
    QString label;

    void arm(TAAForm1* form, const QString& text) {
        QTimer::singleShot(50, [this, form, text] {
            auto* d = qobject_cast<PassDialog*>(QApplication::activeModalWidget());
            if (!d) {
                arm(form, text);
                return;
            }
            seen = true;
            title = d->windowTitle();
            label = d->label();
            timersRan = form->parts().Timer_ProvEm.isActive() || form->parts().TimerSobtiy.isActive();
            d->field()->setText(text);
            d->accept();
        });
    }
};

} // namespace

class TestStartupPassword : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rightPasswordAtEveryStart() {
        ProtectedStart st;
        st.saveDataFile(ProtectedStart::thisComputer(), [](TNastr& n) {
            n.ZapuskPass = true;
            n.PassZapusk = quickHash(QStringLiteral("secret"));
        });
        TAAForm1& f = st.create();
        DialogAnswer answer;
        answer.arm(&f, QStringLiteral(" secret "));
        QVERIFY(st.showAndWait());
        QVERIFY(answer.seen);
        QVERIFY(!answer.timersRan);
        QCOMPARE(answer.title, QStringLiteral("Введите пароль"));
        QCOMPARE(answer.label, QStringLiteral("Пароль:"));
        QCOMPARE(st.quits, 0);
        QVERIFY(f.parts().Timer_ProvEm.isActive());
        QVERIFY(f.parts().TimerSobtiy.isActive());
        QVERIFY(f.DostupOk());
        QCOMPARE(f.parts().GroupBox_NastrEm->ListView_Em->model()->rowCount(), 1);
    }

    void wrongPasswordEndsWithTheFileUnchanged() {
        ProtectedStart st;
        st.saveDataFile(ProtectedStart::thisComputer(), [](TNastr& n) {
            n.ZapuskPass = true;
            n.PassZapusk = quickHash(QStringLiteral("secret"));
        });
        const QByteArray before = st.dataFileBytes();
        TAAForm1& f = st.create();
        DialogAnswer answer;
        answer.arm(&f, QStringLiteral("guess"));
        QVERIFY(st.showAndWait());
        QVERIFY(answer.seen);
        QCOMPARE(st.quits, 1);
        QVERIFY(!f.parts().Timer_ProvEm.isActive());
        QVERIFY(!f.parts().TimerSobtiy.isActive());
        QVERIFY(!f.parts().Button_Prim->isEnabled());
        QVERIFY(!f.parts().Button_PrimN->isEnabled());
        QVERIFY(f.state().ListEm.empty());
        QCOMPARE(st.dataFileBytes(), before);
    }

    // The wipe also lets go of what the wiped accounts kept outside the file: a browser sign-in's
    // token.
    void wipeShowsEmptyLists() {
        // Switched-off mode and no time server: the dialog comes even on this computer.
        ProtectedStart st;
        MemorySecretStore secrets;
        st.services.secrets = &secrets;
        AListEm browserAccount;
        browserAccount.Domain = QStringLiteral("example.test");
        browserAccount.Login = QStringLiteral("viabrowser");
        browserAccount.HostIMAP = QStringLiteral("imap.example.test");
        browserAccount.Parol = kBrowserSignInMark;
        secrets.store(refreshTokenKey(browserAccount), "refresh-token");
        secrets.store(QStringLiteral("oauth2-refresh-token:other/someone@else"), "kept");
        QVERIFY(st.WindowRig::saveDataFile([&](AppState& s) {
            auto em = s.newAccount();
            *em = browserAccount;
            s.ListEm.push_back(std::move(em));
            auto sob = std::make_unique<AListSob>();
            sob->Name = QStringLiteral("dentist");
            sob->Date = 46100;
            s.ListSob.push_back(std::move(sob));
            s.TekKompId = ProtectedStart::thisComputer();
            s.Nastr.OtklSystBezop = true;
            s.Nastr.VklSystBezop = true;
            s.Nastr.PassZapusk = quickHash(QStringLiteral("secret"));
        }));
        TAAForm1& f = st.create();
        DialogAnswer answer;
        answer.arm(&f, QString());
        QVERIFY(st.showAndWait());
        QVERIFY(answer.seen);
        QCOMPARE(st.quits, 1);
        QCOMPARE(f.parts().GroupBox_NastrEm->ListView_Em->model()->rowCount(), 0);
        QCOMPARE(f.parts().GroupBox_NastrSob->ListView_Sob->model()->rowCount(), 0);
        AppState back;
        QCOMPARE(ReadDataFile(st.dataFile(), back, st.keyStore).status, DataFileReadResult::Read);
        QVERIFY(back.ListEm.empty());
        QVERIFY(back.ListSob.empty());
        QCOMPARE(secrets.items().keys(), QStringList{QStringLiteral("oauth2-refresh-token:other/someone@else")});
        QVERIFY(back.Nastr.PassZapusk.isEmpty());
        QVERIFY(!back.Nastr.OtklSystBezop);
        QCOMPARE(back.Nastr.KompId, ProtectedStart::thisComputer());
    }

    // The program ended while the dialog is open, after something was typed but not confirmed:
    // by a quit signal (which ends it as "Выход" does) or by the application told to quit (the
    // session's end, which closes every window). Neither is an answer: the file stays byte for
    // byte, nothing is emptied and no timer starts.
    void endedWhileAskingLeavesTheFile_data() {
        QTest::addColumn<bool>("protectionOff");
        QTest::addColumn<bool>("signal");
        QTest::addRow("every start, quit signal") << false << true;
        QTest::addRow("every start, session quit") << false << false;
        QTest::addRow("switched off, quit signal") << true << true;
        QTest::addRow("switched off, session quit") << true << false;
    }
    void endedWhileAskingLeavesTheFile() {
        QFETCH(bool, protectionOff);
        QFETCH(bool, signal);
        ProtectedStart st;
        st.saveDataFile(ProtectedStart::thisComputer(), [protectionOff](TNastr& n) {
            n.ZapuskPass = !protectionOff;
            n.OtklSystBezop = protectionOff;
            n.VklSystBezop = true;
            n.PassZapusk = quickHash(QStringLiteral("secret"));
        });
        const QByteArray before = st.dataFileBytes();
        st.services.quit = [] { QCoreApplication::quit(); };
        TAAForm1& f = st.create();
        bool seen = false;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, [&] {
            auto* d = qobject_cast<PassDialog*>(QApplication::activeModalWidget());
            if (!d)
                return;
            poll.stop();
            seen = true;
            d->field()->setText(QStringLiteral("guess"));
            if (signal)
                f.endUnattended();
            else
                QCoreApplication::quit();
        });
        QTimer guard;
        connect(&guard, &QTimer::timeout, qApp, &QCoreApplication::quit);
        guard.start(15000);
        poll.start();
        f.show();
        QCoreApplication::exec();
        QVERIFY(seen);
        QVERIFY(f.isFinished());
        QCOMPARE(st.dataFileBytes(), before);
        QCOMPARE(f.state().ListEm.size(), size_t(1));
        QVERIFY(f.state().VvedPass.isEmpty());
        QVERIFY(!f.parts().Timer_ProvEm.isActive());
        QVERIFY(!f.parts().TimerSobtiy.isActive());
    }

    void normalStartDoesNotWaitForTheNetwork() {
        ProtectedStart st;
        st.saveDataFile(ProtectedStart::thisComputer(),
                        [](TNastr& n) { n.PassZapusk = quickHash(QStringLiteral("secret")); });
        auto release = std::make_shared<std::atomic<bool>>(false);
        st.services.networkDate = [release] {
            while (!*release)
                QThread::msleep(5);
            return 0;
        };
        TAAForm1& f = st.create();
        QVERIFY(st.showAndWait()); // the query is still blocked: nothing waited for it
        QVERIFY(!*release);
        QVERIFY(f.parts().Timer_ProvEm.isActive());
        QVERIFY(st.dialogs.boxes.isEmpty());
        *release = true;
    }

    void newPasswordClosesTheGateUntilTheNextStart() {
        ProtectedStart st;
        st.saveDataFile(ProtectedStart::thisComputer(), [](TNastr& n) {
            n.ZapuskPass = true;
            n.PassZapusk = quickHash(QStringLiteral("old"));
        });
        TAAForm1& f = st.create();
        DialogAnswer answer;
        answer.arm(&f, QStringLiteral("old"));
        QVERIFY(st.showAndWait());
        QVERIFY(f.DostupOk());
        f.parts().Panel_Nastr->Edit_PassZapusk->setText(QStringLiteral("new"));
        f.parts().Button_Prim->click();
        QVERIFY(SverkaPass(QStringLiteral("new"), f.state().Nastr.PassZapusk));
        QVERIFY(!f.DostupOk());
    }

    // The password set on the settings page is stored as its hash, and an empty field removes it.
    void settingThePasswordStoresItsHash() {
        ProtectedStart st;
        TAAForm1& f = st.create();
        QVERIFY(st.showAndWait());
        auto saved = [&] {
            AppState back;
            [&] { QCOMPARE(ReadDataFile(st.dataFile(), back, st.keyStore).status, DataFileReadResult::Read); }();
            return back.Nastr.PassZapusk;
        };
        QLineEdit* pass = f.parts().Panel_Nastr->Edit_PassZapusk;
        QCOMPARE(pass->echoMode(), QLineEdit::Password);
        pass->setText(QStringLiteral(" Секрет "));
        f.parts().Button_Prim->click();
        const QString stored = f.state().Nastr.PassZapusk;
        QVERIFY(stored.size() > 16);
        QVERIFY(SverkaPass(QStringLiteral("Секрет"), stored));
        QCOMPARE(saved(), stored);
        pass->clear();
        f.parts().Button_Prim->click();
        QCOMPARE(saved(), QString());
    }
};

QTEST_MAIN(TestStartupPassword)
#include "tst_startuppassword.moc"
