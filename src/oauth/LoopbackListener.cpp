// The browser's answer on a loopback port; see LoopbackListener.h.
#include "LoopbackListener.h"

#include "ImapAbort.h"
#include "OAuthError.h"

#include <QElapsedTimer>
#include <QUrl>
#include <QUrlQuery>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Takes the browser's redirect on a loopback socket and draws the authorization code from it.
// open() must come first, since it fixes the port that redirectUri() names; waitForCode() then
// accepts connections one after another, reads each request's head and answers it with a small
// page. Requests that are malformed, late or for another path leave the wait running, while the
// first one for "/" closes the listening socket and decides the result. Both the wait for a
// connection and the wait for its bytes also watch the abort descriptor.
constexpr qsizetype kMaxRequestBytes = 16 * 1024; // a request line with a code and a state, and headers
constexpr int kRequestMs = 10000;                 // a connection that sends no whole request in time is dropped

// Closes an accepted connection on every way out of its scope, including the throws and the
// continues in waitForCode().
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Waits until fd is readable; false when the time ran out. Throws OAuthError on a stop.
bool waitReadable(int fd, int ms, const ImapAbort& abort) {
    // The abort descriptor is polled beside the socket, so a stop wakes the wait at once instead
    // of after the time-out.
    pollfd p[2] = {{fd, POLLIN, 0}, {abort.fd(), POLLIN, 0}};
    for (;;) {
        const int n = ::poll(p, 2, ms);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw OAuthError(
                QStringLiteral("waiting for the browser failed: %1").arg(QString::fromLocal8Bit(strerror(errno))));
        // Checked before the result is used, so a stop wins even when the browser's data arrived
        // at the same moment.
        if (abort.aborted())
            throw OAuthError(QStringLiteral("the sign-in was stopped"));
        return n > 0;
    }
}

void sendPage(int fd, const char* status, const QString& text) {
    const QByteArray body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Lorvu Mail</title></head>"
                            "<body><p>" +
                            text.toHtmlEscaped().toUtf8() + "</p></body></html>";
    const QByteArray response = QByteArray("HTTP/1.1 ") + status +
                                "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                                "Connection: close\r\nContent-Length: " +
                                QByteArray::number(body.size()) + "\r\n\r\n" + body;
    // The page is a courtesy: a browser that went away changes nothing.
    qsizetype sent = 0;
    while (sent < response.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
        // SIGPIPE could end the whole program. send() may take only part of the page, hence the
        // loop.
        const ssize_t n = ::send(fd, response.constData() + sent, size_t(response.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += n;
    }
}

// The request line's target ("/?code=...&state=..."), or nothing when no whole head came in time.
QByteArray readTarget(int fd, const ImapAbort& abort) {
    QByteArray head;
    QElapsedTimer t;
    t.start();
    while (!head.contains("\r\n\r\n")) {
        const int left = kRequestMs - int(t.elapsed());
        // The limit covers the whole head, not each piece: after 3000 ms of slow bytes, 7000 ms
        // are left. The size is tested before reading, so a head of exactly 16384 bytes may still
        // grow by one buffer of 4096.
        if (left <= 0 || head.size() > kMaxRequestBytes || !waitReadable(fd, left, abort))
            return {};
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return {};
        head.append(buf, n);
    }
    // "GET /?code=a&state=b HTTP/1.1" splits into exactly three parts, the middle one being the
    // target. The headers are read but not used.
    const QList<QByteArray> parts = head.left(head.indexOf("\r\n")).split(' ');
    if (parts.size() != 3 || parts[0] != "GET" || !parts[2].startsWith("HTTP/1."))
        return {};
    return parts[1];
}

} // namespace

LoopbackListener::~LoopbackListener() {
    close();
}

void LoopbackListener::open() {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname() below then reports which one it
    // chose.
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_fd, 4) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        // The error text is taken before close(), which may change errno.
        const QString why = QString::fromLocal8Bit(strerror(errno));
        close();
        throw OAuthError(QStringLiteral("cannot listen for the browser on 127.0.0.1: %1").arg(why));
    }
    m_port = ntohs(a.sin_port);
}

QByteArray LoopbackListener::redirectUri() const {
    // m_port outlives close(), so the code exchange can still name the same address after the
    // listener has shut.
    return "http://127.0.0.1:" + QByteArray::number(m_port) + "/";
}

void LoopbackListener::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    // Resetting the descriptor makes a second close() harmless, as when the destructor follows
    // waitForCode().
    m_fd = -1;
}

QByteArray LoopbackListener::waitForCode(const QByteArray& state, int timeoutMs, const ImapAbort& abort,
                                         const QString& donePage) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        // Worked out anew for each connection, so requests that don't count can't restart the
        // allowed time.
        const int left = timeoutMs - int(t.elapsed());
        if (m_fd < 0 || left <= 0 || !waitReadable(m_fd, left, abort)) {
            close();
            throw OAuthError(
                QStringLiteral("no answer came from the browser within %1 minutes").arg(timeoutMs / 60000.0));
        }
        Fd conn{::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC)};
        // A browser may drop its connection before it is accepted; the wait then goes on with the
        // time that is left.
        if (conn.fd < 0)
            continue;
        const QByteArray target = readTarget(conn.fd, abort);
        const QUrl url(QString::fromLatin1(target));
        if (target.isEmpty() || url.path() != QLatin1String("/")) {
            sendPage(conn.fd, "404 Not Found", QStringLiteral("Not found."));
            continue;
        }
        const QUrlQuery q(url);
        const QByteArray gotState = q.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded).toUtf8();
        const QByteArray code = q.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded).toUtf8();
        const QString error = q.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
        close(); // one answer only: whatever it says, no second one is taken
        // The state is compared before the error or the code is looked at, so nothing from an
        // answer to another sign-in is reported or used.
        if (gotState != state) {
            sendPage(conn.fd, "400 Bad Request",
                     QStringLiteral("This answer does not belong to the sign-in of Lorvu Mail."));
            throw OAuthError(QStringLiteral("the browser's answer did not belong to this sign-in (wrong state)"));
        }
        if (!error.isEmpty() || code.isEmpty()) {
            sendPage(conn.fd, "400 Bad Request", QStringLiteral("The sign-in did not succeed."));
            // The error text comes from outside, so at most 100 characters of it reach the
            // message.
            throw OAuthError(QStringLiteral("the provider did not grant access: %1")
                                 .arg(error.isEmpty() ? QStringLiteral("no code") : error.left(100)));
        }
        sendPage(conn.fd, "200 OK", donePage);
        return code;
    }
}
