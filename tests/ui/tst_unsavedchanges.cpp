// What the end of the program does with changes the data file does not hold: the user's ways out
// (the window closed, "Выход") ask and do what was answered; a quit signal and the application
// told to quit save unasked; nothing is asked or written when nothing changed, or when a change was
// undone; the question speaks the program's language, falling back to Russian for a language file
// made before its lines.
#include "AccountsController.h"
#include "AccountsGroup.h"
#include "DataFile.h"
#include "LanguageTables.h"
#include "MailSettingsPanel.h"
#include "RemindersGroup.h"
#include "SystemTray.h"
#include "WindowRig.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

namespace {

// A window over a data file with one account, started and filled.
struct Started : WindowRig {
    // The data file has to be written before create(), so that the window under test finds it when
    // it is made. A failed save makes the result false and leaves the window unshown, because
    // showAndWait() is then not reached.
    bool start() {
        const bool saved = saveDataFile([](AppState& s) {
            auto em = s.newAccount();
            em->Domain = QStringLiteral("example.test");
            em->Login = QStringLiteral("user");
            em->Parol = QStringLiteral("mail-secret");
            s.ListEm.push_back(std::move(em));
        });
        create();
        return saved && showAndWait();
    }
    // Reads the file afresh into a state of its own rather than looking at the window's, so a test
    // sees what really reached the disk and not what the window still holds in memory.
    AppState saved() {
        AppState back;
        ReadDataFile(dataFile(), back, keyStore);
        return back;
    }
    // Fills the page's fields and clicks its add button, so the account takes the path a user's
    // would. It lands behind the one start() saved, which is why holds() looks for it at
    // ListEm[1].
    void addAccount(const QString& login) {
        AccountsGroup* g = parts().GroupBox_NastrEm;
        g->Edit_PNLogin->setText(login);
        g->PasswordEdit_PNParol->setText(QStringLiteral("pw"));
        g->Combo_PNDomain->setEditText(QStringLiteral("example.test"));
        g->Edit_PNHostIMAP->setText(QStringLiteral("imap.example.test"));
        g->Button_Dobav->click();
    }
    void addReminder(const QString& name) {
        RemindersGroup* g = parts().GroupBox_NastrSob;
        g->Edit_Sob->setText(name);
        g->Time_Sob->setText(QStringLiteral("10:30"));
        g->Date_Sob->setText(QString());
        // Every day is cleared first, so that the reminder is set for the first weekday box alone,
        // whatever the boxes held before.
        for (QCheckBox* c : g->weekdayBoxes())
            c->setChecked(false);
        g->weekdayBoxes()[0]->setChecked(true);
        g->Button_DobavSob->click();
    }
};

enum class Change { Account, Reminder, Setting };

// Leaves the change in the window only: nothing here clicks Button_Prim, so the data file still
// holds what start() wrote. A test that wants the change applied has to click that button itself.
void make(Started& w, Change change) {
    switch (change) {
    case Change::Account:
        w.addAccount(QStringLiteral("anna"));
        break;
    case Change::Reminder:
        w.addReminder(QStringLiteral("Зарядка"));
        break;
    case Change::Setting:
        w.parts().Panel_Nastr->Check_VTray->setChecked(true);
        break;
    }
}

// Whether the saved file holds the change.
bool holds(const AppState& s, Change change) {
    // The sizes rest on what start() saved: one account and no reminder. A saved account change
    // therefore makes two accounts, the new one at index 1, while a saved reminder is the only one
    // in its list. Matching the size as well as the name also catches a change saved twice.
    switch (change) {
    case Change::Account:
        return s.ListEm.size() == 2 && s.ListEm[1]->Login == QLatin1String("anna");
    case Change::Reminder:
        return s.ListSob.size() == 1 && s.ListSob[0]->Name == QStringLiteral("Зарядка");
    case Change::Setting:
        return s.Nastr.VTray;
    }
    return false;
}

} // namespace

// QTest::addColumn and QFETCH carry values through Qt's meta-type system, so both enums must be
// declared to it. The macro specialises a Qt template and must stand at global scope, hence its
// place after the unnamed namespace and before the first use in the class.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(SaveAnswer)

