// The texts of the letters a check takes: their structures, the beginnings of their text parts,
// and the parts whole for the letters whose beginnings were not enough, within the bounds of the
// check; see AccountCheck.h.
#include "AccountCheck.h"

#include "FetchMerger.h"
#include "ImapCommands.h"
#include "ImapStructure.h"

namespace {

const ImapToken* item(const FetchItems& f, const QByteArray& name) {
    auto it = f.items.find(name);
    return it == f.items.end() ? nullptr : it->second;
}

QByteArray stringValue(const ImapToken* t) {
    return t && t->kind == ImapToken::String ? t->text : QByteArray();
}

} // namespace

void AccountCheck::fetchStructures() {
    if (!m_otobrTextEm)
        return;
    std::vector<quint32> uids;
    for (const Letter& l : m_taken)
        if (!l.reportedBefore)
            uids.push_back(l.uid);
    if (uids.empty())
        return;
    FetchMerger merger([&](quint32 uid, const FetchItems& f) {
        const ImapToken* bs = item(f, "BODYSTRUCTURE");
        if (!bs || !m_byUid.count(uid))
            return; // a response with other items of the letter changes nothing
        Letter* l = m_byUid[uid];
        if (l->reportedBefore)
            return;
        l->structureKnown = textSections(*bs, l->sections, &l->structureHeaders, &l->structureSizes);
    });
    m_imap.command(structureFetch(uids), [&](ImapResponse& r) { merger.add(r); });
}

void AccountCheck::fetchTexts() {
    if (!m_otobrTextEm || m_taken.empty())
        return;
    // Letters with the same text sections share one fetch.
    std::map<QByteArrayList, std::vector<quint32>> groups;
    for (Letter& l : m_taken) {
        throwIfAborted();
        if (!l.structureKnown)
            throw ImapError{QStringLiteral("the server did not describe the structure of letter %1").arg(l.uid)};
        if (l.sections.isEmpty()) {
            l.body = letterExcerpt({});
            l.textsDone = true;
        } else {
            groups[l.sections].push_back(l.uid);
        }
    }
    for (const auto& [sections, uids] : groups)
        fetchTextGroup(sections, uids, false);
    groups.clear();
    for (quint32 uid : lettersToFetchWhole())
        groups[m_byUid[uid]->sections].push_back(uid);
    for (const auto& [sections, uids] : groups)
        fetchTextGroup(sections, uids, true);
    for (const Letter& l : m_taken)
        if (!l.textsDone)
            throw ImapError{QStringLiteral("the server did not deliver the text of letter %1").arg(l.uid)};
}

// The letters whose text parts are fetched again whole, in the order taken, as long as each stays
// within the bound per letter and all of them within the bound per check, by the sizes their
// structures state. A text is an extra: the others are shown without it, and a sender of huge
// letters cannot make every check fail on its byte budget and so hold back every later letter.
std::vector<quint32> AccountCheck::lettersToFetchWhole() {
    std::vector<quint32> uids;
    qint64 planned = 0;
    for (Letter& l : m_taken) {
        if (!l.needsWhole || l.textsDone)
            continue;
        qint64 size = 0;
        for (qsizetype i = 0; i < l.sections.size(); ++i) {
            const qint64 s = l.structureSizes.value(i, -1);
            const bool within = s >= 0 && s <= m_wholeTextBytesPerLetter && size + s <= m_wholeTextBytesPerLetter;
            size = within ? size + s : m_wholeTextBytesPerLetter + 1;
        }
        if (size <= m_wholeTextBytesPerLetter && planned + size <= m_wholeTextBytesPerCheck) {
            planned += size;
            uids.push_back(l.uid);
        } else {
            l.body.clear();
            l.mimes.clear();
            l.textsDone = true;
        }
    }
    return uids;
}

// One fetch of the text sections of the letters that share them: their MIME headers and the
// beginnings of their bodies, or (`whole`) the bodies whole. Each letter's text is made as soon as
// all of its items have come, which may be spread over several responses.
void AccountCheck::fetchTextGroup(const QByteArrayList& sections, const std::vector<quint32>& uids, bool whole) {
    const QByteArray command = whole ? wholeTextFetch(uids, sections) : textFetch(uids, sections, m_textPrefixBytes);
    m_imap.command(command, [&](ImapResponse& r) {
        throwIfAborted();
        FetchItems f;
        if (!fetchItems(r, f) || !m_byUid.count(f.uid))
            return;
        Letter* l = m_byUid[f.uid];
        if (l->sections != sections || l->textsDone || l->needsWhole != whole)
            return;
        for (const QByteArray& s : sections) {
            if (!whole)
                if (const ImapToken* mime = item(f, "BODY[" + s + ".MIME]"))
                    l->mimes[s] = stringValue(mime);
            // The answer names a partial body by its origin (RFC 3501 section 7.4.2); a server that
            // sends the whole section instead names it plainly.
            if (const ImapToken* body = item(f, "BODY[" + s + "]")) {
                l->bodies[s] = stringValue(body);
                l->cut.erase(s);
            } else if (const ImapToken* part = whole ? nullptr : item(f, "BODY[" + s + "]<0>")) {
                l->bodies[s] = stringValue(part);
                if (l->bodies[s].size() >= m_textPrefixBytes)
                    l->cut.insert(s);
                else
                    l->cut.erase(s);
            }
        }
        // MIME headers are not asked again with the whole bodies: what did not come will not.
        makeText(*l, whole);
    });
    for (quint32 uid : uids)
        makeText(*m_byUid[uid], true); // MIME headers the server never sent
}

// Makes the letter's excerpt once a body has come for every section, and lets the bytes go. A
// MIME header that came as NIL or empty, or is still missing when `final`, is taken from the
// structure, and one that lacks the type, charset or transfer encoding takes them from there, so
// the text is the same whatever a server answers for the MIME header of a part. Sections up to
// the first cut one make the text when that is certain to be the text of the whole letter;
// otherwise the letter waits for its sections whole.
void AccountCheck::makeText(Letter& l, bool final) const {
    if (l.textsDone)
        return;
    for (const QByteArray& s : l.sections)
        if (!l.bodies.count(s) || (!final && !l.mimes.count(s)))
            return;
    QStringList texts;
    bool cut = false;
    for (qsizetype i = 0; i < l.sections.size() && !cut; ++i) {
        throwIfAborted();
        const QByteArray& s = l.sections[i];
        const auto mime = l.mimes.find(s);
        const QByteArray header =
            completedMimeHeader(mime != l.mimes.end() ? mime->second : QByteArray(), l.structureHeaders.value(i));
        cut = l.cut.count(s) > 0;
        const QString t = cut ? textOfPartBeginning(header, l.bodies[s]) : textOfPart(header, l.bodies[s]);
        if (t.isNull())
            cut = false; // no text part whatever its length: the sections after it still count
        else
            texts.append(t);
    }
    l.bodies.clear();
    l.cut.clear();
    if (cut) {
        const std::optional<QString> text = letterExcerptOfBeginning(texts, m_abort);
        if (!text) {
            l.needsWhole = true;
            return;
        }
        l.body = *text;
    } else {
        l.body = letterExcerpt(texts, m_abort);
    }
    l.mimes.clear();
    l.textsDone = true;
}
