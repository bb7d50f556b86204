// The settings controller over the two real settings panels (offscreen): limits of the spin
// boxes, the fill and the apply through the controls and the check timer, the sound and protection
// boxes, the file buttons, and a failed save shown in the error box with the check timer left off.
// The real window, the real data file and the autostart entry are in tst_settingswindow.
#include "Fakes.h"
#include "MailSettingsPanel.h"
#include "ReminderSettingsPanel.h"
#include "SettingsController.h"
#include "XdgAutostartEntry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Both settings panels and the two apply buttons, as the window holds them.
struct Form {
    // Declared first because the initializers below use it as parent. It also owns those widgets
    // and the timer, so the plain pointers are never deleted by hand.
    QWidget root;
    MailSettingsPanel* mail = new MailSettingsPanel(&root);
    ReminderSettingsPanel* reminders = new ReminderSettingsPanel(&root);
    QPushButton* apply = named(new QPushButton(&root), "Button_Prim");
    QPushButton* applyReminders = named(new QPushButton(&root), "Button_PrimN");
    QTimer* timer = named(new QTimer(&root), "Timer_ProvEm");

    // Returns the object it names, so creation and naming fit into one member initializer. The
    // names are what Rig::c() searches by.
    template <class T> static T* named(T* o, const char* name) {
        o->setObjectName(QLatin1String(name));
        return o;
    }
};

// A controller with its surroundings, built anew for each test. The member order matters:
// autostart needs cfg, and ctl comes last so that it is destroyed first, while the state, dialogs
// and controls it was given still exist.
struct Rig {
    AppState st;
    FakeDialogs dialogs;
    QTemporaryDir cfg;
    XdgAutostartEntry autostart{cfg.path()};
    std::unique_ptr<Form> form = std::make_unique<Form>();
    QStringList calls;
    QString saveError;
    std::unique_ptr<SettingsController> ctl;

    // A test can bring its own save, dialogs and program path through extra. NovyiPass, PrimYazik
    // and checkTimer are set here in any case, so values passed for them are overwritten.
    explicit Rig(SettingsController::Hooks extra = {}) {
        st.PapkaProg = QStringLiteral("/opt/lorvu");
        SettingsController::Hooks h = std::move(extra);
        if (!h.ZapisDannyh)
            h.ZapisDannyh = [this] {
                // Logged before the possible throw, so a save that fails still appears in calls.
                // saveError is read at the call, which lets a test switch the failure on after the
                // fill.
                calls << QStringLiteral("ZapisDannyh");
                if (!saveError.isEmpty())
                    throw std::runtime_error(saveError.toStdString());
            };
        // The prefix shows in the checks that a password went through this hook; an empty text
        // stays empty.
        h.NovyiPass = [](const QString& t) { return t.isEmpty() ? QString() : QStringLiteral("hash:") + t; };
        h.PrimYazik = [this] { calls << QStringLiteral("PrimYazik"); };
        if (h.exePath.isEmpty())
            h.exePath = QStringLiteral("/opt/lorvu/lorvu-mail");
        h.checkTimer = form->timer;
        // The hooks are complete by now, since the controller receives them in its constructor.
        // They capture this Rig by pointer, so it must stay where it was built.
        ctl = std::make_unique<SettingsController>(
            SettingsControls{*form->mail, *form->reminders, *form->apply, *form->applyReminders}, st, dialogs,
            autostart, h);
    }
    // Finds a control by type and object name anywhere below root, and gives null when either does
    // not match.
    template <typename T> T* c(const char* name) { return form->root.findChild<T*>(QLatin1String(name)); }
    QTimer* timer() { return form->timer; }
};

} // namespace

