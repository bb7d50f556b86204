// One running copy per user and data file; see the header. The lock, not the socket, decides
// who runs: a socket file outlives a killed process, a lock does not. The socket only carries
// the request to come forward, the one line "show".
#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString lockFolder(const QString& given) {
    if (!given.isEmpty())
        return QDir::cleanPath(given);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        return QDir::cleanPath(runtime);
    // The temporary folder is shared by every user, and this name is one anybody can guess and
    // take first: claim() checks whose it is before it puts anything in it.
    return QDir::cleanPath(QDir::tempPath() + QStringLiteral("/lorvu-mail-%1").arg(::geteuid()));
}

// Opens `path` as a folder that only this user can enter, making it (mode 0700) when it is
// missing. A symbolic link at the name is refused rather than followed, and so is a folder of
// another user's or one that others may enter (it is not ours to close: it may be /tmp itself).
// Returns the folder's descriptor, which pins the folder checked here for the files opened in
// it, or -1 with the reason in `why`.
int openPrivateFolder(const QString& path, QString* why) {
    const QByteArray name = QFile::encodeName(path);
    // A runtime folder that is named but missing is made, as Qt itself would make it later: a
    // copy that fell back to another folder would not see the next one's lock.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *why = errno == ELOOP || errno == ENOTDIR ? QStringLiteral("it is not a folder (a symbolic link?)")
                                                  : QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        *why = QString::fromLocal8Bit(std::strerror(errno));
    else if (st.st_uid != ::geteuid())
        *why = QStringLiteral("it belongs to user %1").arg(st.st_uid);
    else if ((st.st_mode & 077) != 0)
        *why = QStringLiteral("others may enter it (mode %1)").arg(st.st_mode & 0777, 4, 8, QLatin1Char('0'));
    else
        return fd;
    ::close(fd);
    return -1;
}

void warnNoLock(const QString& path, const QString& why) {
    qWarning("Lorvu Mail: starting without the one-copy lock, %s is refused: %s", qPrintable(path), qPrintable(why));
}

} // namespace

SingleInstance::SingleInstance(const QString& key, const QString& folder, QObject* parent)
    : QObject(parent), m_folder(lockFolder(folder)) {
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    m_name = QStringLiteral("lorvu-mail-%1-%2").arg(::getuid()).arg(hash);
}

SingleInstance::~SingleInstance() {
    if (m_server)
        m_server->close(); // removes the socket file
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

bool SingleInstance::claim() {
    QString why;
    const int folderFd = openPrivateFolder(m_folder, &why);
    if (folderFd < 0) {
        warnNoLock(m_folder, why);
        return true;
    }
    // Close-on-exec: a browser started through the shell must not inherit the lock and keep it
    // after we end. No following a link at the lock's name, wherever it would lead.
    m_lockFd = ::openat(folderFd, QFile::encodeName(m_name + QStringLiteral(".lock")).constData(),
                        O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int openError = errno;
    ::close(folderFd);
    if (m_lockFd < 0) {
        warnNoLock(lockPath(), QString::fromLocal8Bit(std::strerror(openError)));
        return true; // run rather than refuse to start
    }
    // A lock file of another user's (root's, left by a start under sudo) could be held by a
    // process that is not one of ours.
    struct stat st {};
    if (::fstat(m_lockFd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        warnNoLock(lockPath(), QStringLiteral("it is not a file of this user's"));
        ::close(m_lockFd);
        m_lockFd = -1;
        return true;
    }
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0)
        return true;
    ::close(m_lockFd);
    m_lockFd = -1;
    askRunningCopy(1000);
    return false;
}

bool SingleInstance::askRunningCopy(int timeoutMs) const {
    // The running copy may hold the lock a moment before it listens: try again until the deadline.
    // The request is one way: the running copy may be busy for a while (a check, a dialog), and
    // this start must end at once all the same; the line waits in the socket until it is read.
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket s;
        s.connectToServer(socketPath());
        if (s.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime())))) {
            s.write("show\n");
            const bool sent = s.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())));
            s.disconnectFromServer();
            return sent;
        }
        QThread::msleep(50);
    }
    return false;
}

void SingleInstance::listen() {
    if (m_lockFd < 0 || m_server)
        return;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a killed copy: we hold the lock, so it is nobody's.
    QLocalServer::removeServer(socketPath());
    if (!m_server->listen(socketPath()))
        return;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* c = m_server->nextPendingConnection()) {
            // The asking start may have gone already; its line is still in the socket.
            auto take = [this, c] {
                if (c->property("taken").toBool())
                    return;
                if (!c->canReadLine()) {
                    if (c->bytesAvailable() > 64)
                        c->abort(); // not one of ours
                    return;
                }
                c->setProperty("taken", true);
                if (c->readLine(64).trimmed() == "show")
                    Q_EMIT showRequested();
                c->disconnectFromServer();
            };
            connect(c, &QLocalSocket::readyRead, this, take);
            connect(c, &QLocalSocket::disconnected, this, [c, take] {
                take();
                c->deleteLater();
            });
            take();
        }
    });
}
