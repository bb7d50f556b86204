// MIME decoding through GMime and the excerpt rules; see MimeText.h.
#include "MimeText.h"

#include "Clock.h"
#include "ImapAbort.h"
#include "ImapTransport.h"
#include "TextAlternatives.h"

#include <gmime/gmime.h>

#include <mutex>
#include <vector>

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

// The texts of the text parts under `obj`, with the subtype of each, in the order of the parts.
struct Texts {
    QStringList texts;
    QByteArrayList subtypes;
};

void collectTexts(GMimeObject* obj, Texts& out);

// Of an alternative only the chosen part counts (TextAlternatives.h); of every other multipart all.
void collectMultipart(GMimeMultipart* mp, bool alternative, Texts& out) {
    const int n = g_mime_multipart_get_count(mp);
    std::vector<Texts> parts(size_t(qMax(n, 0)));
    for (int i = 0; i < n; ++i)
        collectTexts(g_mime_multipart_get_part(mp, i), alternative ? parts[size_t(i)] : out);
    if (!alternative)
        return;
    std::vector<AlternativeKind> kinds;
    for (const Texts& p : parts)
        kinds.push_back(alternativeKind(p.subtypes));
    if (const int chosen = chosenAlternative(kinds); chosen >= 0) {
        out.texts += parts[size_t(chosen)].texts;
        out.subtypes += parts[size_t(chosen)].subtypes;
    }
}

void collectTexts(GMimeObject* obj, Texts& out) {
    if (GMIME_IS_MULTIPART(obj)) {
        GMimeContentType* ct = g_mime_object_get_content_type(obj);
        collectMultipart(GMIME_MULTIPART(obj), ct && g_mime_content_type_is_type(ct, "multipart", "alternative"), out);
        return;
    }
    if (GMIME_IS_MESSAGE_PART(obj))
        return; // an attached letter is an attachment
    const QString t = textOf(obj);
    if (t.isNull())
        return;
    GMimeContentType* ct = g_mime_object_get_content_type(obj);
    const char* subtype = ct ? g_mime_content_type_get_media_subtype(ct) : nullptr;
    out.texts.append(t);
    out.subtypes.append(QByteArray(subtype ? subtype : "plain").toLower());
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
    Texts out;
    if (msg.p) {
        if (GMimeObject* body = g_mime_message_get_mime_part(GMIME_MESSAGE(msg.p)))
            collectTexts(body, out);
    }
    return out.texts;
}

namespace {

// The lines of a header block with each folded field unfolded onto one line (RFC 5322 section
// 2.2.3); the empty line that ends the block is not among them.
QByteArrayList unfoldedFields(const QByteArray& block) {
    QByteArrayList fields;
    for (QByteArray line : block.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        if ((line[0] == ' ' || line[0] == '\t') && !fields.isEmpty())
            fields.last() += line;
        else
            fields.append(line);
    }
    return fields;
}

bool isField(const QByteArray& field, const QByteArray& name) {
    const qsizetype colon = field.indexOf(':');
    return colon > 0 && field.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0;
}

// The value of the field `name` (any case), if the block has one.
std::optional<QByteArray> fieldValue(const QByteArrayList& fields, const QByteArray& name) {
    for (const QByteArray& f : fields)
        if (isField(f, name))
            return f.mid(f.indexOf(':') + 1).trimmed();
    return std::nullopt;
}

// The charset a Content-Type value names, empty when it names none.
QByteArray charsetOf(const QByteArray& contentType) {
    Options opts;
    GMimeContentType* ct = g_mime_content_type_parse(opts.p, contentType.constData());
    if (!ct)
        return {};
    const QByteArray charset(g_mime_content_type_get_parameter(ct, "charset"));
    g_object_unref(ct);
    return charset;
}

} // namespace

