// The computer binding in the window: a first start binds the first save to this computer (and the
// mail checks go on after it), and the protection boxes keep the identifier read from the file.
#include "AccountsGroup.h"
#include "MailFakes.h"
#include "MailSettingsPanel.h"
#include "ProtectedStart.h"

#include "MemorySecretStore.h"
#include "SilentKeyring.h"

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

    // The passwords' key was moved into the keyring, which does not answer at this start: the user
    // is told, no save writes over the file, and with the keyring back the password opens again.
    void keyringOutOfReachIsTold() {
        ProtectedStart st;
        MemorySecretStore keyring;
        st.keyStore.useKeyring(&keyring);
        st.saveDataFile(ProtectedStart::thisComputer(), [](TNastr&) {});
        QVERIFY(!QFileInfo::exists(st.keys.filePath("account.key"))); // moved
        const QByteArray before = st.dataFileBytes();

        SilentKeyring silent;
        MachineKeyProtection later(st.keys.filePath("account.key"), st.keys.filePath("machine-id"));
        later.useKeyring(&silent);
        st.services.protection = &later;
        TAAForm1& f = st.create();
        QVERIFY(st.showAndWait());
        QCOMPARE(st.errors.size(), 1);
        QVERIFY2(st.errors[0].contains(QStringLiteral("keyring does not answer")), qPrintable(st.errors[0]));
        QCOMPARE(f.state().ListEm[0]->Parol, QString());
        f.parts().Button_Prim->click();
        QCOMPARE(st.dataFileBytes(), before);
        QVERIFY(!QFileInfo::exists(st.keys.filePath("account.key")));

        MachineKeyProtection back(st.keys.filePath("account.key"), st.keys.filePath("machine-id"));
        back.useKeyring(&keyring);
        AppState read;
        QCOMPARE(ReadDataFile(st.dataFile(), read, back).status, DataFileReadResult::Read);
        QCOMPARE(read.ListEm[0]->Parol, QStringLiteral("mail-secret"));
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
