// The response reader: lines and literals gathered by count, then parsed into tokens; see ImapReader.h.
#include "ImapReader.h"

#include <cstring>

bool ImapToken::isAtom(const char* upper) const {
    if (kind != Atom)
        return false;
    const qsizetype n = qsizetype(std::strlen(upper));
    if (text.size() != n)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
        if (c != upper[i])
            return false;
    }
    return true;
}

void ImapReader::feed(const char* data, qsizetype size) {
    if (!m_error.isEmpty() || size <= 0)
        return;
    // Drop what was consumed before growing, so the buffer holds at most one line or literal chunk.
    if (m_pos > 0 && (m_pos > 65536 || m_pos == m_buf.size())) {
        m_buf.remove(0, m_pos);
        m_scan -= m_pos;
        m_pos = 0;
    }
    m_buf.append(data, size);
}

ImapReader::Status ImapReader::fail(const QString& message) {
    m_error = message;
    m_buf.clear();
    m_pos = m_scan = 0;
    m_lines.clear();
    m_literals.clear();
    m_responseBytes = 0;
    return Status::Error;
}

// The count at the end of a line that announces a literal: "{123}" or the non-synchronising
// "{123+}". Returns -1 when the line does not end in one.
static qint64 literalCount(const QByteArray& line) {
    if (!line.endsWith('}'))
        return -1;
    qsizetype open = line.lastIndexOf('{');
    if (open < 0)
        return -1;
    qsizetype end = line.size() - 1;
    if (end > open + 1 && line[end - 1] == '+')
        --end;
    if (end == open + 1 || end - open - 1 > 18)
        return -1;
    qint64 n = 0;
    for (qsizetype i = open + 1; i < end; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return -1;
        n = n * 10 + (line[i] - '0');
    }
    return n;
}

// Moves the bytes of the current literal that have come; true once the literal is whole.
bool ImapReader::takeLiteralBytes() {
    const qsizetype avail = m_buf.size() - m_pos;
    const qsizetype take = qsizetype(qMin<qint64>(avail, m_literalLeft));
    m_literals.back().append(m_buf.constData() + m_pos, take);
    m_pos += take;
    m_scan = m_pos;
    m_literalLeft -= take;
    if (m_literalLeft > 0)
        return false;
    m_literalLeft = -1;
    return true;
}

// The next whole line without its CR LF: Ready with the line, NeedMore, or Error past the line cap.
ImapReader::Status ImapReader::takeLine(QByteArray& line) {
    const qsizetype lf = m_buf.indexOf('\n', m_scan);
    if (lf < 0) {
        m_scan = m_buf.size();
        if (m_buf.size() - m_pos > m_limits.maxLine)
            return fail(QStringLiteral("the server sent a line longer than %1 bytes").arg(m_limits.maxLine));
        return Status::NeedMore;
    }
    qsizetype end = lf;
    if (end > m_pos && m_buf[end - 1] == '\r')
        --end;
    if (end - m_pos > m_limits.maxLine)
        return fail(QStringLiteral("the server sent a line longer than %1 bytes").arg(m_limits.maxLine));
    line = m_buf.mid(m_pos, end - m_pos);
    m_responseBytes += lf + 1 - m_pos;
    m_pos = m_scan = lf + 1;
    return Status::Ready;
}

// Counts a literal of `n` bytes announced at the end of a line (-1: none) against the caps.
bool ImapReader::countLiteral(qint64 n) {
    if (n > m_limits.maxLiteral) {
        fail(QStringLiteral("the server announced a literal of %1 bytes, more than the limit of %2")
                 .arg(n)
                 .arg(m_limits.maxLiteral));
        return false;
    }
    if (n >= 0 && int(m_literals.size()) >= m_limits.maxLiterals) {
        fail(QStringLiteral("the server sent more than %1 literals in one response").arg(m_limits.maxLiterals));
        return false;
    }
    // A literal counts when announced, so one that would not fit is refused before it is read.
    m_responseBytes += qMax<qint64>(n, 0);
    if (m_responseBytes > m_limits.maxResponse) {
        fail(QStringLiteral("the server sent more than %1 bytes in one response").arg(m_limits.maxResponse));
        return false;
    }
    return true;
}

