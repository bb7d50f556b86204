// MIME decoding through GMime and the alert text rules; see MimeText.h.
#include "MimeText.h"

#include "Clock.h"

#include <gmime/gmime.h>

#include <mutex>

namespace {

void initGmime() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

template <typename T> struct GObj {
    T* p = nullptr;
    explicit GObj(T* x) : p(x) {}
    ~GObj() {
        if (p)
            g_object_unref(p);
    }
    GObj(const GObj&) = delete;
    GObj& operator=(const GObj&) = delete;
};

struct Options {
    GMimeParserOptions* p = g_mime_parser_options_new();
    ~Options() { g_mime_parser_options_free(p); }
};

GMimeObject* parsePart(const QByteArray& bytes, GMimeParserOptions* options, bool message) {
    GObj<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size())));
    GObj<GMimeParser> parser(g_mime_parser_new_with_stream(stream.p));
    if (message)
        return reinterpret_cast<GMimeObject*>(g_mime_parser_construct_message(parser.p, options));
    return g_mime_parser_construct_part(parser.p, options);
}

QString fromUtf8(const char* s) {
    return s ? QString::fromUtf8(s) : QString();
}

bool hasEightBit(const QByteArray& b) {
    for (char c : b)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

// The text of a leaf part when it is a text part that is not an attachment; null otherwise.
QString textOf(GMimeObject* obj) {
    if (!GMIME_IS_TEXT_PART(obj) || g_mime_part_is_attachment(GMIME_PART(obj)))
        return QString();
    char* text = g_mime_text_part_get_text(GMIME_TEXT_PART(obj));
    QString s = text ? QString::fromUtf8(text) : QString();
    g_free(text);
    if (s.isNull())
        s = QStringLiteral(""); // an empty text part is still a text part
    return s;
}

void collectTexts(GMimeObject* obj, QStringList& out) {
    if (GMIME_IS_MULTIPART(obj)) {
        GMimeMultipart* mp = GMIME_MULTIPART(obj);
        const int n = g_mime_multipart_get_count(mp);
        for (int i = 0; i < n; ++i)
            collectTexts(g_mime_multipart_get_part(mp, i), out);
        return;
    }
    if (GMIME_IS_MESSAGE_PART(obj))
        return; // an attached letter is an attachment
    const QString t = textOf(obj);
    if (!t.isNull())
        out.append(t);
}

} // namespace

QByteArray headerOfLetter(const QByteArray& letter) {
    // The header ends at the first empty line (CR LF CR LF, or bare LF LF).
    qsizetype i = 0;
    while (i < letter.size()) {
        const qsizetype lf = letter.indexOf('\n', i);
        if (lf < 0)
            return letter;
        const qsizetype lineLen = lf - i - (lf > i && letter[lf - 1] == '\r' ? 1 : 0);
        if (lineLen == 0)
            return letter.left(lf + 1);
        i = lf + 1;
    }
    return letter;
}

namespace {

// The sender's display name, the subject and the date (as local time) of a parsed header.
void readFields(GMimeMessage* m, LetterHeader& z) {
    z.Subject = trimBlanks(fromUtf8(g_mime_message_get_subject(m)));
    if (InternetAddressList* from = g_mime_message_get_from(m)) {
        if (internet_address_list_length(from) > 0) {
            InternetAddress* a = internet_address_list_get_address(from, 0);
            if (INTERNET_ADDRESS_IS_GROUP(a)) {
                InternetAddressList* members = internet_address_group_get_members(INTERNET_ADDRESS_GROUP(a));
                if (members && internet_address_list_length(members) > 0)
                    a = internet_address_list_get_address(members, 0);
            }
            z.Name = trimBlanks(fromUtf8(internet_address_get_name(a)));
        }
    }
    if (GDateTime* date = g_mime_message_get_date(m)) {
        GDateTime* local = g_date_time_to_local(date);
        if (local) {
            const QDateTime dt(
                QDate(g_date_time_get_year(local), g_date_time_get_month(local), g_date_time_get_day_of_month(local)),
                QTime(g_date_time_get_hour(local), g_date_time_get_minute(local), g_date_time_get_second(local)));
            g_date_time_unref(local);
            if (dt.isValid())
                z.DT = DateTimeToDays(dt);
        }
    }
}

} // namespace

LetterHeader parseLetterHeader(const QByteArray& header) {
    initGmime();
    QByteArray block = header;
    if (!block.endsWith("\n\n") && !block.endsWith("\r\n\r\n"))
        block += block.endsWith('\n') ? "\r\n" : "\r\n\r\n";

    Options opts;
    GObj<GMimeObject> msg(parsePart(block, opts.p, true));
    LetterHeader z;
    if (!msg.p)
        return z;

    // Headers in raw 8-bit text are read as UTF-8 when they are valid UTF-8, else in the charset the
    // letter declares for its body, else as windows-1251, the likeliest for our readers.
    if (hasEightBit(header)) {
        QByteArray hint;
        if (GMimeObject* body = g_mime_message_get_mime_part(GMIME_MESSAGE(msg.p)))
            if (GMimeContentType* ct = g_mime_object_get_content_type(body))
                hint = QByteArray(g_mime_content_type_get_parameter(ct, "charset"));
        std::vector<const char*> charsets{"UTF-8"};
        if (!hint.isEmpty())
            charsets.push_back(hint.constData());
        if (hint.isEmpty())
            charsets.push_back("windows-1251");
        charsets.push_back(nullptr);
        Options withHint;
        g_mime_parser_options_set_fallback_charsets(withHint.p, charsets.data());
        GObj<GMimeObject> again(parsePart(block, withHint.p, true));
        if (again.p)
            std::swap(msg.p, again.p);
    }

    readFields(GMIME_MESSAGE(msg.p), z);
    return z;
}

