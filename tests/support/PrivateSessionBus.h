// A session bus of a test's own (dbus-daemon in a folder of the test) that starts nothing on
// demand: a keyring or a portal installed on this computer never answers in place of the test's
// stand-ins, and a name nobody owns stays unanswered.
#pragma once

#include <QProcess>
#include <QString>

class PrivateSessionBus {
public:
    explicit PrivateSessionBus(QString dir) : m_dir(std::move(dir)) {}
    ~PrivateSessionBus();

    // False with the reason when dbus-daemon is missing or does not start.
    bool start(QString* error = nullptr);
    // The value for DBUS_SESSION_BUS_ADDRESS.
    QByteArray address() const { return m_address; }

private:
    QString m_dir;
    QProcess m_daemon;
    QByteArray m_address;
};
