// Commands and their tagged replies over an ImapTransport; see ImapSession.h.
#include "ImapSession.h"

// The reader is asked before the connection, so several responses that came in one piece are
// handed out one per call with no read in between. The call blocks in read() until a response is
// complete, and leaves otherwise only by an ImapError.
ImapResponse ImapSession::nextResponse() {
    ImapResponse r;
    for (;;) {
        switch (m_reader.next(r)) {
        case ImapReader::Status::Ready:
            return r;
        case ImapReader::Status::Error:
            throw ImapError{QStringLiteral("the server's reply was refused: %1").arg(m_reader.error())};
        case ImapReader::Status::NeedMore: {
            const QByteArray piece = m_conn.read();
            m_bytesRead += piece.size();
            // Counted before the piece is fed, so the piece that crosses the budget is never
            // parsed; a total of exactly maxCheckBytes still passes.
            if (m_bytesRead > m_limits.maxCheckBytes)
                throw ImapError{QStringLiteral("the server sent more than %1 MiB in one check; the check was ended")
                                    .arg(double(m_limits.maxCheckBytes) / (1 << 20))};
            m_reader.feed(piece);
            break;
        }
        }
    }
}

// Never touches the connection: false means the reader holds no complete response, though it may
// hold the start of one.
bool ImapSession::takeBuffered(ImapResponse& out) {
    switch (m_reader.next(out)) {
    case ImapReader::Status::Ready:
        return true;
    case ImapReader::Status::Error:
        throw ImapError{QStringLiteral("the server's reply was refused: %1").arg(m_reader.error())};
    case ImapReader::Status::NeedMore:
        break;
    }
    return false;
}

bool ImapSession::pollResponse(int timeoutMs, ImapResponse& out) {
    // A response may already sit in the reader behind the one read last.
    if (takeBuffered(out))
        return true;
    if (!m_conn.waitReadable(timeoutMs))
        return false;
    // The timeout covers only the wait for the first bytes. Once some are there, this blocks until
    // the response is whole, however long the rest takes.
    out = nextResponse();
    return true;
}

QByteArray ImapSession::send(const QByteArray& raw) {
    // The tag is taken before the count goes up, since nextTag() adds one itself: with m_tagNo at
    // 0 the command carries L1, and nextTag() then names L2.
    const QByteArray tag = nextTag();
    ++m_tagNo;
    m_conn.write(tag + ' ' + raw + "\r\n");
    return tag;
}

void ImapSession::sendLine(const QByteArray& raw) {
    m_conn.write(raw + "\r\n");
}

ImapResponse ImapSession::greeting() {
    ImapResponse r = nextResponse();
    if (r.tag != "*" || (r.status != "OK" && r.status != "PREAUTH")) {
        if (r.status == "BYE")
            throw ImapError{QStringLiteral("the server refused the connection: %1").arg(QString::fromUtf8(r.text))};
        throw ImapError{QStringLiteral("the server did not greet as an IMAP server")};
    }
    return r;
}

ImapSession::Reply ImapSession::command(const std::vector<ImapArg>& args, const Untagged& onUntagged, bool acceptNo) {
    const QByteArray tag = nextTag();
    ++m_tagNo;
    QByteArray line = tag;
    // Each string that needs a literal ends the piece of the command sent so far; the rest follows
    // the server's "+" continuation (RFC 3501 section 7.5), so no value can bleed into the command.
    auto waitContinuation = [&] {
        for (;;) {
            ImapResponse r = nextResponse();
            if (r.tag == "+")
                return;
            // Any tagged reply here, even OK, means the command ended before its literal was sent,
            // so the value must not follow.
            if (r.tag == tag)
                throw ImapError{QStringLiteral("the server refused the command: %1").arg(QString::fromUtf8(r.text))};
            if (r.tag == "*" && r.status == "BYE")
                throw ImapError{QStringLiteral("the server closed the session: %1").arg(QString::fromUtf8(r.text))};
        }
    };
    for (const ImapArg& a : args) {
        line += ' ';
        if (!a.isString) {
            line += a.bytes;
        } else if (!ImapNeedsLiteral(a.bytes)) {
            line += ImapQuoted(a.bytes);
        } else {
            if (a.bytes.contains('\0'))
                throw ImapError{QStringLiteral("a value holds a NUL character, which IMAP cannot carry")};
            // The count is in bytes, not characters: a two-byte UTF-8 "é" is announced as {2}.
            line += '{' + QByteArray::number(a.bytes.size()) + "}\r\n";
            m_conn.write(line);
            waitContinuation();
            // The value opens the next piece, so the space before a further argument, or the final
            // CRLF, comes right after its last counted byte.
            line = a.bytes;
        }
    }
    line += "\r\n";
    m_conn.write(line);

    for (;;) {
        ImapResponse r = nextResponse();
        if (r.tag == tag) {
            // acceptNo lets only NO through; BAD throws even then.
            if (r.status == "OK" || (acceptNo && r.status == "NO"))
                return {r.status, r.code, r.text};
            throw ImapError{QStringLiteral("%1 %2").arg(QString::fromLatin1(r.status), QString::fromUtf8(r.text))};
        }
        if (r.tag == "+")
            throw ImapError{QStringLiteral("the server asked for data that was not announced")};
        if (r.tag != "*")
            throw ImapError{
                QStringLiteral("a reply to a command that was not sent (%1)").arg(QString::fromLatin1(r.tag.left(20)))};
        // A server says BYE before its tagged reply to LOGOUT, so there it is passed on like other
        // untagged responses and the loop goes on to the tag.
        if (r.status == "BYE" && !args.empty() && args.front().bytes != "LOGOUT")
            throw ImapError{QStringLiteral("the server closed the session: %1").arg(QString::fromUtf8(r.text))};
        if (onUntagged)
            onUntagged(r);
    }
}
