// ChistHtml without quadratic time. Done literally, every block deletion shifts the rest of the
// text and every search starts over, so a text of many short blocks costs the square of its length
// (a megabyte of "<style></style>" took 15 s). Here the text is a linked list of its characters,
// and the start positions of the four words ("<style", "</style>", "<script", "</script>") live in
// ordered sets. The first word of a kind is the first element of its set; the end tag of a block is
// the first end word at or after its start. A deletion unlinks a run of characters, drops the words
// that started in it, and looks for words again only in the few characters before it, the only
// place where the join can make a word or break one. So each character is unlinked once and each
// word found a bounded number of times, and the result is exactly that of the literal rule.
#include "ChistHtml.h"

#include "ImapAbort.h"
#include "ImapTransport.h"

#include <array>
#include <limits>
#include <set>
#include <vector>

namespace {

enum Word { Style, StyleEnd, Script, ScriptEnd, WordCount };
const std::array<QStringView, WordCount> kWords{u"<style", u"</style>", u"<script", u"</script>"};
constexpr int kLongestWord = 9;
// Characters deleted from the start of an end tag: "</style>" whole, "</script>" without its ">".
constexpr int kEndTagCut = 8;
// How often the long loops look at the abort.
constexpr int kAbortEveryBlocks = 1024;
constexpr qsizetype kAbortEveryChars = 1 << 16;

void throwIfAborted(const ImapAbort* abort) {
    if (abort && abort->aborted())
        throw ImapError{QStringLiteral("the check was stopped")};
}

// The block phase. Node i + 1 is character i of the text; node 0 is the head and node n + 1 the end.
// Node numbers keep the order of the text, so the order of the sets is the order of the text left.
class BlockRemover {
public:
    BlockRemover(const QString& text, const ImapAbort* abort);
    // Runs the deletions and returns the text left.
    QString run();

private:
    bool wordAt(qint32 node, Word w) const;
    void removeFirstBlock(Word open, Word close);
    void unlink(qint32 from, qint32 to);

    const QString& m_text;
    const ImapAbort* m_abort;
    const qint32 m_end;
    std::vector<qint32> m_next, m_prev;
    std::array<std::set<qint32>, WordCount> m_words;
};

BlockRemover::BlockRemover(const QString& text, const ImapAbort* abort)
    : m_text(text), m_abort(abort), m_end(qint32(text.size()) + 1), m_next(size_t(m_end) + 1),
      m_prev(size_t(m_end) + 1) {
    for (qint32 i = 0; i <= m_end; ++i) {
        m_next[size_t(i)] = i + 1;
        m_prev[size_t(i)] = i - 1;
    }
    for (int w = 0; w < WordCount; ++w)
        for (qsizetype at = text.indexOf(kWords[w]); at >= 0; at = text.indexOf(kWords[w], at + 1))
            m_words[w].insert(qint32(at) + 1);
}

bool BlockRemover::wordAt(qint32 node, Word w) const {
    for (const QChar c : kWords[w]) {
        if (node <= 0 || node >= m_end || m_text[node - 1] != c)
            return false;
        node = m_next[size_t(node)];
    }
    return true;
}

void BlockRemover::removeFirstBlock(Word open, Word close) {
    const qint32 from = *m_words[open].begin();
    qint32 to = m_end;
    const auto endTag = m_words[close].lower_bound(from);
    if (endTag != m_words[close].end()) {
        to = *endTag;
        for (int k = 0; k < kEndTagCut; ++k)
            to = m_next[size_t(to)];
    }
    unlink(from, to);
}

// Deletes the characters from node `from` up to, not including, node `to`.
void BlockRemover::unlink(qint32 from, qint32 to) {
    const qint32 before = m_prev[size_t(from)];
    // Words that start in the last few characters before the run may have reached into it, and
    // new ones may form across the join: both are looked at again once the run is gone.
    std::array<qint32, kLongestWord - 1> near{};
    int nearCount = 0;
    for (qint32 x = before; x > 0 && nearCount < int(near.size()); x = m_prev[size_t(x)])
        near[size_t(nearCount++)] = x;
    for (auto& words : m_words) {
        words.erase(words.lower_bound(from), words.lower_bound(to));
        for (int i = 0; i < nearCount; ++i)
            words.erase(near[size_t(i)]);
    }
    m_next[size_t(before)] = to;
    m_prev[size_t(to)] = before;
    for (int i = 0; i < nearCount; ++i)
        for (int w = 0; w < WordCount; ++w)
            if (wordAt(near[size_t(i)], Word(w)))
                m_words[w].insert(near[size_t(i)]);
}

QString BlockRemover::run() {
    for (int round = 0; !m_words[Style].empty() || !m_words[Script].empty(); ++round) {
        if (round % kAbortEveryBlocks == 0)
            throwIfAborted(m_abort);
        if (!m_words[Style].empty())
            removeFirstBlock(Style, StyleEnd);
        if (!m_words[Script].empty())
            removeFirstBlock(Script, ScriptEnd);
    }
    QString left;
    for (qint32 x = m_next[0]; x != m_end; x = m_next[size_t(x)])
        left.append(m_text[x - 1]);
    return left;
}

} // namespace

QString ChistHtml(const QString& text, const ImapAbort* abort) {
    if (text.isEmpty())
        return QString();
    // Node numbers are 32-bit; the reader's literal cap keeps every text far below that.
    if (text.size() >= std::numeric_limits<qint32>::max() - 2)
        throw ImapError{QStringLiteral("a letter text too long to clean")};
    QString blocksGone;
    const bool hasBlocks = text.contains(kWords[Style]) || text.contains(kWords[Script]);
    if (hasBlocks)
        blocksGone = BlockRemover(text, abort).run();
    const QString& s = hasBlocks ? blocksGone : text;

    QString out;
    out.reserve(s.size());
    bool inTag = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (i % kAbortEveryChars == 0)
            throwIfAborted(abort);
        const QChar c = s[i];
        if (c == u'>')
            inTag = false;
        else if (c == u'<')
            inTag = true;
        else if (!inTag && c != QChar(0) && c != u'\r')
            out.append(c);
    }
    return out;
}
