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
};
