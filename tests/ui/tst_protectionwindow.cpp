// The start-up protection in the window: the password dialog at the first paint before any timer
// runs, a wrong password that ends the program with the file unchanged, the wipe shown as empty
// lists, a start that does not wait for the network, the binding of a first start, and the
// mail-check gate after a new password is applied.
#include "AccountsGroup.h"
#include "DataFile.h"
#include "FakeMachineFacts.h"
#include "KompId.h"
#include "MailSettingsPanel.h"
#include "PassDialog.h"
#include "RemindersGroup.h"
#include "StartPassword.h"
#include "WindowRig.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

namespace {

// One start of the program in a folder of its own, on a computer whose identifier is "BYZWXUVST".
struct Start : WindowRig {
    FakeMachineFacts facts;
    qint32 networkDay = 0;

    Start() {
        facts.storage = "ZYXWVUTS";
        services.facts = &facts;
        services.networkDate = [this] { return networkDay; };
    }
    static QString thisComputer() { return QStringLiteral("BYZWXUVST"); }
    bool showAndWait() { return WindowRig::showAndWait(10000); }
    // A data file with one account and one reminder, bound to `kompId`.
    void saveDataFile(const QString& kompId, const std::function<void(TNastr&)>& set) {
        QVERIFY(WindowRig::saveDataFile([&](AppState& s) {
            auto em = s.NovEm();
            em->Domain = QStringLiteral("example.test");
            em->Login = QStringLiteral("user");
            em->Parol = QStringLiteral("mail-secret");
            s.ListEm.push_back(std::move(em));
            auto sob = std::make_unique<AListSob>();
            sob->Name = QStringLiteral("dentist");
            sob->Date = 46100;
            s.ListSob.push_back(std::move(sob));
            s.TekKompId = kompId;
            set(s.Nastr);
        }));
    }
};

QString quickHash(const QString& pass) {
    return PassHashText(pass, QByteArray(16, 'k'), 1000);
}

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

class TestProtectionWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rightPasswordAtEveryStart() {
        Start st;
        st.saveDataFile(Start::thisComputer(), [](TNastr& n) {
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
        Start st;
        st.saveDataFile(Start::thisComputer(), [](TNastr& n) {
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

    void wipeShowsEmptyLists() {
        // Switched-off mode and no time server: the dialog comes even on this computer.
        Start st;
        st.saveDataFile(Start::thisComputer(), [](TNastr& n) {
            n.OtklSystBezop = true;
            n.VklSystBezop = true;
            n.PassZapusk = quickHash(QStringLiteral("secret"));
        });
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
        QVERIFY(back.Nastr.PassZapusk.isEmpty());
        QVERIFY(!back.Nastr.OtklSystBezop);
        QCOMPARE(back.Nastr.KompId, Start::thisComputer());
    }

    void normalStartDoesNotWaitForTheNetwork() {
        Start st;
        st.saveDataFile(Start::thisComputer(), [](TNastr& n) { n.PassZapusk = quickHash(QStringLiteral("secret")); });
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

    void firstStartBindsTheFirstSave() {
        Start st;
        TAAForm1& f = st.create();
        QCOMPARE(f.state().TekKompId, Start::thisComputer());
        QVERIFY(st.showAndWait());
        QCOMPARE(f.state().TekKompId, Start::thisComputer());
        f.parts().Button_Prim->click();
        AppState back;
        QCOMPARE(ReadDataFile(st.dataFile(), back, st.keyStore).status, DataFileReadResult::Read);
        QCOMPARE(back.Nastr.KompId, Start::thisComputer());
    }

    void protectionBoxesKeepTheStoredIdentifier() {
        Start st;
        st.saveDataFile(QStringLiteral("MOTHERPCX"), [](TNastr&) {});
        TAAForm1& f = st.create();
        QCOMPARE(f.state().TekKompId, Start::thisComputer());
        QVERIFY(st.showAndWait()); // no password: no dialog even on another computer
        QCOMPARE(f.state().TekKompId, QStringLiteral("MOTHERPCX"));
        f.parts().Panel_Nastr->Check_OtklSystBezop->click();
        QVERIFY(f.parts().Panel_Nastr->Check_VklSystBezop->isEnabled());
        QVERIFY(!f.parts().Panel_Nastr->Check_ZapuskPass->isEnabled());
        f.parts().Button_Prim->click();
        AppState back;
        QCOMPARE(ReadDataFile(st.dataFile(), back, st.keyStore).status, DataFileReadResult::Read);
        QCOMPARE(back.Nastr.KompId, QStringLiteral("MOTHERPCX"));
        QVERIFY(back.Nastr.OtklSystBezop);
    }

    void newPasswordClosesTheGateUntilTheNextStart() {
        Start st;
        st.saveDataFile(Start::thisComputer(), [](TNastr& n) {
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
};

QTEST_MAIN(TestProtectionWindow)
#include "tst_protectionwindow.moc"
