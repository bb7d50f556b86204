// The computer binding in the window: a first start binds the first save to this computer, and
// the protection boxes keep the identifier read from the file.
#include "AccountsGroup.h"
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
