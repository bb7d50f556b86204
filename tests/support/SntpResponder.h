// A local SNTP server for tests: a UDP socket on 127.0.0.1 that answers each request the way it is
// told to (well, with garbage, a kiss-o'-death, a wrong mode or version, an unsynchronised clock, a
// zero transmit time, a foreign originate time, or not at all), always with the same server time.
#pragma once

#include "SntpClient.h"

#include <QDateTime>
#include <QList>

#include <atomic>
#include <thread>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// 2026-03-10 12:00 UTC: the same calendar day in every time zone from UTC-11 to UTC+11.
inline const qint64 kServerMs = QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();

enum class Answer {
    Good,
    Garbage,
    GarbageThenGood,
    KissOfDeath,
    WrongMode,
    WrongVersion,
    Version3,
    ZeroTransmit,
    ZeroTransmitSeconds,
    LeapUnsynchronised,
    Stratum15,
    Stratum16,
    ForeignOriginate,
    Silence
};

// A UDP server on 127.0.0.1 that answers one request the way it is told to.
class Responder {
public:
    explicit Responder(Answer answer) : m_answer(answer) {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~Responder() {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    quint16 port() const { return m_port; }
    int requests() const { return m_requests; }
    QByteArray lastRequest() const { return m_last; }

private:
    void serve() {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buf[512];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(m_fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n <= 0)
                continue;
            ++m_requests;
            m_last = QByteArray(buf, int(n));
            for (const QByteArray& reply : replies(m_last))
                ::sendto(m_fd, reply.constData(), size_t(reply.size()), 0, reinterpret_cast<sockaddr*>(&from), len);
        }
    }

    QList<QByteArray> replies(const QByteArray& req) const {
        QByteArray r(48, '\0');
        r[0] = char((4 << 3) | 4); // version 4, server
        r[1] = 2;                  // stratum
        r.replace(24, 8, req.mid(40, 8));
        const quint64 t = Sntp::fromUnixMs(kServerMs);
        for (int i = 0; i < 8; ++i)
            r[40 + i] = char(t >> (56 - 8 * i));
        switch (m_answer) {
        case Answer::Good:
            return {r};
        case Answer::Garbage:
            return {QByteArray("not a time packet")};
        case Answer::GarbageThenGood:
            return {QByteArray("junk"), r};
        case Answer::KissOfDeath:
            r[1] = 0;
            r.replace(12, 4, "RATE");
            return {r};
        case Answer::WrongMode:
            r[0] = char((4 << 3) | 3);
            return {r};
        case Answer::WrongVersion:
            r[0] = char((6 << 3) | 4);
            return {r};
        case Answer::Version3:
            r[0] = char((3 << 3) | 4);
            return {r};
        case Answer::ZeroTransmit:
            r.replace(40, 8, QByteArray(8, '\0'));
            return {r};
        case Answer::ZeroTransmitSeconds: // half a second, but no seconds
            r.replace(40, 4, QByteArray(4, '\0'));
            r[44] = char(0x80);
            return {r};
        case Answer::LeapUnsynchronised:
            r[0] = char(r[0] | (3 << 6));
            return {r};
        case Answer::Stratum15:
            r[1] = 15;
            return {r};
        case Answer::Stratum16:
            r[1] = 16;
            return {r};
        case Answer::ForeignOriginate:
            r[31] = char(r[31] ^ 0x55);
            return {r};
        case Answer::Silence:
            return {};
        }
        return {};
    }

    Answer m_answer;
    int m_fd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    QByteArray m_last;
    std::thread m_thread;
};