QByteArray completedMimeHeader(const QByteArray& header, const QByteArray& structureHeader) {
    initGmime();
    QByteArrayList fields = unfoldedFields(header);
    const QByteArrayList described = unfoldedFields(structureHeader);
    std::optional<QByteArray> describedType = fieldValue(described, "Content-Type");
    QByteArray charset = describedType ? charsetOf(*describedType) : QByteArray();
    // us-ascii is what a server reports for a part that names no charset: it adds nothing, and would
    // blank out raw 8-bit text, which is read as UTF-8 when no charset is named.
    if (charset.compare("us-ascii", Qt::CaseInsensitive) == 0) {
        describedType = describedType->left(describedType->indexOf(';')).trimmed();
        charset.clear();
    }
    QByteArray added;
    const std::optional<QByteArray> type = fieldValue(fields, "Content-Type");
    if (!type && describedType) {
        added += "Content-Type: " + *describedType + "\r\n";
    } else if (type && charsetOf(*type).isEmpty() && !charset.isEmpty()) {
        added += "Content-Type: " + *type + "; charset=" + charset + "\r\n";
        fields.removeIf([](const QByteArray& f) { return isField(f, "Content-Type"); });
    }
    const std::optional<QByteArray> encoding = fieldValue(described, "Content-Transfer-Encoding");
    if (!fieldValue(fields, "Content-Transfer-Encoding") && encoding)
        added += "Content-Transfer-Encoding: " + *encoding + "\r\n";
    if (added.isEmpty())
        return header;
    return added + fields.join("\r\n") + (fields.isEmpty() ? "\r\n" : "\r\n\r\n");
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

namespace {

// Characters dropped from the end of a part's text decoded from a cut body: what a character or an
// encoded group cut in two decodes to (a replacement character or a stray byte or two).
constexpr int kCutTailChars = 8;

// A part's text is its lines each followed by CR LF; a line ends at CR LF, LF or a lone CR.
QString joinedLines(const QStringList& partTexts, const ImapAbort* abort) {
    QString joined;
    for (const QString& t : partTexts) {
        if (abort && abort->aborted())
            throw ImapError{QStringLiteral("the check was stopped")};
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
    return joined;
}

// Line ends to blanks, then each pair of blanks to one, left to right.
QString squeezedBlanks(QString plain) {
    plain.replace(u'\n', u' ');
    plain.replace(u'\r', u' ');
    QString squeezed;
    squeezed.reserve(plain.size());
    for (qsizetype i = 0; i < plain.size(); ++i) {
        squeezed.append(plain[i]);
        if (plain[i] == u' ' && i + 1 < plain.size() && plain[i + 1] == u' ')
            ++i; // a pair of blanks becomes one; the scan goes on after the pair
    }
    return squeezed;
}

QString cutAndTrimmed(QString squeezed) {
    if (squeezed.size() > kExcerptLength) {
        squeezed.truncate(kExcerptLength);
        // Never end on half of a surrogate pair: the cut would leave a broken character.
        if (squeezed.back().isHighSurrogate())
            squeezed.chop(1);
    }
    return trimBlanks(squeezed);
}

} // namespace

QString letterExcerpt(const QStringList& partTexts, const ImapAbort* abort) {
    return cutAndTrimmed(squeezedBlanks(ChistHtml(joinedLines(partTexts, abort), abort)));
}

QString textOfPartBeginning(const QByteArray& mimeHeader, const QByteArray& bodyBeginning) {
    // Whole lines only: a quoted-printable escape or a soft line break is never cut in two there,
    // and in every charset a mail may use unencoded a line end is a character boundary.
    const qsizetype lf = bodyBeginning.lastIndexOf('\n');
    QString text = textOfPart(mimeHeader, lf >= 0 ? bodyBeginning.left(lf + 1) : bodyBeginning);
    if (text.isNull())
        return text;
    // Base64 groups and characters may still be cut where the decoded bytes end.
    text.chop(kCutTailChars);
    if (text.isNull())
        text = QStringLiteral("");
    return text;
}

std::optional<QString> letterExcerptOfBeginning(const QStringList& partTexts, const ImapAbort* abort) {
    // The cleaning of the beginning of a text is the beginning of the cleaning of the whole text but
    // for its last character, and the line end added after a cut line is one character more: with
    // those two gone, whatever is left is the beginning of what the whole letter gives, and blank
    // squeezing keeps that so. Enough of it for the cut makes the excerpt certain.
    QString plain = ChistHtml(joinedLines(partTexts, abort), abort);
    plain.chop(2);
    const QString squeezed = squeezedBlanks(plain);
    if (squeezed.size() < kExcerptLength)
        return std::nullopt;
    return cutAndTrimmed(squeezed);
}
