// One running copy of the program per user and data file. Two copies would both check the mail,
// both ring, and each save would overwrite the other's data. The first start takes an exclusive
// lock on a file in $XDG_RUNTIME_DIR and then listens on a local socket beside it; a later start
// finds the lock taken, asks the running copy through the socket to bring its window forward and
// ends. The kernel drops the lock of a process that dies in any way, so a crash or a kill never
// keeps the program from starting again.
//
// Both files live in a folder that only this user can enter, so no other user can hold the lock
// (and make every start of ours end at once), plant a link that makes us create a file elsewhere,
// or listen in place of the running copy. A folder or a lock that is not the user's own is
// refused, and the program then starts without the one-copy lock: running twice is the lesser
// harm than not running at all.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `key` names what must not run twice (the data file's path). `folder` holds the lock and the
    // socket; empty means $XDG_RUNTIME_DIR, or where there is none, the folder "lorvu-mail-UID" in
    // the temporary folder. Nothing on disk is touched before claim().
    explicit SingleInstance(const QString& key, const QString& folder = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the running copy. Otherwise another copy holds the lock: it
    // has been asked to come forward, and this process should end. Needs no event loop, so it
    // can run before the application object exists. The folder is made (mode 0700) when missing;
    // when it or the lock is not this user's own, or others may enter the folder, claim() says
    // why on stderr and returns true without holding the lock.
    bool claim();
    bool holdsLock() const { return m_lockFd >= 0; }
    // The running copy starts taking requests (needs the application object).
    void listen();

    QString folder() const { return m_folder; }
    QString lockPath() const { return m_folder + u'/' + m_name + QStringLiteral(".lock"); }
    QString socketPath() const { return m_folder + u'/' + m_name + QStringLiteral(".sock"); }

Q_SIGNALS:
    // Another start asked the running copy to bring its window forward.
    void showRequested();

private:
    bool askRunningCopy(int timeoutMs) const;

    QString m_folder;
    QString m_name;
    int m_lockFd = -1;
    QLocalServer* m_server = nullptr;
};
