// IMAP commands with tagged replies over a transport (RFC 3501): each command gets its own tag,
// untagged responses go to the caller as they arrive, and a reply is matched to the command sent.
// Values such as the user name and the password go as strings the server cannot misread. Everything
// read counts against the session's byte budget, so no server can make one session read without end.
#pragma once

#include "ImapReader.h"
#include "ImapTransport.h"

#include <QByteArray>

#include <functional>
#include <vector>

// One argument of a command: raw protocol text, or a string value sent so the server cannot misread
// it (quoted, or as a synchronising literal when it holds CR, LF or 8-bit bytes).
struct ImapArg {
    QByteArray bytes;
    bool isString = false;
    static ImapArg raw(const QByteArray& b) { return {b, false}; }
    static ImapArg string(const QByteArray& b) { return {b, true}; }
    bool operator==(const ImapArg&) const = default;
};

class ImapSession {
public:
    struct Reply {
        QByteArray status; // OK (NO and BAD are thrown unless the caller asked for them)
        QByteArray code;
        QByteArray text;
    };
    using Untagged = std::function<void(ImapResponse&)>;

    ImapSession(ImapTransport& conn, ImapLimits limits = {}) : m_conn(conn), m_limits(limits), m_reader(limits) {}

    // The greeting: OK or PREAUTH (returned), BYE thrown.
    ImapResponse greeting();
    // Sends one command and reads up to its tagged reply, handing every untagged response to
    // onUntagged as it arrives. A NO or BAD reply throws unless acceptNo is set.
    Reply command(const std::vector<ImapArg>& args, const Untagged& onUntagged = {}, bool acceptNo = false);
    Reply command(const QByteArray& raw, const Untagged& onUntagged = {}, bool acceptNo = false) {
        return command(std::vector<ImapArg>{ImapArg::raw(raw)}, onUntagged, acceptNo);
    }

    // For commands whose reply comes on the caller's time (IDLE, RFC 2177): sends one tagged line
    // and returns its tag; the caller reads the responses itself.
    QByteArray send(const QByteArray& raw);
    // Writes a line that is not a command (the DONE that ends IDLE).
    void sendLine(const QByteArray& raw);
    // The next response, reading as long as it takes.
    ImapResponse readResponse() { return nextResponse(); }
    // The next response when one begins to arrive within timeoutMs; false when the server was quiet.
    bool pollResponse(int timeoutMs, ImapResponse& out);

    int commandsSent() const { return m_tagNo; }
    // The tag the next command will carry, for answers that name their command (ESEARCH).
    QByteArray nextTag() const { return "L" + QByteArray::number(m_tagNo + 1); }
    const ImapLimits& limits() const { return m_limits; }
    qint64 bytesRead() const { return m_bytesRead; }

private:
    ImapResponse nextResponse();
    bool takeBuffered(ImapResponse& out);

    ImapTransport& m_conn;
    const ImapLimits m_limits;
    ImapReader m_reader;
    int m_tagNo = 0;
    qint64 m_bytesRead = 0;
};