ImapReader::Status ImapReader::next(ImapResponse& out) {
    if (!m_error.isEmpty())
        return Status::Error;
    for (;;) {
        if (m_literalLeft >= 0) {
            if (!takeLiteralBytes())
                return Status::NeedMore;
            continue;
        }
        QByteArray line;
        const Status got = takeLine(line);
        if (got != Status::Ready)
            return got;
        const qint64 n = literalCount(line);
        if (!countLiteral(n))
            return Status::Error;
        if (n >= 0) {
            line.truncate(line.lastIndexOf('{'));
            m_lines.push_back(std::move(line));
            m_literals.emplace_back();
            m_literals.back().reserve(qsizetype(qMin<qint64>(n, 1 << 20)));
            m_literalLeft = n;
            continue;
        }
        m_lines.push_back(std::move(line));
        out = ImapResponse();
        const bool ok = parse(out);
        m_lines.clear();
        m_literals.clear();
        m_responseBytes = 0;
        if (!ok)
            return Status::Error;
        return Status::Ready;
    }
}

namespace {

// Walks the pieces of one response: line text, then the literal that follows it, then the next line.
class Cursor {
public:
    Cursor(const std::vector<QByteArray>& lines, const std::vector<QByteArray>& literals)
        : m_lines(&lines), m_literals(&literals) {}

    bool atLineEnd() const { return m_pos >= line().size(); }
    bool hasLiteral() const { return m_line < m_literals->size(); }
    char peek() const { return line()[m_pos]; }
    char take() { return line()[m_pos++]; }
    void skipSpaces() {
        while (!atLineEnd() && peek() == ' ')
            ++m_pos;
    }
    const QByteArray& takeLiteral() {
        const QByteArray& lit = (*m_literals)[m_line];
        ++m_line;
        m_pos = 0;
        return lit;
    }
    QByteArray rest() {
        QByteArray r = line().mid(m_pos);
        m_pos = line().size();
        return r;
    }

private:
    const QByteArray& line() const { return (*m_lines)[m_line]; }

    const std::vector<QByteArray>* m_lines;
    const std::vector<QByteArray>* m_literals;
    size_t m_line = 0;
    qsizetype m_pos = 0;
};

// Reads the tokens of a response in two passes over the same text. The first builds nothing: it
// counts the tokens and lists against the limits and notes how many items each list holds, so a
// response that would cost too much is refused before any of it is built, and the second pass gives
// every list exactly the room it needs.
class Tokenizer {
public:
    Tokenizer(const Cursor& start, const ImapLimits& limits) : m_start(start), m_c(start), m_limits(limits) {}

    bool read(std::vector<ImapToken>& out) {
        std::vector<ImapToken> none;
        if (!tokens(none, 0))
            return false;
        m_build = true;
        m_c = m_start;
        return tokens(out, 0);
    }
    QString error() const { return m_error; }

private:
    bool fail(const QString& e) {
        m_error = e;
        return false;
    }

    // Counts one more token in the list whose length is lengths[list]; false past the limits.
    bool count(size_t list, bool isList) {
        if (m_build)
            return true;
        if (++m_tokens > m_limits.maxTokens)
            return fail(QStringLiteral("the server sent more than %1 values in one response").arg(m_limits.maxTokens));
        if (isList && ++m_lists > m_limits.maxLists)
            return fail(QStringLiteral("the server sent more than %1 parenthesised lists in one response")
                            .arg(m_limits.maxLists));
        ++m_lengths[list];
        return true;
    }

    // Reads tokens up to the end of the response (depth 0) or the closing parenthesis of a list.
    bool tokens(std::vector<ImapToken>& out, int depth) {
        size_t mine = 0;
        if (m_build) {
            out.reserve(size_t(m_lengths[m_nextLength++]));
        } else {
            mine = m_lengths.size();
            m_lengths.push_back(0);
        }
        for (;;) {
            m_c.skipSpaces();
            if (m_c.atLineEnd()) {
                if (!m_c.hasLiteral())
                    return depth == 0 || fail(QStringLiteral("a parenthesised list is not closed"));
                if (!count(mine, false))
                    return false;
                const QByteArray& literal = m_c.takeLiteral();
                if (m_build)
                    out.push_back(ImapToken{ImapToken::String, literal, {}});
                continue;
            }
            const char ch = m_c.peek();
            if (ch == ')') {
                if (depth == 0)
                    return fail(QStringLiteral("a closing parenthesis without an opening one"));
                m_c.take();
                return true;
            }
            if (!count(mine, ch == '('))
                return false;
            ImapToken t;
            if (!token(ch, t, depth))
                return false;
            if (m_build)
                out.push_back(std::move(t));
        }
    }

