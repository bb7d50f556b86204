/*
 * Runs a private Dovecot mail server for tests and gives direct access to its mailboxes. A shell
 * script starts, stops and restarts the server in a folder of its own and prints the port, while
 * the mailbox methods call `doveadm` with the configuration from that folder. They therefore need
 * a start() that has succeeded. Letters are delivered, flagged, listed and expunged in INBOX this
 * way, past the mail client under test.
 */
#include "DovecotServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

#ifndef LORVU_SOURCE_DIR
#error "LORVU_SOURCE_DIR must name the source tree"
#endif

DovecotServer::DovecotServer(QString dir, QStringList users) : m_dir(std::move(dir)), m_users(std::move(users)) {
    if (m_users.isEmpty())
        m_users << QStringLiteral("user@example.test:secret");
}

DovecotServer::~DovecotServer() {
    stop();
}

QString DovecotServer::script() {
    return QStringLiteral(LORVU_SOURCE_DIR "/tests/support/dovecot.sh");
}

bool DovecotServer::start(QString* error) {
    QDir().mkpath(m_dir);
    // Made absolute after the folder exists; the script and doveadm both receive this path.
    m_dir = QDir(m_dir).absolutePath();
    // A temporary folder is made private (0700); the mail processes, running as nobody, must get
    // through the folder that holds ours.
    const QString parent = QFileInfo(m_dir).absolutePath();
    // Only the owner may change the mode, and the root folder is left alone. The added bits allow
    // passing through but not listing: 0700 becomes 0711. This has to happen before the server
    // starts.
    if (QFileInfo(parent).ownerId() == ::getuid() && parent != QDir::rootPath())
        QFile::setPermissions(parent, QFile::permissions(parent) | QFile::ExeOther | QFile::ExeGroup);
    QProcess p;
    if (!extraConfig.isEmpty()) {
        // Starts from the inherited environment, since setProcessEnvironment() replaces all of it,
        // PATH included.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LORVU_DOVECOT_EXTRA"), extraConfig.join('\n'));
        p.setProcessEnvironment(env);
    }
    p.start(QStringLiteral("bash"), QStringList{script(), QStringLiteral("start"), m_dir} + m_users);
    p.waitForFinished(60000);
    const QByteArray out = p.readAllStandardOutput().trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || out.isEmpty()) {
        if (error)
            *error = QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    // The port is the last line printed, so the script may write other lines before it. The output
    // was trimmed, so a final line break does not leave an empty last line. Text that is no number
    // gives 0 and start() returns false, but m_running is already set, so stop() still shuts the
    // server down.
    m_port = quint16(out.split('\n').last().toUInt());
    m_running = true;
    return m_port != 0;
}

void DovecotServer::stop() {
    if (!m_running)
        return;
    // Cleared first, so the destructor does nothing after an explicit stop(). m_port is kept,
    // because restart() takes it as the sign of an earlier start.
    m_running = false;
    QProcess::execute(QStringLiteral("bash"), {script(), QStringLiteral("stop"), m_dir});
}

bool DovecotServer::restart() {
    // Valid only between a stop() and the next run, after a start that gave a port. The port is
    // not read again, so the old number has to hold.
    if (m_running || m_port == 0)
        return false;
    m_running = QProcess::execute(QStringLiteral("bash"), {script(), QStringLiteral("restart"), m_dir}) == 0;
    return m_running;
}

bool DovecotServer::doveadm(const QStringList& args, const QByteArray& input, QByteArray* out) const {
    QProcess p;
    p.start(QStringLiteral("doveadm"),
            QStringList{QStringLiteral("-c"), m_dir + QStringLiteral("/dovecot.conf")} + args);
    if (!p.waitForStarted(10000))
        return false;
    if (!input.isEmpty())
        p.write(input);
    // Closing the input marks the end of the letter; a command that reads standard input would
    // otherwise wait until the timeout.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool DovecotServer::deliver(const QString& user, const QByteArray& letter, const QString& flags) {
    QStringList args{QStringLiteral("save"), QStringLiteral("-u"), user, QStringLiteral("-m"), QStringLiteral("INBOX")};
    if (!doveadm(args, letter))
        return false;
    if (flags.isEmpty())
        return true;
    // The letter just saved has the highest UID.
    const auto all = this->flags(user);
    if (all.isEmpty())
        return false;
    // The map is sorted by UID, so its last key is the newest letter. This holds only while
    // nothing else delivers to the same INBOX in between.
    return doveadm({QStringLiteral("flags"), QStringLiteral("add"), QStringLiteral("-u"), user, flags,
                    QStringLiteral("mailbox"), QStringLiteral("INBOX"), QStringLiteral("uid"),
                    QString::number(all.lastKey())});
}

