// The computer binding in the window: a first start binds the first save to this computer (and the
// mail checks go on after it), and the protection boxes keep the identifier read from the file.
#include "AccountsGroup.h"
#include "MailFakes.h"
#include "MailSettingsPanel.h"
#include "ProtectedStart.h"

#include <QtTest>

class TestProtectionWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstStartBindsTheFirstSave() {
        ProtectedStart st;
        TAAForm1& f = st.create();
        QCOMPARE(f.state().TekKompId, ProtectedStart::thisComputer());
        QVERIFY(st.showAndWait());
        QCOMPARE(f.state().TekKompId, ProtectedStart::thisComputer());
        f.parts().Button_Prim->click();
        AppState back;
        QCOMPARE(ReadDataFile(st.dataFile(), back, st.keyStore).status, DataFileReadResult::Read);
        QCOMPARE(back.Nastr.KompId, ProtectedStart::thisComputer());
    }

    // A first start with a start-up password applied ("start only with a password" off): the file
    // is bound by that save, so the mail checks go on without a typed password.
    void firstStartPasswordKeepsChecksRunning() {
        ProtectedStart st;
        QueuedRunner runner;
        st.services.runner = &runner;
        TAAForm1& f = st.create();
        QVERIFY(st.showAndWait());
        auto em = f.state().newAccount();
        em->Login = QStringLiteral("ivan");
        em->Domain = QStringLiteral("example.test");
        f.state().ListEm.push_back(std::move(em));
        f.parts().Panel_Nastr->Edit_PassZapusk->setText(QStringLiteral("secret"));
        f.parts().Button_Prim->click();
        QVERIFY(!f.state().Nastr.PassZapusk.isEmpty());
        QVERIFY(f.DostupOk());
        f.parts().Panel_Nastr->Button_ProvEml->click();
        QCOMPARE(runner.started, QStringList{QStringLiteral("ivan")});
    }

    void protectionBoxesKeepTheStoredIdentifier() {
        ProtectedStart st;
        st.saveDataFile(QStringLiteral("MOTHERPCX"), [](TNastr&) {});
        TAAForm1& f = st.create();
        QCOMPARE(f.state().TekKompId, ProtectedStart::thisComputer());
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
};

QTEST_MAIN(TestProtectionWindow)
#include "tst_protectionwindow.moc"
