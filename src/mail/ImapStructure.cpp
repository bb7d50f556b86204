#include "ImapStructure.h"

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

bool walk(const ImapToken& t, const QByteArray& section, QByteArrayList& out, int depth) {
    if (t.kind != ImapToken::List || t.items.empty() || depth > 64)
        return false;
    if (t.items[0].kind == ImapToken::List) {
        // multipart: the parts, then the subtype and the extension data
        int n = 0;
        for (const ImapToken& child : t.items) {
            if (child.kind != ImapToken::List)
                break;
            ++n;
            const QByteArray sub = section.isEmpty() ? QByteArray::number(n) : section + '.' + QByteArray::number(n);
            if (!walk(child, sub, out, depth + 1))
                return false;
        }
        return true;
    }
    // A single part: type, subtype, params, id, description, encoding, size, then for text/* the
    // line count, for message/rfc822 the envelope, body and line count; then md5 and disposition.
    if (t.items.size() < 7 || !isString(t.items[0]) || !isString(t.items[1]))
        return false;
    const QByteArray type = t.items[0].text.toLower();
    const QByteArray here = section.isEmpty() ? QByteArray("1") : section;
    if (type == "text") {
        if (!dispositionIsAttachment(t.items, 9))
            out.append(here);
    }
    return true;
}

} // namespace

bool TekstovyeSekcii(const ImapToken& bodystructure, QByteArrayList& sections) {
    sections.clear();
    return walk(bodystructure, QByteArray(), sections, 0);
}
