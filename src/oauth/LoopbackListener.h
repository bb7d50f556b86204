// The one-shot HTTP listener on 127.0.0.1 that receives the browser's answer to a sign-in (RFC 8252
// section 7.3). It listens on a port the system picks, takes requests one at a time and stops at the
// first answer to its path: with the expected `state` it shows the user a short page and hands back
// the code; with another state, or with the provider's error, it shows that and the sign-in fails.
// Other paths (a browser asks for /favicon.ico) get 404 and do not count. Once an answer has been
// taken, or the wait has ended, the socket is closed, so a second answer is refused by the system.
#pragma once

#include <QByteArray>
#include <QString>

class ImapAbort;

class LoopbackListener {
public:
    LoopbackListener() = default;
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // Starts listening; throws OAuthError.
    void open();
    quint16 port() const { return m_port; }
    // The address the provider sends the browser back to.
    QByteArray redirectUri() const;

    // Waits up to timeoutMs for the answer, or until `abort` is raised. Returns the authorization
    // code; throws OAuthError on a wrong state, the provider's error, the end of the wait or a stop.
    // `donePage` is the text shown to the user after a good answer (plain text, escaped here).
    QByteArray waitForCode(const QByteArray& state, int timeoutMs, const ImapAbort& abort, const QString& donePage);
    void close();

private:
    int m_fd = -1;
    quint16 m_port = 0;
};