QMap<quint32, QStringList> DovecotServer::flags(const QString& user) const {
    QByteArray out;
    QMap<quint32, QStringList> result;
    // The result is not checked: if the command fails, the map is simply empty.
    doveadm({QStringLiteral("fetch"), QStringLiteral("-u"), user, QStringLiteral("uid flags"),
             QStringLiteral("mailbox"), QStringLiteral("INBOX")},
            {}, &out);
    quint32 uid = 0;
    for (const QByteArray& line : out.split('\n')) {
        // The output gives a "uid:" line and then a "flags:" line for each letter. "uid: 7"
        // followed by "flags: \Seen \Answered" becomes 7 with {"\Answered", "\Seen"}. Sorting
        // makes the lists comparable, and a letter without flags still gets an entry with an empty
        // list.
        if (line.startsWith("uid: "))
            uid = line.mid(5).trimmed().toUInt();
        else if (line.startsWith("flags:") && uid) {
            QStringList f = QString::fromUtf8(line.mid(6)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            f.sort();
            result[uid] = f;
        }
    }
    return result;
}

bool DovecotServer::clear(const QString& user) {
    return doveadm({QStringLiteral("expunge"), QStringLiteral("-u"), user, QStringLiteral("mailbox"),
                    QStringLiteral("INBOX"), QStringLiteral("all")});
}

bool DovecotServer::addFlags(const QString& user, quint32 uid, const QString& flags) {
    return doveadm({QStringLiteral("flags"), QStringLiteral("add"), QStringLiteral("-u"), user, flags,
                    QStringLiteral("mailbox"), QStringLiteral("INBOX"), QStringLiteral("uid"), QString::number(uid)});
}

bool DovecotServer::removeFlags(const QString& user, quint32 uid, const QString& flags) {
    return doveadm({QStringLiteral("flags"), QStringLiteral("remove"), QStringLiteral("-u"), user, flags,
                    QStringLiteral("mailbox"), QStringLiteral("INBOX"), QStringLiteral("uid"), QString::number(uid)});
}

bool DovecotServer::expunge(const QString& user, quint32 uid) {
    return doveadm({QStringLiteral("expunge"), QStringLiteral("-u"), user, QStringLiteral("mailbox"),
                    QStringLiteral("INBOX"), QStringLiteral("uid"), QString::number(uid)});
}

// Without its UID list and index, Dovecot rebuilds the Maildir as a new mailbox; the separate
// dovecot-uidvalidity file makes sure the new UIDVALIDITY differs from the old one.
bool DovecotServer::recreateInbox(const QString& user) {
    // Emptied first, so the rebuilt mailbox has no old letters to number again.
    if (!clear(user))
        return false;
    QDir maildir(m_dir + QStringLiteral("/home/") + user + QStringLiteral("/Maildir"));
    // The patterns leave dovecot-uidvalidity in place. If a removal fails, the files before it are
    // already gone.
    const QStringList index =
        maildir.entryList({QStringLiteral("dovecot-uidlist"), QStringLiteral("dovecot.index*")}, QDir::Files);
    for (const QString& f : index)
        if (!maildir.remove(f))
            return false;
    return true;
}

quint32 DovecotServer::uidValidity(const QString& user) const {
    QByteArray out;
    doveadm({QStringLiteral("mailbox"), QStringLiteral("status"), QStringLiteral("-u"), user,
             QStringLiteral("uidvalidity"), QStringLiteral("INBOX")},
            {}, &out);
    const qsizetype at = out.indexOf("uidvalidity=");
    // 12 is the length of "uidvalidity=". 0 stands for a failed command or an answer without the
    // field.
    return at < 0 ? 0 : out.mid(at + 12).trimmed().toUInt();
}
