// A small SNTP client (RFC 4330) over UDP: one request, one reply, a receive time-out. It gives
// the server's transmit time, or nothing when no valid reply came in time. A reply is valid when it
// answers our request (its originate time is the transmit time we sent) and is a usable server
// answer (RFC 4330 section 5): mode 4, version 3 or 4, a leap indicator other than 3 (clock not
// synchronised), a stratum from 1 to 15 (0 is a kiss-o'-death, 16 and above unsynchronised) and a
// transmit time whose seconds are not zero.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Sntp {

inline constexpr int kPacketSize = 48;
inline constexpr quint16 kPort = 123;

// The client request (LI 0, version 4, mode 3) carrying `transmit` as its transmit time.
QByteArray request(quint64 transmit);

enum class Verdict {
    NotOurs, // too short, or not an answer to our request: keep waiting
    Refused, // an answer we cannot use: the query gives nothing
    Valid,
};
// Judges one datagram against the request that carried `sentTransmit`; on Valid, `unixMs` holds
// the server's transmit time in milliseconds since 1970 (UTC).
Verdict judge(const QByteArray& reply, quint64 sentTransmit, qint64* unixMs);

// An NTP timestamp (seconds since 1900 in the high half) as milliseconds since 1970, with the
// era rule of RFC 4330 section 3: a clear top bit means the era that starts in 2036.
qint64 toUnixMs(quint64 ntp);
quint64 fromUnixMs(qint64 ms);

// Asks `host` once and waits at most `timeoutMs` for a valid reply after sending. The server's
// time in milliseconds since 1970, or nothing on any failure (name, socket, silence, refusal).
std::optional<qint64> ask(const QString& host, quint16 port, int timeoutMs);

// The local calendar day (day number from 30 December 1899) of the server's time, 0 on failure.
qint32 askDay(const QString& host, quint16 port, int timeoutMs);

} // namespace Sntp