QStringList textPartsOfLetter(const QByteArray& letter) {
    initGmime();
    Options opts;
    GObj<GMimeObject> msg(parsePart(letter, opts.p, true));
    QStringList out;
    if (msg.p) {
        if (GMimeObject* body = g_mime_message_get_mime_part(GMIME_MESSAGE(msg.p)))
            collectTexts(body, out);
    }
    return out;
}

QString textOfPart(const QByteArray& mimeHeader, const QByteArray& body) {
    initGmime();
    QByteArray bytes = mimeHeader;
    if (!bytes.endsWith("\n\n") && !bytes.endsWith("\r\n\r\n"))
        bytes += bytes.isEmpty() ? "\r\n" : (bytes.endsWith('\n') ? "\r\n" : "\r\n\r\n");
    bytes += body;
    Options opts;
    GObj<GMimeObject> part(parsePart(bytes, opts.p, false));
    if (!part.p || GMIME_IS_MULTIPART(part.p) || GMIME_IS_MESSAGE_PART(part.p))
        return QString();
    return textOf(part.p);
}

QString ChistHtml(const QString& text) {
    if (text.isEmpty())
        return QString();
    QString s = text;
    // Blocks go first: the first "<style" through the end of the next "</style>", then the first
    // "<script" through the "</script" of the next "</script>" (its ">" is dropped with the tags),
    // again and again. A block that is never closed runs to the end of the text. A deletion can only
    // make a new opening word where it joined the text, so each search resumes a few characters
    // before the last join instead of at the start: the result is that of searching from the start.
    static const QString kStyle = QStringLiteral("<style"), kStyleEnd = QStringLiteral("</style>");
    static const QString kScript = QStringLiteral("<script"), kScriptEnd = QStringLiteral("</script>");
    qsizetype styleFrom = 0, scriptFrom = 0;
    auto removeBlock = [&](qsizetype i, const QString& endTag) {
        const qsizetype j = s.indexOf(endTag, i);
        const qsizetype n = j < 0 ? s.size() - i : j + 8 - i;
        s.remove(i, n);
        styleFrom = qMin(styleFrom, qMax<qsizetype>(0, i - (kStyle.size() - 1)));
        scriptFrom = qMin(scriptFrom, qMax<qsizetype>(0, i - (kScript.size() - 1)));
    };
    for (;;) {
        const qsizetype st = s.indexOf(kStyle, styleFrom);
        qsizetype sc = s.indexOf(kScript, scriptFrom);
        if (st < 0 && sc < 0)
            break;
        if (st >= 0) {
            styleFrom = st;
            removeBlock(st, kStyleEnd);
            sc = s.indexOf(kScript, scriptFrom);
        } else {
            styleFrom = s.size();
        }
        if (sc >= 0) {
            scriptFrom = sc;
            removeBlock(sc, kScriptEnd);
        } else {
            scriptFrom = s.size();
        }
    }

    QString out;
    out.reserve(s.size());
    bool inTag = false;
    for (const QChar c : std::as_const(s)) {
        if (c == u'>') {
            inTag = false;
        } else if (c == u'<') {
            inTag = true;
        } else if (!inTag && c != QChar(0) && c != u'\r') {
            out.append(c);
        }
    }
    return out;
}

QString alertText(const QStringList& partTexts) {
    // A part's text is its lines each followed by CR LF; a line ends at CR LF, LF or a lone CR.
    QString joined;
    for (const QString& t : partTexts) {
        qsizetype i = 0;
        while (i < t.size()) {
            qsizetype j = i;
            while (j < t.size() && t[j] != u'\r' && t[j] != u'\n')
                ++j;
            joined.append(QStringView(t).mid(i, j - i));
            joined.append(u"\r\n");
            if (j < t.size() && t[j] == u'\r' && j + 1 < t.size() && t[j + 1] == u'\n')
                ++j;
            i = j + 1;
        }
    }
    QString plain = ChistHtml(joined);
    plain.replace(u'\n', u' ');
    plain.replace(u'\r', u' ');
    QString squeezed;
    squeezed.reserve(plain.size());
    for (qsizetype i = 0; i < plain.size(); ++i) {
        squeezed.append(plain[i]);
        if (plain[i] == u' ' && i + 1 < plain.size() && plain[i + 1] == u' ')
            ++i; // a pair of blanks becomes one; the scan goes on after the pair
    }
    if (squeezed.size() > kAlertTextLength) {
        squeezed.truncate(kAlertTextLength);
        // Never end on half of a surrogate pair: the cut would leave a broken character.
        if (squeezed.back().isHighSurrogate())
            squeezed.chop(1);
    }
    return trimBlanks(squeezed);
}
