// The settings page in the real main window (offscreen): the first paint fills both panels and
// starts the check timer, both apply buttons save a real data file that reads back, the language
// takes effect at once, the sound button goes through the real dialog, the autostart entry follows
// its box, and a program folder that cannot be written, with no writable fallback, shows the error
// and leaves the check timer off.
#include "AccountsGroup.h"
#include "DataFile.h"
#include "MailSettingsPanel.h"
#include "ReminderSettingsPanel.h"
#include "SettingsController.h"
#include "SoundFileDialog.h"
#include "WindowRig.h"
#include "XdgAutostartEntry.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Mode 0555 and, for root, who passes over modes, the immutable flag as well.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path) : m_path(path) {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        m_ok = ::geteuid() != 0 || setImmutable(true);
    }
    ~ReadOnlyFolder() {
        if (::geteuid() == 0)
            setImmutable(false);
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool ok() const { return m_ok; }

private:
    bool setImmutable(bool on) {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }
    QString m_path;
    bool m_ok = false;
};

// Sealing is not what is tested here: a fixed 100-byte prefix makes the stored text as long as a
// real sealed one.
struct Start : WindowRig {
    QTemporaryDir cfg;
    PlainProtection protection{100};
    XdgAutostartEntry autostart{cfg.path()};

    Start() {
        services.quit = [] {};
        services.autostart = &autostart;
        services.protection = &protection;
    }
    // The data file as the next start would read it.
    TNastr saved() const {
        AppState back;
        PlainProtection p{100};
        const auto r = ReadDataFile(prog.filePath(QStringLiteral("Posl.kvd")), back, p);
        [&] { QCOMPARE(r.status, DataFileReadResult::Read); }();
        return back.Nastr;
    }
};

// Answers the next modal dialog.
template <typename W, typename F> void whenModal(F act) {
    QTimer::singleShot(0, [act] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        QVERIFY(w);
        act(w);
    });
}

} // namespace

class TestSettingsWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fillThenApplyAndSave() {
        Start st;
        // The directory shipped beside the program fills the domain box of a first start.
        QVERIFY(QFile::copy(QStringLiteral(LORVU_SOURCE_DIR "/resources/files/lorvumailimap.txt"),
                            st.prog.filePath(QStringLiteral("lorvumailimap.txt"))));
        TAAForm1& f = st.create();
        AppState& s = f.state();
        s.ListEm.push_back(s.newAccount());
        s.Nastr.ProvEmSek = 100;
        s.Nastr.ProvVseSrazu = true;
        s.Nastr.IspZvuk = true;
        QVERIFY(st.showAndWait());

        MailSettingsPanel* m = f.parts().Panel_Nastr;
        ReminderSettingsPanel* n = f.parts().Panel_NastrN;
        QCOMPARE(m->Spin_ProvEmSek->value(), 100);
        QVERIFY(m->Check_ProvVseSrazu->isChecked());
        QVERIFY(!m->Check_ProvVseSrazu->isEnabled());
        QVERIFY(!m->Edit_FZvuk->isEnabled());
        QVERIFY(!m->Button_FZvuk->isEnabled());
        QCOMPARE(n->Edit_FZvukN->text(), QStringLiteral("budilnik.wav"));
        QCOMPARE(f.parts().Timer_ProvEm.interval(), 1000);
        QVERIFY(f.parts().Timer_ProvEm.isActive());
        QCOMPARE(s.MaxSchetPotok, 5);
        QVERIFY(!s.ListImap.empty());
        QCOMPARE(f.parts().GroupBox_NastrEm->Combo_PNDomain->count(), int(s.ListImap.size()));
        QCOMPARE(f.parts().GroupBox_NastrEm->Combo_PNDomain->itemText(0), s.ListImap.front()->Url);

        m->Spin_ProvEmSek->setValue(300);
        n->Spin_ZaSkolkPredupr->setValue(15);
        n->Edit_FZvukN->setText(QStringLiteral("  gong.wav "));
        const int beeps = st.dialogs.beeps;
        f.parts().Button_PrimN->click();
        QCOMPARE(st.dialogs.beeps, beeps + 1);
        QVERIFY(st.dialogs.boxes.isEmpty());
        QCOMPARE(f.parts().Timer_ProvEm.interval(), 300000);
        QVERIFY(f.parts().Timer_ProvEm.isActive());
        QCOMPARE(s.MaxSchetPotok, 5);
        const TNastr saved = st.saved();
        QCOMPARE(saved.ProvEmSek, 300);
        QCOMPARE(saved.ZaSkolkPredupr, 15);
        QCOMPARE(saved.FZvukN, QStringLiteral("gong.wav"));
        QVERIFY(saved.ProvVseSrazu);
        QVERIFY(saved.IspZvuk);