    // One token on the line that starts with `ch`: a list, a quoted string or an atom.
    bool token(char ch, ImapToken& t, int depth) {
        if (ch == '(') {
            if (depth + 1 > m_limits.maxDepth)
                return fail(QStringLiteral("lists nested deeper than %1").arg(m_limits.maxDepth));
            m_c.take();
            t.kind = ImapToken::List;
            return tokens(t.items, depth + 1);
        }
        if (ch == '"') {
            t.kind = ImapToken::String;
            return quoted(t.text);
        }
        return atom(t);
    }

    bool quoted(QByteArray& text) {
        m_c.take();
        for (;;) {
            if (m_c.atLineEnd())
                return fail(QStringLiteral("a quoted string is not closed"));
            char q = m_c.take();
            if (q == '"')
                return true;
            if (q == '\\') {
                if (m_c.atLineEnd())
                    return fail(QStringLiteral("a quoted string is not closed"));
                q = m_c.take();
            }
            if (m_build)
                text.append(q);
        }
    }

    // An atom; a bracketed section ("BODY[HEADER.FIELDS (DATE FROM)]") belongs to it whole, spaces
    // and parentheses included, as does a partial range "<0>".
    bool atom(ImapToken& t) {
        int bracket = 0;
        while (!m_c.atLineEnd()) {
            const char a = m_c.peek();
            if (bracket == 0 && (a == ' ' || a == '(' || a == ')' || a == '"'))
                break;
            if (a == '[')
                ++bracket;
            else if (a == ']' && bracket > 0)
                --bracket;
            m_c.take();
            if (m_build)
                t.text.append(a);
        }
        if (bracket > 0)
            return fail(QStringLiteral("a bracketed section is not closed"));
        if (t.isAtom("NIL"))
            t.kind = ImapToken::Nil;
        return true;
    }

    const Cursor m_start;
    Cursor m_c;
    const ImapLimits& m_limits;
    bool m_build = false;
    qsizetype m_tokens = 0;
    qsizetype m_lists = 0;
    std::vector<qsizetype> m_lengths; // items of the response, then of each list in the order they open
    size_t m_nextLength = 0;
    QString m_error;
};

bool isStatus(const QByteArray& upper) {
    return upper == "OK" || upper == "NO" || upper == "BAD" || upper == "BYE" || upper == "PREAUTH";
}

} // namespace

bool ImapReader::parse(ImapResponse& out) {
    Cursor c(m_lines, m_literals);
    while (!c.atLineEnd() && c.peek() != ' ')
        out.tag.append(c.take());
    if (out.tag.isEmpty()) {
        fail(QStringLiteral("a response without a tag"));
        return false;
    }
    if (out.tag == "+") {
        c.skipSpaces();
        out.text = c.rest();
        return true;
    }
    // Peek at the first word to tell a status response, whose text is free prose, from data.
    c.skipSpaces();
    QByteArray word;
    {
        Cursor probe = c;
        while (!probe.atLineEnd() && probe.peek() != ' ')
            word.append(probe.take());
    }
    const QByteArray upper = word.toUpper();
    if (isStatus(upper)) {
        for (qsizetype i = 0; i < word.size(); ++i)
            c.take();
        out.status = upper;
        c.skipSpaces();
        QByteArray text = c.rest();
        if (text.startsWith('[')) {
            const qsizetype close = text.indexOf(']');
            if (close < 0) {
                fail(QStringLiteral("a response code is not closed"));
                return false;
            }
            out.code = text.mid(1, close - 1);
            text = text.mid(close + 1).trimmed();
        }
        out.text = text;
        return true;
    }
    if (out.tag != "*") {
        fail(QStringLiteral("a tagged response that is not a status: %1").arg(QString::fromLatin1(out.tag.left(40))));
        return false;
    }
    Tokenizer t(c, m_limits);
    if (!t.read(out.tokens)) {
        fail(t.error());
        return false;
    }
    return true;
}

bool ImapNeedsLiteral(const QByteArray& value) {
    for (char ch : value) {
        const auto u = static_cast<unsigned char>(ch);
        if (u < 0x20 || u >= 0x7f)
            return true;
    }
    return false;
}

QByteArray ImapQuoted(const QByteArray& value) {
    QByteArray q;
    q.reserve(value.size() + 2);
    q.append('"');
    for (char ch : value) {
        if (ch == '"' || ch == '\\')
            q.append('\\');
        q.append(ch);
    }
    q.append('"');
    return q;
}