class TestUnsavedChanges : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The last two columns tell the three answers apart: Save ends the program and writes (true,
    // true), Discard ends it and writes nothing (true, false), Stay does neither (false, false).
    void userWayOut_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("trayExit"); // "Выход", else the window closed
        QTest::addColumn<SaveAnswer>("answer");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<bool>("saved");
        QTest::addRow("account, close, save") << Change::Account << false << SaveAnswer::Save << true << true;
        QTest::addRow("reminder, close, save") << Change::Reminder << false << SaveAnswer::Save << true << true;
        QTest::addRow("setting, exit, save") << Change::Setting << true << SaveAnswer::Save << true << true;
        QTest::addRow("account, exit, discard") << Change::Account << true << SaveAnswer::Discard << true << false;
        QTest::addRow("setting, close, discard") << Change::Setting << false << SaveAnswer::Discard << true << false;
        QTest::addRow("account, close, stay") << Change::Account << false << SaveAnswer::Stay << false << false;
        QTest::addRow("reminder, exit, stay") << Change::Reminder << true << SaveAnswer::Stay << false << false;
    }
    void userWayOut() {
        QFETCH(Change, change);
        QFETCH(bool, trayExit);
        QFETCH(SaveAnswer, answer);
        QFETCH(bool, ends);
        QFETCH(bool, saved);
        Started w;
        QVERIFY(w.start());
        // Taken before the change is made. For Discard and Stay the file must match these bytes
        // exactly at the end, which is stricter than checking that the one change is missing.
        const QByteArray before = w.dataFileBytes();
        make(w, change);
        QVERIFY(w.form->hasUnsavedChanges());
        // The answer must be in place before the window is closed or "Выход" is triggered: the
        // question is put and answered inside that call, and the checks follow straight after it.
        w.dialogs.saveAnswer = answer;
        if (trayExit)
            w.parts().TrayIcon->Vihod->trigger();
        else
            w.form->close();
        QCOMPARE(w.dialogs.saveQuestions.size(), 1);
        QCOMPARE(w.dialogs.saveQuestions[0].text,
                 QStringLiteral("Изменения не сохранены. Сохранить их перед выходом?"));
        QCOMPARE(w.form->isFinished(), ends);
        QCOMPARE(w.quits, ends ? 1 : 0);
        // Only closing the window hides it, and only if the program ends. "account, close, save"
        // gives !true || false, so hidden; "account, close, stay" gives !false, so still visible;
        // "setting, exit, save" gives !true || true, so visible, since the tray's exit ends the
        // program without closing the window.
        QCOMPARE(w.form->isVisible(), !ends || trayExit);
        if (saved)
            QVERIFY(holds(w.saved(), change));
        else
            QCOMPARE(w.dataFileBytes(), before);
        // Discard does not reset the state to the saved one: the program ends with the change
        // still counted as unsaved. Only a save that worked clears it.
        QCOMPARE(w.form->hasUnsavedChanges(), !saved);
    }

    // A failed save is shown and the program stays, with the changes still there to save.
    void failedSaveKeepsTheProgram() {
        Started w;
        QVERIFY(w.start());
        make(w, Change::Account);
        // The file must go first, because mkdir fails while something of that name exists. With a
        // folder under the data file's name the save cannot put its file there, which makes the
        // failure certain without touching permissions.
        QFile::remove(w.dataFile());
        QVERIFY(QDir(w.prog.path()).mkdir(QFileInfo(w.dataFile()).fileName())); // a folder in the file's place
        w.dialogs.saveAnswer = SaveAnswer::Save;
        w.form->close();
        QCOMPARE(w.errors.size(), 1);
        QVERIFY(!w.form->isFinished());
        QVERIFY(w.form->hasUnsavedChanges());
    }

    void nothingUnsavedNothingAsked_data() {
        // The number picks a branch in the test below; 0 matches none of them and so stands for
        // the window left as it was loaded.
        QTest::addColumn<int>("what");
        QTest::addRow("untouched") << 0;
        QTest::addRow("applied") << 1;
        QTest::addRow("account added and deleted") << 2;
        QTest::addRow("spin box changed and changed back") << 3;
    }
    void nothingUnsavedNothingAsked() {
        QFETCH(int, what);
        Started w;
        QVERIFY(w.start());
        QSpinBox* spin = w.parts().Panel_Nastr->Spin_ProvEmSek;
        // Both an added account and a changed number are waiting when Button_Prim is clicked, and
        // afterwards neither may count as unsaved. The click itself writes the file, so the bytes
        // to compare with are read only after these branches.
        if (what == 1) {
            make(w, Change::Account);
            spin->setValue(spin->value() + 60);
            w.parts().Button_Prim->click();
        } else if (what == 2) {
            make(w, Change::Account);
            // Set before the delete, which asks through the same dialogs. Once the added account
            // is gone the list matches the saved one again, and that must count as no change
            // although the list was altered twice.
            w.dialogs.answer = true; // "delete?" yes
            w.form->accounts().Button_UdalClick();
        } else if (what == 3) {
            // Coming back to the old value relies on the first step not reaching the box's
            // maximum, which would clamp it. With a maximum of 86400, a start at 86390 would go to
            // 86400 and return to 86340, a real change.
            spin->setValue(spin->value() + 60);
            spin->setValue(spin->value() - 60);
        }
        const QByteArray before = w.dataFileBytes();
        QVERIFY(!w.form->hasUnsavedChanges());
        w.form->close();
        QVERIFY(w.dialogs.saveQuestions.isEmpty());
        QVERIFY(w.form->isFinished());
        QCOMPARE(w.dataFileBytes(), before);
    }

    void unattendedEndSaves_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("signal"); // a quit signal, else the application told to quit
        QTest::addRow("account, signal") << Change::Account << true;
        QTest::addRow("setting, signal") << Change::Setting << true;
        QTest::addRow("reminder, session quit") << Change::Reminder << false;
        QTest::addRow("setting, session quit") << Change::Setting << false;
    }
    void unattendedEndSaves() {
        QFETCH(Change, change);
        QFETCH(bool, signal);
        Started w;
        // This test runs a real event loop, so the quit the window asks for has to be a real one,
        // or exec() would not return when the window has ended. It is put in before the window is
        // created.
        w.services.quit = [] { QCoreApplication::quit(); };
        QVERIFY(w.start());
        make(w, change);
        // Posted with no delay so that it runs once exec() has started the loop; a quit called
        // before that would have no effect. The window is the context object, so the call is
        // dropped if the window is destroyed first.
        QTimer::singleShot(0, w.form.get(), [&w, signal] {
            if (signal)
                w.form->endUnattended(); // what a quit signal does
            else
                QCoreApplication::quit(); // the session's end: Qt closes every window
        });
        // Ends the loop after 15 seconds if the way out under test does not, so the run cannot
        // hang.
        QTimer guard;
        connect(&guard, &QTimer::timeout, qApp, &QCoreApplication::quit);
        guard.start(15000);
        QCoreApplication::exec();
        QVERIFY(w.dialogs.saveQuestions.isEmpty());
        QVERIFY(w.form->isFinished());
        QVERIFY(holds(w.saved(), change));
    }

    // A quit signal while the question is open: the question is left unanswered, the changes are
    // saved once, and what the box would have said afterwards does not count.
    void signalWhileAsking() {
        Started w;
        QVERIFY(w.start());
        make(w, Change::Setting);
        // Discard is what the box would answer once the signal has been dealt with. If that late
        // answer counted, VTray would be missing from the file, so the last check can only pass
        // through the save made by endUnattended().
        w.dialogs.saveAnswer = SaveAnswer::Discard;
        w.dialogs.whileAsking = [&w] { w.form->endUnattended(); };
        w.form->close();
        QCOMPARE(w.dialogs.saveQuestions.size(), 1);
        QVERIFY(w.form->isFinished());
        // Two ways out overlap here, the close that asked and the signal that came during the
        // question, yet the program may be told to quit only once.
        QCOMPARE(w.quits, 1);
        QVERIFY(w.saved().Nastr.VTray);
    }

    void questionInTheProgramsLanguage_data() {
        QTest::addColumn<int>("lang");
        QTest::addColumn<bool>("oldFile"); // a language file of the first 90 lines only
        QTest::addColumn<QStringList>("texts");
        QTest::addRow("Belarusian") << 1 << false
                                    << QStringList{"Змены не захаваны. Захаваць іх перад выхадам?", "Захаваць",
                                                   "Не захоўваць", "Адмена"};
        QTest::addRow("Ukrainian") << 2 << false
                                   << QStringList{"Зміни не збережено. Зберегти їх перед виходом?", "Зберегти",
                                                  "Не зберігати", "Скасувати"};
        QTest::addRow("a file without the lines") << 2 << true
                                                  << QStringList{"Изменения не сохранены. Сохранить их перед выходом?",
                                                                 "Сохранить", "Не сохранять", "Отмена"};
    }
    void questionInTheProgramsLanguage() {
        QFETCH(int, lang);
        QFETCH(bool, oldFile);
        QFETCH(QStringList, texts);
        Started w;
        QVERIFY(w.start());
        // The table is replaced after start(), since loading the window sets one of its own. The
        // question must therefore take its lines from the state when it is asked, not from a copy
        // made at the start.
        w.form->state().YazikStroki = builtInTable(lang);
        if (oldFile)
            w.form->state().YazikStroki = w.form->state().YazikStroki.mid(0, kLanguageLineCount);
        make(w, Change::Account);
        w.form->close();
        QCOMPARE(w.dialogs.saveQuestions.size(), 1);
        const SaveQuestion& q = w.dialogs.saveQuestions[0];
        // The extra brackets keep the commas inside the braces from being read by the preprocessor
        // as further macro arguments.
        QCOMPARE((QStringList{q.text, q.save, q.discard, q.stay}), texts);
    }
};

QTEST_MAIN(TestUnsavedChanges)
#include "tst_unsavedchanges.moc"
