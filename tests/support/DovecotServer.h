// A private Dovecot IMAP server for tests and benchmarks, started in a folder of its own through
// dovecot.sh (implicit TLS on a free loopback port, certificates from make-test-certs.sh). It
// delivers letters through Dovecot itself, so UIDs follow the order of delivery, and reads flags
// back, so a test can prove that a check left the mailbox as it was.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

class DovecotServer {
public:
    // `dir` is created; users are "name:password" (default user@example.test:secret).
    explicit DovecotServer(QString dir, QStringList users = {});
    ~DovecotServer();
    DovecotServer(const DovecotServer&) = delete;
    DovecotServer& operator=(const DovecotServer&) = delete;

    // Starts the server and waits for the first successful LOGIN. False with `error` set on failure.
    bool start(QString* error = nullptr);
    void stop();
    // Starts a stopped server again on the same port and waits for a LOGIN.
    bool restart();
    // More configuration lines, given before start() (imap_capability, imap_idle_notify_interval).
    QStringList extraConfig;

    quint16 port() const { return m_port; }
    QString dir() const { return m_dir; }
    QString caFile() const { return m_dir + QStringLiteral("/certs/ca.pem"); }
    QString certsDir() const { return m_dir + QStringLiteral("/certs"); }

    // Appends a letter to INBOX, unseen unless `flags` says otherwise (IMAP flags, e.g. "\\Seen \\Flagged").
    bool deliver(const QString& user, const QByteArray& letter, const QString& flags = {});
    // Every letter of INBOX: UID -> its flags, sorted.
    QMap<quint32, QStringList> flags(const QString& user) const;
    // Empties INBOX.
    bool clear(const QString& user);
    // Adds or removes flags of one letter, as another mail program would.
    bool addFlags(const QString& user, quint32 uid, const QString& flags);
    bool removeFlags(const QString& user, quint32 uid, const QString& flags);
    // Removes one letter for good.
    bool expunge(const QString& user, quint32 uid);
    // Empties INBOX and makes it anew: a new UIDVALIDITY, and UIDs start again at 1.
    bool recreateInbox(const QString& user);
    quint32 uidValidity(const QString& user) const;

    static QString script();

private:
    bool doveadm(const QStringList& args, const QByteArray& input = {}, QByteArray* out = nullptr) const;

    QString m_dir;
    QStringList m_users;
    quint16 m_port = 0;
    bool m_running = false;
};
