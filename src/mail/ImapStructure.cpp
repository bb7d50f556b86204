// Reading a BODYSTRUCTURE for the text sections of a letter and the MIME header of each; see
// ImapStructure.h.
#include "ImapStructure.h"

#include "TextAlternatives.h"

namespace {

bool isString(const ImapToken& t) {
    return t.kind == ImapToken::String || t.kind == ImapToken::Atom;
}

// body-ext-1part: md5, disposition, language, location. The disposition is ("attachment" (params))
// or NIL; it sits after the md5, whose place depends on the type's own fields.
bool dispositionIsAttachment(const std::vector<ImapToken>& items, size_t dispositionIndex) {
    if (items.size() <= dispositionIndex)
        return false;
    const ImapToken& d = items[dispositionIndex];
    if (d.kind != ImapToken::List || d.items.empty() || !isString(d.items[0]))
        return false;
    return d.items[0].text.compare("attachment", Qt::CaseInsensitive) == 0;
}

// RFC 2045 section 5.1: a token. Anything else from the server (blanks, line ends, quotes) is
// left out of the header we make, so a value can never add a line of its own.
bool isMimeToken(const QByteArray& s) {
    if (s.isEmpty() || s.size() > 64)
        return false;
    for (char c : s)
        if (c <= ' ' || c >= 127 || QByteArray("()<>@,;:\\\"/[]?=").contains(c))
            return false;
    return true;
}

// The value of a body parameter (a list of name value pairs, or NIL), names in any case.
QByteArray parameter(const ImapToken& params, const char* name) {
    if (params.kind != ImapToken::List)
        return {};
    for (size_t i = 0; i + 1 < params.items.size(); i += 2)
        if (isString(params.items[i]) && params.items[i].text.compare(name, Qt::CaseInsensitive) == 0)
            return isString(params.items[i + 1]) ? params.items[i + 1].text : QByteArray();
    return {};
}

// The MIME header of a text part as its structure describes it: type, charset, transfer encoding.
QByteArray mimeHeaderOf(const std::vector<ImapToken>& part) {
    QByteArray subtype = part[1].text.toLower();
    if (!isMimeToken(subtype))
        subtype = "plain";
    QByteArray header = "Content-Type: text/" + subtype;
    const QByteArray charset = parameter(part[2], "charset");
    if (isMimeToken(charset))
        header += "; charset=" + charset;
    header += "\r\n";
    if (isString(part[5]) && isMimeToken(part[5].text))
        header += "Content-Transfer-Encoding: " + part[5].text + "\r\n";
    return header;
}

// body-fld-octets: the size of the part's body as the server stores it; -1 when it is not a number.
qint64 octets(const ImapToken& t) {
    bool ok = false;
    const qint64 n = t.kind == ImapToken::Atom ? t.text.toLongLong(&ok) : -1;
    return ok && n >= 0 ? n : -1;
}

// The text sections found so far, with the MIME header, the size and the subtype of each.
struct Texts {
    QByteArrayList sections;
    QByteArrayList headers;
    QList<qint64> sizes;
    QByteArrayList subtypes;

    void append(const Texts& more) {
        sections += more.sections;
        headers += more.headers;
        sizes += more.sizes;
        subtypes += more.subtypes;
    }
};

bool walk(const ImapToken& t, const QByteArray& section, Texts& out, int depth);

// A multipart: the parts, then the subtype and the extension data. Of an alternative only the
// chosen part counts; of every other multipart all of them, in order.
bool walkMultipart(const ImapToken& t, const QByteArray& section, Texts& out, int depth) {
    std::vector<Texts> parts;
    for (const ImapToken& child : t.items) {
        if (child.kind != ImapToken::List)
            break;
        const QByteArray n = QByteArray::number(qsizetype(parts.size()) + 1);
        parts.emplace_back();
        if (!walk(child, section.isEmpty() ? n : section + '.' + n, parts.back(), depth + 1))
            return false;
    }
    const size_t subtype = parts.size();
    const bool alternative = subtype < t.items.size() && isString(t.items[subtype]) &&
                             t.items[subtype].text.compare("alternative", Qt::CaseInsensitive) == 0;
    if (!alternative) {
        for (const Texts& p : parts)
            out.append(p);
        return true;
    }
    std::vector<AlternativeKind> kinds;
    for (const Texts& p : parts)
        kinds.push_back(alternativeKind(p.subtypes));
    if (const int chosen = chosenAlternative(kinds); chosen >= 0)
        out.append(parts[size_t(chosen)]);
    return true;
}

bool walk(const ImapToken& t, const QByteArray& section, Texts& out, int depth) {
    if (t.kind != ImapToken::List || t.items.empty() || depth > 64)
        return false;
    if (t.items[0].kind == ImapToken::List)
        return walkMultipart(t, section, out, depth);
    // A single part: type, subtype, params, id, description, encoding, size, then for text/* the
    // line count, for message/rfc822 the envelope, body and line count; then md5 and disposition.
    if (t.items.size() < 7 || !isString(t.items[0]) || !isString(t.items[1]))
        return false;
    const QByteArray type = t.items[0].text.toLower();
    if (type == "text" && !dispositionIsAttachment(t.items, 9)) {
        out.sections.append(section.isEmpty() ? QByteArray("1") : section);
        out.headers.append(mimeHeaderOf(t.items));
        out.sizes.append(octets(t.items[6]));
        out.subtypes.append(t.items[1].text.toLower());
    }
    return true;
}

} // namespace

bool textSections(const ImapToken& bodystructure, QByteArrayList& sections, QByteArrayList* mimeHeaders,
                  QList<qint64>* sizes) {
    Texts texts;
    const bool ok = walk(bodystructure, QByteArray(), texts, 0);
    sections = ok ? texts.sections : QByteArrayList();
    if (mimeHeaders)
        *mimeHeaders = ok ? texts.headers : QByteArrayList();
    if (sizes)
        *sizes = ok ? texts.sizes : QList<qint64>();
    return ok;
}
