// SNTP over a connected UDP socket, so that only the server's datagrams reach us; see the header.
#include "SntpClient.h"

#include "Clock.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <cerrno>
#include <chrono>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Sntp {
namespace {

constexpr quint64 kSecondsTo1970 = 2208988800ULL; // from 1900-01-01 to 1970-01-01
constexpr int kVersion = 4, kModeClient = 3, kModeServer = 4;
constexpr int kLeapUnsynchronised = 3;
constexpr int kLowestStratum = 1, kHighestStratum = 15;
constexpr int kOriginateAt = 24, kTransmitAt = 40;

quint64 readStamp(const QByteArray& b, int at) {
    quint64 v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

void writeStamp(QByteArray& b, int at, quint64 v) {
    for (int i = 7; i >= 0; --i) {
        b[at + i] = char(v & 0xFF);
        v >>= 8;
    }
}

class Socket {
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// A UDP socket connected to the first address of `host` that takes it, or -1.
int connectUdp(const QString& host, quint16 port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &list) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* a = list; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(list);
    return fd;
}

} // namespace

QByteArray request(quint64 transmit) {
    QByteArray b(kPacketSize, '\0');
    b[0] = char((kVersion << 3) | kModeClient);
    writeStamp(b, kTransmitAt, transmit);
    return b;
}

qint64 toUnixMs(quint64 ntp) {
    quint64 seconds = ntp >> 32;
    if ((seconds & 0x80000000ULL) == 0)
        seconds += 0x100000000ULL;
    const quint64 fraction = ntp & 0xFFFFFFFFULL;
    return qint64(seconds - kSecondsTo1970) * 1000 + qint64((fraction * 1000) >> 32);
}

quint64 fromUnixMs(qint64 ms) {
    const quint64 seconds = (quint64(ms / 1000) + kSecondsTo1970) & 0xFFFFFFFFULL;
    const quint64 fraction = (quint64(ms % 1000) << 32) / 1000;
    return (seconds << 32) | fraction;
}

Verdict judge(const QByteArray& reply, quint64 sentTransmit, qint64* unixMs) {
    if (reply.size() < kPacketSize || readStamp(reply, kOriginateAt) != sentTransmit)
        return Verdict::NotOurs;
    const int leap = quint8(reply[0]) >> 6;
    const int version = (quint8(reply[0]) >> 3) & 7;
    const int mode = quint8(reply[0]) & 7;
    const int stratum = quint8(reply[1]);
    const quint64 transmit = readStamp(reply, kTransmitAt);
    // A server whose own clock is not set answers with a leap indicator of 3 or a stratum of 16 and
    // above; a transmit time with zero seconds (whatever its fraction) is no time at all, and would
    // otherwise read as a day in 2036.
    if (mode != kModeServer || version < 3 || version > 4 || leap == kLeapUnsynchronised || stratum < kLowestStratum ||
        stratum > kHighestStratum || (transmit >> 32) == 0)
        return Verdict::Refused;
    if (unixMs)
        *unixMs = toUnixMs(transmit);
    return Verdict::Valid;
}

std::optional<qint64> ask(const QString& host, quint16 port, int timeoutMs) {
    const Socket socket(connectUdp(host, port));
    if (socket.fd() < 0)
        return std::nullopt;
    // The low bits of our transmit time are random: a forged or stale reply cannot guess the
    // originate time it must echo (RFC 4330 section 5).
    const quint64 sent = (fromUnixMs(QDateTime::currentMSecsSinceEpoch()) & ~0xFFFFFFULL) |
                         (QRandomGenerator::system()->generate() & 0xFFFFFFULL);
    const QByteArray req = request(sent);
    if (::send(socket.fd(), req.constData(), size_t(req.size()), 0) != req.size())
        return std::nullopt;

    using SteadyClock = std::chrono::steady_clock;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
        if (left <= 0)
            return std::nullopt;
        pollfd p{socket.fd(), POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        QByteArray reply(512, '\0');
        const ssize_t n = ::recv(socket.fd(), reply.data(), size_t(reply.size()), 0);
        if (n < 0) // an ICMP "port unreachable" surfaces here on a connected socket
            return std::nullopt;
        reply.truncate(n);
        qint64 ms = 0;
        switch (judge(reply, sent, &ms)) {
        case Verdict::Valid:
            return ms;
        case Verdict::Refused:
            return std::nullopt;
        case Verdict::NotOurs:
            break;
        }
    }
}

qint32 askDay(const QString& host, quint16 port, int timeoutMs) {
    const std::optional<qint64> ms = ask(host, port, timeoutMs);
    if (!ms)
        return 0;
    return DateToDayNumber(QDateTime::fromMSecsSinceEpoch(*ms).toLocalTime().date());
}

} // namespace Sntp
