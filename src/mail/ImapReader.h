// The IMAP response reader: bytes from the server to responses made of tokens. It knows nothing of
// what a response means (that is ImapSession's and the check's business). It is incremental: feed()
// takes whatever arrived, next() hands out each complete response. Literals {n} are taken by their
// count, never by scanning, and every size is capped so that a broken or hostile server cannot make
// us hold more than the limits allow (RFC 3501 section 4.3 for literals, 7 for the response forms).
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// All a server may send in one check. Unseen letters of a real mailbox, fetched header and text
// only, stay far below it; a server that pours out more is broken or hostile.
inline constexpr qint64 kCheckByteBudget = qint64(256) << 20;

struct ImapLimits {
    qsizetype maxLine = 8 * 1024 * 1024;     // text of one line between literals (a SEARCH of many UIDs)
    qsizetype maxLiteral = 64 * 1024 * 1024; // one literal: a letter part
    int maxLiterals = 4096;                  // literals in one response
    qint64 maxResponse = qint64(128) << 20;  // one response, its lines and literals together
    int maxDepth = 64;                       // nesting of parenthesised lists (BODYSTRUCTURE)
    // What the tokens of one response may cost in memory, whatever its bytes: a token takes some 60
    // bytes, so the 2 bytes of "()" would cost 28 times their size. A SEARCH of maxSearchUids UIDs
    // fits; a letter's FETCH response, structure and all, holds a few hundred.
    qsizetype maxTokens = 1100000; // tokens at any depth, lists included
    qsizetype maxLists = 100000;   // parenthesised lists
    // Beyond one response: what ImapSession and the check hold the server to.
    qint64 maxCheckBytes = kCheckByteBudget; // every byte read in one session
    int maxSearchResponses = 1000;           // SEARCH responses to one command (servers send one)
    qsizetype maxSearchUids = 1000000;       // UIDs in them together
};

struct ImapToken {
    enum Kind : quint8 { Atom, String, Nil, List };
    Kind kind = Atom;
    QByteArray text;              // Atom and String (quoted strings unescaped, literals as sent)
    std::vector<ImapToken> items; // List

    bool isAtom(const char* upper) const; // an atom equal to `upper`, ignoring case
};

struct ImapResponse {
    QByteArray tag; // "*" untagged, "+" continuation, else the tag of a command
    // Status responses (OK, NO, BAD, BYE, PREAUTH): the status in capitals, the bracketed response
    // code without its brackets, and the human-readable text. Empty for the others.
    QByteArray status;
    QByteArray code;
    QByteArray text; // also the text of a continuation
    // Other responses: the tokens after the tag ("3", "FETCH", (...)).
    std::vector<ImapToken> tokens;
};

class ImapReader {
public:
    enum class Status { NeedMore, Ready, Error };

    explicit ImapReader(ImapLimits limits = {}) : m_limits(limits) {}

    void feed(const char* data, qsizetype size);
    void feed(const QByteArray& data) { feed(data.constData(), data.size()); }
    // Ready: `out` holds the next response. NeedMore: feed more bytes. Error: the stream is broken
    // for good (error() says why); the reader stays in that state.
    Status next(ImapResponse& out);
    QString error() const { return m_error; }

private:
    Status fail(const QString& message);
    bool takeLiteralBytes();
    Status takeLine(QByteArray& line);
    bool countLiteral(qint64 n);
    bool parse(ImapResponse& out);

    ImapLimits m_limits;
    QByteArray m_buf;
    qsizetype m_pos = 0;                // first byte of m_buf not yet consumed
    qsizetype m_scan = 0;               // where the search for the end of line resumes
    qint64 m_literalLeft = -1;          // bytes of the current literal still to come; -1 outside a literal
    qint64 m_responseBytes = 0;         // bytes of the response being read, literals announced included
    std::vector<QByteArray> m_lines;    // the line pieces of the response being read
    std::vector<QByteArray> m_literals; // m_literals[i] follows m_lines[i]
    QString m_error;
};

// Quotes a value as an IMAP astring argument the server cannot misread: a quoted string with \ and "
// escaped when it is 7-bit text without CR, LF and NUL; otherwise the caller must send a literal
// (NeedsLiteral says so). Never an atom, so nothing the user typed can become a command.
bool ImapNeedsLiteral(const QByteArray& value);
QByteArray ImapQuoted(const QByteArray& value);