        // Unchanged: written again all the same.
        QVERIFY(QFile::remove(st.prog.filePath(QStringLiteral("Posl.kvd"))));
        f.parts().Button_Prim->click();
        QCOMPARE(st.saved().ProvEmSek, 300);
        QCOMPARE(st.dialogs.beeps, beeps + 2);
    }

    void languageTakesEffectAtOnce() {
        Start st;
        TAAForm1& f = st.create();
        QVERIFY(st.showAndWait());
        QComboBox* lang = f.parts().Panel_Nastr->OfficeComboBox_lang;
        lang->setCurrentIndex(lang->findData(1));
        f.parts().Button_Prim->click();
        QCOMPARE(f.state().Vnimanie, QStringLiteral("Увага"));
        QCOMPARE(f.parts().Panel_Nastr->Check_ProvVseSrazu->text(), QStringLiteral("Правяраць ўсю пошту адразу"));
        QCOMPARE(int(st.saved().Lang), 1);
    }

    // Qt's own texts of the dialogs follow the interface language, at start-up and at once when
    // it changes, in a dialog already open too: Russian, Ukrainian, Belarusian through Russian (Qt
    // has no Belarusian catalog), and Qt's English beside a language file.
    void dialogTextsFollowTheLanguage() {
        Start st;
        QStringList lines;
        for (int i = 0; i < 90; ++i)
            lines << QStringLiteral("L%1").arg(i);
        QFile lng(st.prog.filePath(QStringLiteral("x.lng")));
        QVERIFY(lng.open(QIODevice::WriteOnly));
        const QString text = lines.join(QStringLiteral("\r\n"));
        lng.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2); // UTF-16 LE on this machine
        lng.close();
        TAAForm1& f = st.create();
        QVERIFY(st.showAndWait());
        SoundFileDialog dlg(&f, FileDialogStart{st.prog.path() + QLatin1Char('/'), {}, 0, 0, false}, {});
        auto expect = [&](const char* lookIn, const char* open, const char* cancel) {
            QTRY_COMPARE(dlg.labelText(QFileDialog::LookIn), QString::fromUtf8(lookIn)); // told by a posted event
            // The mnemonic's '&' comes and goes with Qt's way of setting the button.
            QCOMPARE(dlg.labelText(QFileDialog::Accept).remove(QLatin1Char('&')), QString::fromUtf8(open));
            QCOMPARE(dlg.labelText(QFileDialog::Reject), QString::fromUtf8(cancel));
        };
        expect("Перейти к:", "Открыть", "Отмена");
        QVERIFY(!QTest::currentTestFailed());
        QComboBox* lang = f.parts().Panel_Nastr->OfficeComboBox_lang;
        lang->setCurrentIndex(lang->findData(2));
        f.parts().Button_Prim->click();
        expect("Перегляд в:", "Відкрити", "Скасувати");
        QVERIFY(!QTest::currentTestFailed());
        f.parts().Panel_Nastr->Edit_lang->setText(QStringLiteral("x.lng"));
        f.parts().Button_Prim->click();
        QCOMPARE(f.state().Vnimanie, QStringLiteral("L1")); // the file is in use
        expect("Look in:", "Open", "Cancel");
        QVERIFY(!QTest::currentTestFailed());
        f.parts().Panel_Nastr->Edit_lang->clear();
        lang->setCurrentIndex(lang->findData(1));
        f.parts().Button_Prim->click();
        QCOMPARE(f.state().Vnimanie, QStringLiteral("Увага"));
        expect("Перейти к:", "Открыть", "Отмена");
        QVERIFY(!QTest::currentTestFailed());
    }

    void soundButtonThroughTheDialog() {
        Start st;
        QFile wav(st.prog.filePath(QStringLiteral("gong.wav")));
        QVERIFY(wav.open(QIODevice::WriteOnly));
        wav.close();
        TAAForm1& f = st.create();
        QVERIFY(st.showAndWait());
        whenModal<QFileDialog>([](QFileDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Открыть фаил звука"));
            d->selectFile(QStringLiteral("gong.wav"));
            QMetaObject::invokeMethod(d, "accept");
        });
        f.parts().Panel_Nastr->Button_FZvuk->click();
        QCOMPARE(f.parts().Panel_Nastr->Edit_FZvuk->text(), QStringLiteral("gong.wav"));

        whenModal<QFileDialog>([](QFileDialog* d) { QMetaObject::invokeMethod(d, "reject"); });
        f.parts().Panel_NastrN->Button_FZvukN->click();
        QCOMPARE(f.parts().Panel_NastrN->Edit_FZvukN->text(), QString());
    }

    void autostartFollowsTheBox() {
        Start st;
        TAAForm1& f = st.create();
        QVERIFY(st.showAndWait());
        f.parts().Panel_Nastr->Check_AutoZagr->setChecked(true);
        f.parts().Button_Prim->click();
        QVERIFY(QFile::exists(st.autostart.entryPath()));
        QFile entry(st.autostart.entryPath());
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QVERIFY(entry.readAll().contains("Path=" + QFile::encodeName(st.prog.path()) + '\n'));
        f.parts().Panel_Nastr->Check_AutoZagr->setChecked(false);
        f.parts().Button_PrimN->click();
        QVERIFY(!QFile::exists(st.autostart.entryPath()));
    }

    void readOnlyProgramFolderWithoutFallback() {
        Start st;
        QTemporaryDir dataHome;
        TAAForm1& f = st.create();
        QVERIFY(st.showAndWait());
        QVERIFY(f.parts().Timer_ProvEm.isActive());
        ReadOnlyFolder readOnlyProgram(st.prog.path()), roData(dataHome.path());
        if (!readOnlyProgram.ok() || !roData.ok())
            QSKIP("this file system cannot make a folder read-only for root");
        const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", oldXdg); });

        const int beeps = st.dialogs.beeps;
        f.parts().Button_Prim->click();
        QCOMPARE(st.errors.size(), 1);
        const QString shown = st.errors[0];
        QVERIFY2(shown.contains(dataHome.path() + QStringLiteral("/lorvu-mail")), qPrintable(shown));
        QVERIFY2(shown.contains(QString::fromLocal8Bit(strerror(::geteuid() == 0 ? EPERM : EACCES))),
                 qPrintable(shown));
        QVERIFY(!f.parts().Timer_ProvEm.isActive());
        QCOMPARE(st.dialogs.beeps, beeps);
        QVERIFY(QDir(st.prog.path()).entryList(QDir::Files).isEmpty());
    }
};

QTEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
