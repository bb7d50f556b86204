// The tests' own OAuth 2.0 authorization server (oauth_server.py) on a loopback port: it checks
// PKCE and state, issues codes, access and refresh tokens, can revoke and expire them, and answers
// Dovecot's token introspection. Also the providers file and the Dovecot lines that point at it.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

class OAuthTestServer {
public:
    explicit OAuthTestServer(QString dir) : m_dir(std::move(dir)) {}
    ~OAuthTestServer();

    bool start(QString* error = nullptr);
    quint16 port() const { return m_port; }
    QString url(const QString& path) const;

    // A providers file with one provider "Test" that covers these IMAP hosts, using this server.
    QString writeProviders(const QStringList& imapHosts, const QString& sasl = QStringLiteral("XOAUTH2")) const;
    // Dovecot configuration that checks bearer tokens with this server.
    QStringList dovecotConfig(const QString& mechanisms = QStringLiteral("xoauth2 oauthbearer")) const;
    // A folder holding a stand-in xdg-open (fake-xdg-open), to put first on PATH.
    QString browserFolder() const;

    bool revokeRefreshTokens();
    bool expireAccessTokens();
    QJsonObject stats();

    static constexpr const char* clientId = "lorvu-test-client";

private:
    QString m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};
