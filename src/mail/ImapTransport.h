// The byte stream an IMAP session talks over, and the error every part of a check throws. The
// check uses a TLS connection; tests replay recorded transcripts through the same seam, so the
// whole exchange can be checked byte for byte without a server.
#pragma once

#include "State.h"

#include <QByteArray>
#include <QString>

// `kind` tells the user what went wrong in plain words: a refused login, a server that cannot be
// reached or does not answer, a certificate that does not fit, or anything else.
struct ImapError {
    QString message;
    CheckFailureKind kind = CheckFailureKind::Other;
};

class ImapTransport {
public:
    virtual ~ImapTransport() = default;
    // Sends all of `data`; throws ImapError on failure.
    virtual void write(const QByteArray& data) = 0;
    // Returns what has arrived (at least one byte); throws ImapError on failure or end of stream.
    virtual QByteArray read() = 0;
    // Waits up to timeoutMs for bytes to read: false when the time ran out with nothing there. A
    // session that waits for the server on its own time (IDLE) asks first, so a quiet server is not
    // an error. Transports without a clock of their own (recordings) always have something.
    virtual bool waitReadable(int /*timeoutMs*/) { return true; }
};
