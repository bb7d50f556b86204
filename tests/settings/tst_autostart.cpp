// The XDG autostart entry: it appears and disappears with the setting, it lands in the folder the
// environment names, and its Exec and Path lines start the program from folders with blanks and
// shell-special characters. The last point is checked by handing the written file to GIO, the
// launcher GNOME and Xfce use, and letting it start a stand-in program that reports where it ran.
#include "Autostart.h"
#include "XdgAutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gio/gdesktopappinfo.h>

namespace {

// A false result means the file could not be opened. The permissions are set after the close, so
// the script is complete before it becomes executable, and the owner-only mask replaces the mode
// the file was created with.
bool writeFile(const QString& path, const QByteArray& data, bool executable = false) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(data);
    f.close();
    if (executable)
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

} // namespace

class TestAutostart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { m_home.setAutoRemove(true); }

    // Takes one entry through its whole life: created, replaced with other paths, removed, then
    // removed again when nothing is left.
    void appearsAndDisappearsWithTheBox() {
        QTemporaryDir cfg;
        XdgAutostartEntry entry(cfg.path());
        const QString path = cfg.path() + QStringLiteral("/autostart/lorvu-mail.desktop");

        // The temporary config folder starts empty, so the autostart subfolder has to be made
        // along the way, not just the file.
        YarlykAvto(true, entry, QStringLiteral("/opt/lorvu/lorvu-mail"), QStringLiteral("/opt/lorvu"));
        QVERIFY(QFile::exists(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
        QVERIFY(text.contains(QStringLiteral("\nName=Lorvu Mail\n")));
        // The newline on both sides makes this match a whole line, so a longer key that merely
        // ends in Exec could not pass. The command is quoted even though this path has no blanks;
        // Path below takes the folder unquoted.
        QVERIFY(text.contains(QStringLiteral("\nExec=\"/opt/lorvu/lorvu-mail\"\n")));
        QVERIFY(text.contains(QStringLiteral("\nPath=/opt/lorvu\n")));
        // The same QFile is opened again below, and QFile refuses to open while it is still open.
        f.close();

        // Applying again with the box on replaces the entry; then off removes it, twice without fuss.
        YarlykAvto(true, entry, QStringLiteral("/srv/other/lorvu-mail"), QStringLiteral("/srv/other"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(f.readAll()).contains(QStringLiteral("Exec=\"/srv/other/lorvu-mail\"")));
        f.close();
        // Switching off passes empty paths, so the removal has to work from the entry's own
        // location alone.
        YarlykAvto(false, entry, QString(), QString());
        QVERIFY(!QFile::exists(path));
        QVERIFY(entry.removeShortcut());
        YarlykAvto(false, entry, QString(), QString());
    }

    void folderFromEnvironment_data() {
        QTest::addColumn<QString>("xdg");               // "-" for unset; "<cfg>" is replaced by a temporary folder
        QTest::addColumn<QString>("expectedUnderHome"); // empty when the entry goes to <cfg>
        QTest::addRow("XDG_CONFIG_HOME set") << "<cfg>"
                                             << "";
        QTest::addRow("unset falls back to ~/.config") << "-"
                                                       << ".config/autostart";
        // Unset and empty are separate rows because they are different states of the environment,
        // yet both must lead to ~/.config.
        QTest::addRow("empty falls back to ~/.config") << ""
                                                       << ".config/autostart";
        QTest::addRow("relative value is ignored") << "relative/cfg"
                                                   << ".config/autostart";
    }
    // The environment belongs to the whole process, so the old values are saved first and put back
    // before the checks.
    void folderFromEnvironment() {
        QFETCH(QString, xdg);
        QFETCH(QString, expectedUnderHome);
        QTemporaryDir home, cfg;
        const QByteArray oldHome = qgetenv("HOME"), oldXdg = qgetenv("XDG_CONFIG_HOME");
        // qgetenv gives an empty array for an unset variable as well as for an empty one, so this
        // flag decides between restoring the value and unsetting it.
        const bool hadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        // HOME is redirected too, so the fallback rows write below a temporary folder and not into
        // the real ~/.config of whoever runs the test.
        qputenv("HOME", home.path().toUtf8());
        if (xdg == QLatin1String("-"))
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", QString(xdg).replace(QStringLiteral("<cfg>"), cfg.path()).toUtf8());

        XdgAutostartEntry entry;
        YarlykAvto(true, entry, QStringLiteral("/x/lorvu-mail"), QStringLiteral("/x"));
        // Read while the changed environment is still in place, so the answer does not depend on
        // when the entry looks the folder up.
        const QString written = entry.entryPath();
        const QString expected =
            expectedUnderHome.isEmpty()
                ? cfg.path() + QStringLiteral("/autostart/lorvu-mail.desktop")
                : home.path() + QLatin1Char('/') + expectedUnderHome + QStringLiteral("/lorvu-mail.desktop");

        // Restored before the comparisons: a failing QCOMPARE returns at once and would leave the
        // changed HOME to the tests that follow.
        qputenv("HOME", oldHome);
        if (hadXdg)
            qputenv("XDG_CONFIG_HOME", oldXdg);
        else
            qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(written, expected);
        QVERIFY(QFile::exists(expected));
    }

    void failuresAreIgnored() {
        QTemporaryDir tmp;
        // The config "folder" is a regular file: nothing can be created below it.
        const QString blocker = tmp.path() + QStringLiteral("/cfg");
        QVERIFY(writeFile(blocker, "x"));
        // A file in place of the folder fails for root as well, which a folder without write
        // permission would not.
        XdgAutostartEntry entry(blocker);
        // The entry reports the failure through its result, while YarlykAvto below has to swallow
        // it in both directions.
        QVERIFY(!entry.SozdatYarlyk(QStringLiteral("/x/y"), QStringLiteral("/x"), QStringLiteral("Lorvu Mail")));
        YarlykAvto(true, entry, QStringLiteral("/x/y"), QStringLiteral("/x"));
        YarlykAvto(false, entry, QStringLiteral("/x/y"), QStringLiteral("/x"));
        QVERIFY(QFileInfo(blocker).isFile());
    }

    // The entry must start the program from its folder whatever that folder is called.
    void launchesFromAnyFolder_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("exeName");
        QTest::addRow("plain") << "lorvu"
                               << "lorvu-mail";
        QTest::addRow("blanks in folder and program") << "Lorvu Mail 2.19"
                                                      << "lorvu mail";
        QTest::addRow("quotes") << "say \"hi\" it's"
                                << "lorvu-mail";
        QTest::addRow("dollar and backtick") << "$HOME `id` ${X}"
                                             << "lorvu-mail";
        QTest::addRow("backslashes") << "back\\slash \\\\ two"
                                     << "lorvu-mail";
        // An undoubled %f or %u in Exec would be taken as a field code and vanish from the
        // command, while Path must keep its percent signs single.
        QTest::addRow("percent looks like a field code") << "100% %f %u %%"
                                                         << "lorvu%F";
        QTest::addRow("shell operators") << "a;b&c|d<e>f*g?h#i(j)k~l'm"
                                         << "lorvu-mail";
        QTest::addRow("Cyrillic") << "Программы/Лорву Почта"
                                  << "lorvu-mail";
        // A raw newline would end the line inside the entry file, so it has to be written escaped
        // and turned back by the launcher.
        QTest::addRow("tab and newline") << "tab\there\nnext line"
                                         << "lorvu-mail";
    }
    void launchesFromAnyFolder() {
        QFETCH(QString, folder);
        QFETCH(QString, exeName);
        QTemporaryDir root, cfg;
        const QString dir = root.path() + QLatin1Char('/') + folder;
        QVERIFY(QDir().mkpath(dir));
        const QString exe = dir + QLatin1Char('/') + exeName;
        const QString marker = root.path() + QStringLiteral("/ran.txt");
        // The script reports its real working folder and the path it was started by. Passing both
        // as printf arguments keeps percent signs and backslashes in the names literal, and the
        // quotes keep blanks and inner newlines.
        QVERIFY(writeFile(exe, "#!/bin/sh\nprintf '%s\\n%s' \"$(pwd -P)\" \"$0\" > \"$LORVU_TEST_MARKER\"\n", true));
        // The started script inherits this variable, so the marker's path needs no quoting inside
        // the script.
        qputenv("LORVU_TEST_MARKER", marker.toUtf8());

        XdgAutostartEntry entry(cfg.path());
        YarlykAvto(true, entry, exe, dir);

        GError* error = nullptr;
        GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.entryPath().toUtf8().constData());
        QVERIFY2(info, "GIO refused the entry");
        QCOMPARE(QString::fromUtf8(g_app_info_get_name(G_APP_INFO(info))), QStringLiteral("Lorvu Mail"));
        const bool launched = g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error);
        // The message is copied before the error is freed, and both GIO objects are released
        // before the check, which returns on failure.
        const QString why = error ? QString::fromUtf8(error->message) : QString();
        g_clear_error(&error);
        g_object_unref(info);
        QVERIFY2(launched, qPrintable(why));

        // The size is tested, not the existence: the shell creates the marker empty before printf
        // writes to it.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(marker).size() > 0, 10000);
        QTest::qWait(50); // let the script finish its one write
        QFile f(marker);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString ran = QString::fromUtf8(f.readAll());
        // pwd -P resolves symbolic links, so the folder is compared in canonical form; $0 is the
        // path from Exec and is compared as it was given.
        QCOMPARE(ran, QFileInfo(dir).canonicalFilePath() + QLatin1Char('\n') + exe);
    }

private:
    QTemporaryDir m_home;
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
