// Living in a desktop session: one running copy per user and data file (which another user on
// the same computer can neither stop nor reach), the quit signals delivered on the main thread
// without breaking a save in progress, and the display platform chosen for Wayland sessions.
#include "DataFile.h"
#include "DisplayPlatform.h"
#include "QuitSignals.h"
#include "SecondUser.h"
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A session without $XDG_RUNTIME_DIR (su, some remote and minimal sessions) whose temporary
// folder is a fresh one shared by every user, as /tmp is: world-writable and sticky.
class NoRuntimeFolder {
public:
    NoRuntimeFolder() : m_runtime(qgetenv("XDG_RUNTIME_DIR")), m_tmp(qgetenv("TMPDIR")) {
        ::chmod(QFile::encodeName(m_shared.path()).constData(), 01777);
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(m_shared.path()));
    }
    QString sharedFolder() const { return m_shared.path(); }
    ~NoRuntimeFolder() {
        restore("XDG_RUNTIME_DIR", m_runtime);
        restore("TMPDIR", m_tmp);
    }

private:
    static void restore(const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QByteArray m_runtime, m_tmp;
    QTemporaryDir m_shared;
};

// Runs `body` as the second user in a child process that stays (holding what it opened) until
// it is killed; returns once `body` has run, with the child's id, or -1 when it failed.
template <typename Body> pid_t asSecondUser(const SecondUser& user, Body body) {
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        if (!user.become())
            ::_exit(1);
        ::umask(0);
        body();
        [[maybe_unused]] const ssize_t n = ::write(ready[1], "r", 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    const bool ran = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    if (!ran && child > 0)
        ::waitpid(child, nullptr, 0);
    return ran ? child : -1;
}

} // namespace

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

    // Another user got to the names first: whatever they left there, our start goes on (it does
    // not end at once as if a copy of ours ran), creates nothing where a link points, and does
    // not listen where they can reach it.
    void anotherUsersLeftoversNeverStopAStart_data() {
        QTest::addColumn<QString>("attack");
        QTest::addColumn<bool>("runtimeIsShared"); // $XDG_RUNTIME_DIR names the shared folder
        QTest::addRow("the lock taken and held") << QStringLiteral("lock") << false;
        QTest::addRow("a link at the lock's name") << QStringLiteral("lock-link") << false;
        QTest::addRow("a link at the folder's name") << QStringLiteral("folder-link") << false;
        QTest::addRow("a folder open to all") << QStringLiteral("folder") << false;
        QTest::addRow("the lock taken in a runtime folder all share") << QStringLiteral("lock") << true;
    }
    void anotherUsersLeftoversNeverStopAStart() {
        QFETCH(QString, attack);
        QFETCH(bool, runtimeIsShared);
        QString why;
        const std::optional<SecondUser> other = SecondUser::get(&why);
        if (!other)
            QSKIP(qPrintable(why));
        NoRuntimeFolder session;
        if (runtimeIsShared)
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(session.sharedFolder()));
        QTemporaryDir home; // ours, mode 0700: where the links point
        const QString planted = home.filePath(QStringLiteral("planted"));
        const QString inner = home.filePath(QStringLiteral("private"));
        QVERIFY(QDir().mkdir(inner));
        QFile::setPermissions(inner, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        SingleInstance ours(QStringLiteral("/home/u/.local/share/lorvu-mail/Posl.kvd"));
        const QByteArray folder = QFile::encodeName(ours.folder());
        const QByteArray lock = QFile::encodeName(ours.lockPath());
        const QByteArray plantedName = QFile::encodeName(planted), innerName = QFile::encodeName(inner);
        const pid_t child = asSecondUser(*other, [&] {
            if (attack == QLatin1String("folder-link")) {
                ::symlink(innerName.constData(), folder.constData());
                return;
            }
            ::mkdir(folder.constData(), 0777);
            if (attack == QLatin1String("lock")) {
                const int fd = ::open(lock.constData(), O_RDWR | O_CREAT, 0666);
                ::flock(fd, LOCK_EX);
            } else if (attack == QLatin1String("lock-link")) {
                ::symlink(plantedName.constData(), lock.constData());
            }
        });
        QVERIFY(child > 0);
        const auto end = qScopeGuard([child] {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        });

        QVERIFY(ours.claim());
        QVERIFY(!QFileInfo::exists(planted));
        QVERIFY(QDir(inner).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
        QVERIFY(!ours.holdsLock());
        ours.listen();
        QVERIFY(!QFileInfo::exists(ours.socketPath()));
    }

    // Without a runtime folder, one copy per user still holds: ours in a folder of our own
    // (mode 0700), which the other user's start neither stops at nor reaches into.
    void withoutARuntimeFolderEachUserKeepsOneCopy() {
        QString why;
        const std::optional<SecondUser> other = SecondUser::get(&why);
        if (!other)
            QSKIP(qPrintable(why));
        NoRuntimeFolder session;
        const QString key = QStringLiteral("/home/u/.local/share/lorvu-mail/Posl.kvd");
        SingleInstance first(key);
        QVERIFY(first.claim());
        QVERIFY(first.holdsLock());
        first.listen();
        QVERIFY(QFileInfo::exists(first.socketPath()));
        QSignalSpy shown(&first, &SingleInstance::showRequested);
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(first.folder()).constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        QCOMPARE(st.st_uid, ::geteuid());
        QCOMPARE(st.st_mode & 0777, mode_t(0700));

        const pid_t again = ::fork();
        if (again == 0) {
            SingleInstance second(key);
            ::_exit(second.claim() ? 1 : 0);
        }
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 3000);
        int status = -1;
        QCOMPARE(::waitpid(again, &status, 0), again);
        QCOMPARE(WEXITSTATUS(status), 0);

        // The other user, same data file name: a copy of their own runs, and our socket is
        // closed to them.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray socketName = QFile::encodeName(first.socketPath());
        QVERIFY(size_t(socketName.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, socketName.constData(), socketName.size());
        const pid_t theirs = ::fork();
        if (theirs == 0) {
            if (!other->become())
                ::_exit(1);
            SingleInstance start(key);
            if (!start.claim() || !start.holdsLock())
                ::_exit(2);
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
                ::_exit(3);
            ::_exit(0);
        }
        QCOMPARE(::waitpid(theirs, &status, 0), theirs);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QTest::qWait(200);
        QCOMPARE(shown.size(), 1);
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
        QTest::addRow("Wayland with XWayland runs on X11")
            << QByteArray() << QByteArray("wayland-0") << QByteArray(":0") << QByteArray("xcb");
        QTest::addRow("Wayland without XWayland keeps Qt's choice")
            << QByteArray() << QByteArray("wayland-0") << QByteArray() << QByteArray();
        QTest::addRow("X11 session keeps Qt's choice")
            << QByteArray() << QByteArray() << QByteArray(":0") << QByteArray();
        QTest::addRow("the user's choice stands")
            << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray(":0") << QByteArray();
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
