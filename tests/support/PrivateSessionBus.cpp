// The test's own session bus; see PrivateSessionBus.h.
#include "PrivateSessionBus.h"

#include <QDir>
#include <QFile>

// Writes a bus configuration into the test's folder, runs dbus-daemon on it and keeps the address
// the daemon prints. start() blocks until that output arrives, and a step that fails ends it with
// a reason. The destructor asks the daemon to stop and waits up to three seconds.
PrivateSessionBus::~PrivateSessionBus() {
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        m_daemon.waitForFinished(3000);
    }
}

bool PrivateSessionBus::start(QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QDir().mkpath(m_dir);
    // No service folders: nothing is started for a name nobody owns.
    const QString config = m_dir + QStringLiteral("/bus.conf");
    QFile conf(config);
    if (!conf.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write ") + config);
    conf.write("<busconfig><type>session</type><listen>unix:dir=" + QFile::encodeName(m_dir) +
               "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
               "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n");
    // Closing flushes the text, which the daemon reads as soon as it starts.
    conf.close();
    // Without --nofork the daemon could leave this QProcess, and terminate() would miss it. The
    // address goes to descriptor 1, standard output, where readLine() picks it up.
    m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config,
                                                   QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000))
        return fail(QStringLiteral("no dbus-daemon (bash scripts/install-deps.sh --test)"));
    if (!m_daemon.waitForReadyRead(5000))
        return fail(QStringLiteral("dbus-daemon gave no address: ") +
                    QString::fromLocal8Bit(m_daemon.readAllStandardError()));
    m_address = m_daemon.readLine().trimmed();
    return !m_address.isEmpty() || fail(QStringLiteral("dbus-daemon gave an empty address"));
}
