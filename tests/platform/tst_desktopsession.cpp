// Living in a desktop session: one running copy per user and data file, the quit signals
// delivered on the main thread without breaking a save in progress, and the display platform
// chosen for Wayland sessions.
#include "DataFile.h"
#include "DisplayPlatform.h"
#include "QuitSignals.h"
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

class TstDesktopSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondCopyAsksTheFirstToComeForward() {
        QTemporaryDir run;
        SingleInstance first(QStringLiteral("/home/u/.local/share/lorvu-mail/Posl.kvd"), run.path());
        QVERIFY(first.claim());
        first.listen();
        QSignalSpy shown(&first, &SingleInstance::showRequested);

        // The second copy runs in a child process, as a real second start does; it must not
        // claim, and the first must hear its request.
        const pid_t child = ::fork();
        if (child == 0) {
            SingleInstance second(QStringLiteral("/home/u/.local/share/lorvu-mail/Posl.kvd"), run.path());
            ::_exit(second.claim() ? 1 : 0);
        }
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 3000);
        int status = -1;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    void anotherDataFileRunsOnItsOwn() {
        QTemporaryDir run;
        SingleInstance a(QStringLiteral("/one/Posl.kvd"), run.path());
        SingleInstance b(QStringLiteral("/two/Posl.kvd"), run.path());
        QVERIFY(a.claim());
        QVERIFY(b.claim());
    }

    void startAfterAKilledCopyWorks() {
        QTemporaryDir run;
        const QString key = QStringLiteral("/home/u/Posl.kvd");
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            SingleInstance first(key, run.path());
            first.claim();
            first.listen(); // leaves its socket file behind when killed
            [[maybe_unused]] const ssize_t n = ::write(ready[1], "r", 1);
            for (;;)
                ::pause();
        }
        char c = 0;
        QCOMPARE(::read(ready[0], &c, 1), ssize_t(1));
        ::close(ready[0]);
        ::close(ready[1]);
        {
            SingleInstance whileAlive(key, run.path());
            QVERIFY(!whileAlive.claim());
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        SingleInstance next(key, run.path());
        QVERIFY(QFile::exists(next.socketPath())); // the killed copy's socket is still there
        QVERIFY(next.claim());
        next.listen();
        QSignalSpy shown(&next, &SingleInstance::showRequested);
        const pid_t third = ::fork();
        if (third == 0) {
            SingleInstance again(key, run.path());
            ::_exit(again.claim() ? 1 : 0);
        }
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 3000);
        int status = -1;
        ::waitpid(third, &status, 0);
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    void quitSignalsArriveOnTheMainThread_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::addRow("SIGTERM") << SIGTERM;
        QTest::addRow("SIGINT") << SIGINT;
        QTest::addRow("SIGHUP") << SIGHUP;
    }
    void quitSignalsArriveOnTheMainThread() {
        QFETCH(int, signalNumber);
        QuitSignals quit;
        QSignalSpy spy(&quit, &QuitSignals::quitRequested);
        ::kill(::getpid(), signalNumber);
        QVERIFY(spy.wait(2000));
        QCOMPARE(spy.first().first().toInt(), signalNumber);
    }

    // Signals that hit the main thread again and again during a save: the save still succeeds,
    // the file holds the new content whole, and the request to end waits for the event loop.
    void signalsDuringASaveLeaveTheFileWhole() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Posl.kvd"));
        const QByteArray oldContent(64 * 1024, 'o');
        WriteFileAtomically(path, oldContent);

        QuitSignals quit;
        QSignalSpy spy(&quit, &QuitSignals::quitRequested);
        std::atomic<bool> saving{true};
        const pthread_t mainThread = ::pthread_self();
        std::thread storm([&] {
            while (saving)
                ::pthread_kill(mainThread, SIGTERM);
        });
        QByteArray newContent;
        for (int round = 0; round < 10; ++round) {
            newContent = QByteArray(4 * 1024 * 1024, char('a' + round));
            WriteFileAtomically(path, newContent); // throws on any failure
            QCOMPARE(spy.size(), 0);               // nothing ends the program inside a save
        }
        saving = false;
        storm.join();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll() == newContent);
        QVERIFY(spy.wait(2000));
    }

    void platformForSession_data() {
        QTest::addColumn<QByteArray>("qpa");
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("x11");
        QTest::addColumn<QByteArray>("expected");
        QTest::addRow("Wayland with XWayland runs on X11") << QByteArray() << QByteArray("wayland-0")
                                                           << QByteArray(":0") << QByteArray("xcb");
        QTest::addRow("Wayland without XWayland keeps Qt's choice")
            << QByteArray() << QByteArray("wayland-0") << QByteArray() << QByteArray();
        QTest::addRow("X11 session keeps Qt's choice") << QByteArray() << QByteArray() << QByteArray(":0")
                                                       << QByteArray();
        QTest::addRow("the user's choice stands") << QByteArray("wayland") << QByteArray("wayland-0")
                                                  << QByteArray(":0") << QByteArray();
    }
    void platformForSession() {
        QFETCH(QByteArray, qpa);
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, x11);
        QFETCH(QByteArray, expected);
        QCOMPARE(PlatformForSession(qpa, wayland, x11), expected);
    }
};

QTEST_GUILESS_MAIN(TstDesktopSession)
#include "tst_desktopsession.moc"
