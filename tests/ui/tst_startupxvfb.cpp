// The real program on a real X display (Xvfb), with a data file that asks for the start-up
// password at every start: the password dialog is typed into through the X server (xdotool), a
// wrong password ends the program with the file unchanged, the right one shows the main window.
#include "DataFile.h"
#include "MachineKeyProtection.h"
#include "StartPassword.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestStartupXvfb : public QObject {
    Q_OBJECT

    QProcess m_xvfb;
    QString m_display;

    QProcessEnvironment environment(const QTemporaryDir& home) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        return env;
    }

    // Runs xdotool with `args`; its standard output, empty on failure.
    QByteArray xdotool(const QStringList& args, int timeoutMs = 20000) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdotool"), args);
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished();
            return {};
        }
        return p.exitCode() == 0 ? p.readAllStandardOutput().trimmed() : QByteArray();
    }

    // A copy of the program in its own folder, so that folder is its program folder and holds its
    // data file, which asks for the password "secret" at every start.
    QString installWithPassword(const QTemporaryDir& dir) {
        const QString exe = dir.filePath(QStringLiteral("lorvu-mail"));
        if (!QFile::copy(QStringLiteral(LORVU_BIN_DIR "/lorvu-mail"), exe))
            return {};
        AppState s;
        auto sob = std::make_unique<AListSob>();
        sob->Name = QStringLiteral("dentist");
        sob->Date = 46100;
        s.ListSob.push_back(std::move(sob));
        s.Nastr.ZapuskPass = true;
        s.Nastr.PassZapusk = PassHashText(QStringLiteral("secret"), QByteArray(16, 'x'), 1000);
        MachineKeyProtection unused(dir.filePath(QStringLiteral("unused.key")), QStringLiteral("/etc/machine-id"));
        if (!ZapisDannyh(s, dataFilePath(dir.path()), unused))
            return {};
        return exe;
    }

    // Starts the program, waits for its password dialog and types `password` and Return into it.
    bool startAndType(QProcess& program, const QString& exe, const QTemporaryDir& home, const QString& password) {
        program.setProcessEnvironment(environment(home));
        program.setWorkingDirectory(home.path());
        program.start(exe, {});
        if (!program.waitForStarted())
            return false;
        const QByteArray dialog =
            xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--name"), QStringLiteral("^Введите пароль$")});
        if (dialog.isEmpty())
            return false;
        const QString id = QString::fromLatin1(dialog.split('\n').first());
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), password});
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        return true;
    }

private Q_SLOTS:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("Xvfb and xdotool are needed");
        // Xvfb picks a free display and writes its number to the descriptor given.
        m_xvfb.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                      QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QVERIFY(m_xvfb.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_xvfb.canReadLine(), 10000);
        m_display = QLatin1Char(':') + QString::fromLatin1(m_xvfb.readLine().trimmed());
    }

    void cleanupTestCase() {
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.terminate();
            m_xvfb.waitForFinished(5000);
        }
    }

    void wrongPasswordEndsWithFileUnchanged() {
        QTemporaryDir dir, home;
        const QString exe = installWithPassword(dir);
        QVERIFY(!exe.isEmpty());
        QFile f(dataFilePath(dir.path()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();

        QProcess program;
        QVERIFY(startAndType(program, exe, home, QStringLiteral("guess")));
        QVERIFY(program.waitForFinished(15000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    void rightPasswordShowsTheWindow() {
        QTemporaryDir dir, home;
        const QString exe = installWithPassword(dir);
        QVERIFY(!exe.isEmpty());
        QProcess program;
        QVERIFY(startAndType(program, exe, home, QStringLiteral("secret")));
        // The dialog goes away and the main window stays on the screen.
        QTRY_VERIFY_WITH_TIMEOUT(xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                          QStringLiteral("--name"), QStringLiteral("^Введите пароль$")},
                                         5000)
                                     .isEmpty(),
                                 15000);
        QVERIFY(!xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                          QStringLiteral("^Lorvu Mail$")})
                     .isEmpty());
        QVERIFY(!program.waitForFinished(1000)); // still running
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(TestStartupXvfb)
#include "tst_startupxvfb.moc"