// The tests share one pattern: prepare st, call ZapolnNastr() to fill the controls, act on them as
// a user would, then look at st, calls, dialogs and the timer.
class TestSettingsController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void spinBoxesKeepTheirLimits_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("kept");
        // setValue() clamps to the box's own range, so 5 becomes 30 here and 100000 becomes 86400
        // in the next row.
        QTest::addRow("check interval below") << "Spin_ProvEmSek" << 5 << 30;
        QTest::addRow("check interval above") << "Spin_ProvEmSek" << 100000 << 86400;
        QTest::addRow("alert time below") << "Spin_VremPokVspOkn" << 29 << 30;
        QTest::addRow("repeats zero") << "Spin_PovtorZvukI" << 0 << 1;
        QTest::addRow("reminder repeats above") << "Spin_PovtorZvukIN" << 1000 << 999;
        QTest::addRow("warning lead above") << "Spin_ZaSkolkPredupr" << 61 << 60;
        QTest::addRow("warning lead zero allowed") << "Spin_ZaSkolkPredupr" << 0 << 0;
    }
    void spinBoxesKeepTheirLimits() {
        QFETCH(QString, name);
        QFETCH(int, typed);
        QFETCH(int, kept);
        // There is no fill in this test, so the ranges have to be in place once the panels and the
        // controller are built.
        Rig r;
        auto* spin = r.c<QSpinBox>(name.toLatin1().constData());
        spin->setValue(typed);
        QCOMPARE(spin->value(), kept);
    }

    // Every row of the settings table reaches its control at the fill and comes back from it at the
    // apply: Nastr is changed between the two, so only a value read from the control restores it.
    void everySettingRoundTrips_data() {
        QTest::addColumn<int>("index");
        // The index is the row's distance from the start of the table. This needs the loop to go
        // by reference and settingsTable() to give the same table at each call; a copied row would
        // have an unrelated address.
        for (const SettingRow& row : settingsTable())
            QTest::addRow("%s", row.control) << int(&row - settingsTable().data());
    }
    void everySettingRoundTrips() {
        QFETCH(int, index);
        const SettingRow& row = settingsTable()[std::size_t(index)];
        // The table must stay in the order of the Setting ids: a row moved or inserted out of step
        // fails here.
        QCOMPARE(int(row.id), index);
        Rig r;
        TNastr& n = r.st.Nastr;
        const QString text = QStringLiteral("shown-") + QLatin1String(row.control);
        // A row reaches its field through a member pointer, and kind tells which of box, number
        // and text to use.
        switch (row.kind) {
        case SettingKind::Box:
            // The opposite of the default, so a box the fill forgot cannot pass by showing its
            // default.
            n.*row.box = !(TNastr{}.*row.box);
            break;
        case SettingKind::Number:
            n.*row.number = row.max;
            break;
        case SettingKind::Text:
            n.*row.text = text;
            break;
        }
        r.ctl->ZapolnNastr();
        // Kept as the reference for the last comparison, since n is spoiled on purpose in the next
        // switch.
        const TNastr shown = n;
        switch (row.kind) {
        case SettingKind::Box:
            // Looked up by the base class, so the row's control may be any sort of checkable
            // button.
            QCOMPARE(r.c<QAbstractButton>(row.control)->isChecked(), shown.*row.box);
            n.*row.box = !(shown.*row.box);
            break;
        case SettingKind::Number:
            QCOMPARE(r.c<QSpinBox>(row.control)->value(), row.max);
            // The minimum is a legal value too, so the apply has no reason to correct it; finding
            // the maximum again proves it came from the control.
            n.*row.number = row.min;
            break;
        case SettingKind::Text:
            QCOMPARE(r.c<QLineEdit>(row.control)->text(), text);
            n.*row.text = QStringLiteral("changed");
            break;
        }
        r.c<QPushButton>("Button_Prim")->click();
        switch (row.kind) {
        case SettingKind::Box:
            QCOMPARE(n.*row.box, shown.*row.box);
            break;
        case SettingKind::Number:
            QCOMPARE(n.*row.number, row.max);
            break;
        case SettingKind::Text:
            // A new start-up password is stored in its stored form.
            QCOMPARE(n.*row.text, row.id == Setting::PassZapusk ? QStringLiteral("hash:") + text : text);
            break;
        }
    }

    void fillShowsTheSettingsAndStartsTheTimer() {
        Rig r;
        r.st.ListEm.push_back(r.st.newAccount());
        r.st.Nastr.ProvVseSrazu = true;
        r.st.Nastr.IspZvuk = true;
        r.st.Nastr.Lang = 2;
        r.st.Nastr.ProvEmSek = 100;
        r.ctl->ZapolnNastr();
        QVERIFY(r.c<QCheckBox>("Check_ProvVseSrazu")->isChecked());
        QVERIFY(!r.c<QCheckBox>("Check_ProvVseSrazu")->isEnabled());
        QCOMPARE(r.c<QSpinBox>("Spin_ProvEmSek")->value(), 100);
        QCOMPARE(r.c<QComboBox>("OfficeComboBox_lang")->currentIndex(), 2);
        // The test does not set this name, so it is the default of a fresh state that reaches the
        // field.
        QCOMPARE(r.c<QLineEdit>("Edit_FZvukN")->text(), QStringLiteral("budilnik.wav"));
        QCOMPARE(r.c<QLineEdit>("Edit_PassZapusk")->echoMode(), QLineEdit::Password);
        // The standard sound is on: the own sound's field and button are off.
        QVERIFY(!r.c<QLineEdit>("Edit_FZvuk")->isEnabled());
        QVERIFY(!r.c<QPushButton>("Button_FZvuk")->isEnabled());
        // Each sound has its own box: IspZvuk switches off its own field and button and leaves the
        // reminder sound's field alone.
        QVERIFY(r.c<QLineEdit>("Edit_FZvukN")->isEnabled());
        QVERIFY(r.timer()->isActive());
        // After the fill the timer runs at 1000 ms, not at the 100 seconds set above; the apply is
        // what sets the full interval.
        QCOMPARE(r.timer()->interval(), 1000);
        // One account checked every 100 seconds gives 5 here; the apply test expects 3 with one
        // account at 300 seconds.
        QCOMPARE(r.st.MaxSchetPotok, 5);
    }

    void soundFieldsFollowTheirBoxes() {
        Rig r;
        r.ctl->ZapolnNastr();
        r.c<QCheckBox>("Check_IspZvukN")->click();
        QVERIFY(!r.c<QLineEdit>("Edit_FZvukN")->isEnabled());
        QVERIFY(!r.c<QPushButton>("Button_FZvukN")->isEnabled());
        // The other sound's field must not follow this box.
        QVERIFY(r.c<QLineEdit>("Edit_FZvuk")->isEnabled());
        r.c<QCheckBox>("Check_IspZvukN")->click();
        QVERIFY(r.c<QLineEdit>("Edit_FZvukN")->isEnabled());
        QVERIFY(r.c<QPushButton>("Button_FZvukN")->isEnabled());
    }

    // Three rules cover the rows: the re-arming box is enabled when protection is off, the
    // password box when it is on, and the password field when protection or re-arming is on. Thus
    // "switched off for good" disables both password controls.
    void protectionBoxes_data() {
        QTest::addColumn<bool>("otkl");
        QTest::addColumn<bool>("protectionBackOn");
        QTest::addColumn<bool>("backOnEnabled");
        QTest::addColumn<bool>("passwordEnabled");
        QTest::addColumn<bool>("passEnabled");
        QTest::addRow("normal mode") << false << true << false << true << true;
        QTest::addRow("normal mode, re-arming off") << false << false << false << true << true;
        QTest::addRow("switched off, re-arming on") << true << true << true << false << true;
        QTest::addRow("switched off for good") << true << false << true << false << false;
    }
    void protectionBoxes() {
        QFETCH(bool, otkl);
        QFETCH(bool, protectionBackOn);
        QFETCH(bool, backOnEnabled);
        QFETCH(bool, passwordEnabled);
        QFETCH(bool, passEnabled);
        Rig r;
        // Two different identifiers, so it shows which one ends up in TekKompId.
        r.st.Nastr.KompId = QStringLiteral("SAVED");
        r.st.TekKompId = QStringLiteral("HERE");
        r.st.Nastr.OtklSystBezop = otkl;
        r.st.Nastr.VklSystBezop = protectionBackOn;
        r.ctl->ZapolnNastr();
        // The fill ran the boxes' handling: later saves keep the identifier read from the file.
        QCOMPARE(r.st.TekKompId, QStringLiteral("SAVED"));
        QCOMPARE(r.c<QCheckBox>("Check_VklSystBezop")->isEnabled(), backOnEnabled);
        QCOMPARE(r.c<QCheckBox>("Check_ZapuskPass")->isEnabled(), passwordEnabled);
        QCOMPARE(r.c<QLineEdit>("Edit_PassZapusk")->isEnabled(), passEnabled);

        // A click flips the mode and the controls follow.
        r.st.TekKompId = QStringLiteral("HERE");
        r.c<QCheckBox>("Check_OtklSystBezop")->click();
        QCOMPARE(r.st.TekKompId, QStringLiteral("SAVED"));
        // The click has flipped the mode, so the expectations are the reverse of those after the
        // fill: with otkl false, protection is now off and re-arming can be chosen.
        QCOMPARE(r.c<QCheckBox>("Check_VklSystBezop")->isEnabled(), !otkl);
        QCOMPARE(r.c<QCheckBox>("Check_ZapuskPass")->isEnabled(), otkl);
    }

    void applyTakesTheControls() {
        Rig r;
        r.st.ListEm.push_back(r.st.newAccount());
        r.st.Nastr.ProvVseSrazu = true;
        r.ctl->ZapolnNastr();
        QCOMPARE(r.st.MaxSchetPotok, 3);
        r.st.Nastr.ProvVseSrazu = false; // the disabled box still carries its value into Nastr
        r.c<QSpinBox>("Spin_ProvEmSek")->setValue(300);
        // Outer blanks are trimmed at the apply, for the file name here and for the password
        // below, where " neu " is stored as "hash:neu".
        r.c<QLineEdit>("Edit_FZvuk")->setText(QStringLiteral("  /snd/a.wav  "));
        r.c<QLineEdit>("Edit_PassZapusk")->setText(QStringLiteral(" neu "));
        r.c<QComboBox>("OfficeComboBox_lang")->setCurrentIndex(1);
        // This button and Button_Prim, used further down, both apply the controls of both panels:
        // the values checked here are spread over them.
        r.c<QPushButton>("Button_PrimN")->click();
        // The language is applied before the save, and just because its index changed; the second
        // apply below leaves PrimYazik out.
        QCOMPARE(r.calls, QStringList({"PrimYazik", "ZapisDannyh"}));
        QCOMPARE(r.st.Nastr.ProvEmSek, 300);
        QVERIFY(r.st.Nastr.ProvVseSrazu);
        QCOMPARE(r.st.Nastr.FZvuk, QStringLiteral("/snd/a.wav"));
        QCOMPARE(r.st.Nastr.PassZapusk, QStringLiteral("hash:neu"));
        QCOMPARE(int(r.st.Nastr.Lang), 1);
        QVERIFY(r.timer()->isActive());
        // 300 seconds from the spin box, times 1000 for the timer's milliseconds.
        QCOMPARE(r.timer()->interval(), 300000);
        QCOMPARE(r.st.MaxSchetPotok, 3);
        QCOMPARE(r.dialogs.beeps, 1);

        // The same again: saved and beeped again, the language not re-applied. The field still holds
        // the typed text, so the same password is stored again.
        r.calls.clear();
        r.c<QPushButton>("Button_Prim")->click();
        QCOMPARE(r.calls, QStringList({"ZapisDannyh"}));
        QCOMPARE(r.st.Nastr.PassZapusk, QStringLiteral("hash:neu"));
        QCOMPARE(r.dialogs.beeps, 2);
    }

    // A program folder whose name is not valid UTF-8 cannot be named in the entry: the apply
    // writes none and tells the user, and still saves. A folder whose name really holds U+FFFD is
    // fine.
    void autostartRefusedForAFolderNotInUtf8_data() {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<bool>("refused");
        // The byte FF never occurs in UTF-8, so decoding the name loses it and the resulting text
        // no longer leads back to the folder.
        QTest::addRow("a byte that is not UTF-8") << QByteArray("Lorvu \xff Mail") << true;
        QTest::addRow("Latin-1 letters") << QByteArray("Programm\xe4") << true;
        // The bytes EF BF BD are a valid U+FFFD, the same character that stands in for undecodable
        // bytes. Looking for it in the decoded name would therefore refuse this folder wrongly.
        QTest::addRow("a real U+FFFD") << QByteArray("Lorvu \xef\xbf\xbd Mail") << false;
        QTest::addRow("Cyrillic in UTF-8") << QByteArray("\xd0\x9f\xd0\xbe\xd1\x87\xd1\x82\xd0\xb0") << false;
    }
    void autostartRefusedForAFolderNotInUtf8() {
        QFETCH(QByteArray, folder);
        QFETCH(bool, refused);
        QTemporaryDir root;
        // Built from bytes and created with POSIX calls, because a QString cannot carry the
        // invalid ones. Folder and program really exist, so a path that decoded well names
        // something on disk and a damaged one does not.
        const QByteArray dir = QFile::encodeName(root.path()) + '/' + folder;
        QVERIFY(::mkdir(dir.constData(), 0755) == 0);
        const QByteArray exe = dir + "/lorvu-mail";
        const int fd = ::open(exe.constData(), O_WRONLY | O_CREAT, 0755);
        QVERIFY(fd >= 0);
        ::close(fd);
        // QTemporaryDir cannot name these either, so they go by their bytes.
        struct Cleanup {
            QByteArray exe, dir;
            // Runs on an early return from a failed check as well. The program goes before its
            // folder, since rmdir needs it empty, and this object is destroyed before root, which
            // can then remove its own folder.
            ~Cleanup() {
                ::unlink(exe.constData());
                ::rmdir(dir.constData());
            }
        } cleanup{exe, dir};

        SettingsController::Hooks h;
        h.exePath = QFile::decodeName(exe); // as the program learns its own path
        Rig r(h);
        // Replaces the folder set by Rig's constructor; the state is held by reference, so the
        // controller sees the change.
        r.st.PapkaProg = QFile::decodeName(dir);
        r.ctl->ZapolnNastr();
        r.c<QCheckBox>("Check_AutoZagr")->setChecked(true);
        r.c<QPushButton>("Button_Prim")->click();
        QCOMPARE(QFile::exists(r.autostart.entryPath()), !refused);
        // The save takes place whether or not the entry was refused. PrimYazik is absent because
        // the language was not touched.
        QCOMPARE(r.calls, QStringList{"ZapisDannyh"});
        QCOMPARE(r.dialogs.boxes.size(), refused ? 1 : 0);
        if (refused) {
            QCOMPARE(r.dialogs.boxes[0].text, kAutostartNotUtf8Text);
            QVERIFY(r.dialogs.boxes[0].warning);
        }
    }

    void failedSaveShowsTheErrorAndLeavesTheTimerOff() {
        Rig r;
        r.ctl->ZapolnNastr();
        QVERIFY(r.timer()->isActive());
        r.saveError = QStringLiteral("Read-only file system");
        QString shown;
        // The error box is modal, so click() below does not return until it is closed. This call
        // is queued beforehand and runs inside the box's own event loop, where it reads the text
        // and closes the box.
        QTimer::singleShot(0, [&] {
            // The failure appears in a real QMessageBox and not among the boxes FakeDialogs
            // records, so it is fetched as the active modal window.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            shown = box->text();
            box->accept();
        });
        r.c<QPushButton>("Button_Prim")->click();
        QCOMPARE(shown, QStringLiteral("Read-only file system"));
        // The timer was running before the click, so the apply must have stopped it and a failed
        // save must not start it again.
        QVERIFY(!r.timer()->isActive());
        QCOMPARE(r.dialogs.beeps, 0);
    }

    void soundButtonStoresTheChoice() {
        QTemporaryDir prog;
        // The file has to exist: a chosen file that is missing would empty the field.
        QFile f(prog.filePath(QStringLiteral("gong.wav")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        SettingsController::Hooks h;
        // The dialog hook captures this and prog by reference; both are declared before the Rig
        // and so outlive it.
        FileDialogStart seen;
        h.soundDialog = [&](const FileDialogStart& s) {
            seen = s;
            FileDialogOutcome o;
            o.chosen = true;
            o.path = prog.filePath(QStringLiteral("gong.wav"));
            o.width = 600;
            o.height = 400;
            return o;
        };
        Rig r(h);
        // Set after the controller was built, so the program folder has to be read when the button
        // is pressed. It is also why the field gets just "gong.wav" and not the full path.
        r.st.PapkaProg = prog.path();
        r.ctl->ZapolnNastr();
        r.c<QPushButton>("Button_FZvukN")->click();
        QCOMPARE(seen.fileName, QStringLiteral("budilnik.wav"));
        QCOMPARE(r.c<QLineEdit>("Edit_FZvukN")->text(), QStringLiteral("gong.wav"));
        // The dialog's size goes into Nastr at once, without waiting for the apply.
        QCOMPARE(r.st.Nastr.ShirOknaZvuk, 600);
        // The field changed, Nastr's sound file waits for the apply.
        QCOMPARE(r.st.Nastr.FZvukN, QStringLiteral("budilnik.wav"));
    }

    void languageButtonStoresTheChoice() {
        QTemporaryDir prog;
        QFile f(prog.filePath(QStringLiteral("de.lng")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        SettingsController::Hooks h;
        h.languageDialog = [&](const FileDialogStart&) {
            FileDialogOutcome o;
            o.chosen = true;
            o.path = prog.filePath(QStringLiteral("de.lng"));
            return o;
        };
        Rig r(h);
        r.st.PapkaProg = prog.path();
        r.ctl->ZapolnNastr();
        r.c<QPushButton>("Button_lang")->click();
        QCOMPARE(r.c<QLineEdit>("Edit_lang")->text(), QStringLiteral("de.lng"));
        // These are the two beeps of the language choice itself; no apply was pressed.
        QCOMPARE(r.dialogs.beeps, 2);
    }
};

// The panels are widgets and need a QApplication, so the variant without a GUI cannot be used
// here.
QTEST_MAIN(TestSettingsController)
#include "tst_settingscontroller.moc"
