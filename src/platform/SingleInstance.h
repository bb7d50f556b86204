// One running copy of the program per user and data file. Two copies would both check the mail,
// both ring, and each save would overwrite the other's data. The first start takes an exclusive
// lock on a file in $XDG_RUNTIME_DIR and then listens on a local socket beside it; a later start
// finds the lock taken, asks the running copy through the socket to bring its window forward and
// ends. The kernel drops the lock of a process that dies in any way, so a crash or a kill never
// keeps the program from starting again.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `key` names what must not run twice (the data file's path). `folder` holds the lock and the
    // socket; empty means $XDG_RUNTIME_DIR, or the temporary folder where there is none.
    explicit SingleInstance(const QString& key, const QString& folder = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the running copy. Otherwise another copy holds the lock: it
    // has been asked to come forward, and this process should end. Needs no event loop, so it
    // can run before the application object exists.
    bool claim();
    // The running copy starts taking requests (needs the application object).
    void listen();

    QString lockPath() const { return m_base + QStringLiteral(".lock"); }
    QString socketPath() const { return m_base + QStringLiteral(".sock"); }

Q_SIGNALS:
    // Another start asked the running copy to bring its window forward.
    void showRequested();

private:
    bool askRunningCopy(int timeoutMs) const;

    QString m_base;
    int m_lockFd = -1;
    QLocalServer* m_server = nullptr;
};
