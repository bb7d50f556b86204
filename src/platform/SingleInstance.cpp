// One running copy per user and data file; see the header. The lock, not the socket, decides
// who runs: a socket file outlives a killed process, a lock does not. The socket only carries
// the request to come forward, the one line "show".
#include "SingleInstance.h"

#include "Paths.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString runtimeFolder(const QString& given) {
    if (!given.isEmpty())
        return given;
    // A runtime folder that is named but missing is made, as Qt itself would make it later: a
    // copy that fell back to another folder would not see the next one's lock.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) &&
        (QDir(runtime).exists() || (QDir().mkpath(runtime) && QFile::setPermissions(runtime, QFile::ReadOwner |
                                                                                  QFile::WriteOwner | QFile::ExeOwner))))
        return runtime;
    // A shared temporary folder: the user id in the name keeps users apart.
    return QDir::tempPath();
}

} // namespace

SingleInstance::SingleInstance(const QString& key, const QString& folder, QObject* parent) : QObject(parent) {
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    m_base = DobavSlash(runtimeFolder(folder)) + QStringLiteral("lorvu-mail-%1-%2").arg(::getuid()).arg(hash);
}

SingleInstance::~SingleInstance() {
    if (m_server)
        m_server->close(); // removes the socket file
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

bool SingleInstance::claim() {
    // Close-on-exec: a browser started through the shell must not inherit the lock and keep it
    // after we end.
    m_lockFd = ::open(QFile::encodeName(lockPath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lockFd < 0)
        return true; // no place for a lock: run rather than refuse to start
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
