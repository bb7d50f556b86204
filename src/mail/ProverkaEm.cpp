#include "ProverkaEm.h"

#include "ImapStructure.h"
#include "MimeText.h"

#include <algorithm>
#include <map>
#include <set>

bool PodschetPisem::dobavit(double dt) {
    ++m_kol;
    if (!(dt > m_mark))
        return false;
    m_mark = dt;
    const double now = NowDays(m_clock);
    if (m_mark > now)
        m_mark = now;
    return true;
}

AListPism SdelatPismo(const AListEm& em, const LetterHeader& z, const QString& body) {
    AListPism p;
    p.DT = z.DT;
    p.Domain = em.Domain;
    p.UrlVhod = em.UrlVhod;
    p.Login = em.Login;
    p.Name = z.Name;
    p.Subject = z.Subject;
    p.Body = body;
    return p;
}

QByteArray UidSet(std::vector<quint32> uids) {
    std::sort(uids.begin(), uids.end());
    uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
    QByteArray out;
    for (size_t i = 0; i < uids.size();) {
        size_t j = i;
        while (j + 1 < uids.size() && uids[j + 1] == uids[j] + 1)
            ++j;
        if (!out.isEmpty())
            out += ',';
        out += QByteArray::number(uids[i]);
        if (j > i)
            out += ':' + QByteArray::number(uids[j]);
        i = j + 1;
    }
    return out;
}

namespace {

// The data items of a FETCH response: "* n FETCH (UID 7 BODY[...] {..} ...)".
struct FetchItems {
    quint32 uid = 0;
    std::map<QByteArray, const ImapToken*> items; // item names in capitals
};

bool fetchItems(const ImapResponse& r, FetchItems& f) {
    if (r.tokens.size() < 3 || !r.tokens[1].isAtom("FETCH") || r.tokens[2].kind != ImapToken::List)
        return false;
    const auto& list = r.tokens[2].items;
    for (size_t i = 0; i + 1 < list.size(); i += 2) {
        if (list[i].kind != ImapToken::Atom)
            return false;
        f.items[list[i].text.toUpper()] = &list[i + 1];
    }
    auto it = f.items.find("UID");
    if (it == f.items.end())
        return false;
    bool ok = false;
    f.uid = it->second->text.toUInt(&ok);
    return ok && f.uid > 0;
}

const ImapToken* item(const FetchItems& f, const QByteArray& name) {
    auto it = f.items.find(name);
    return it == f.items.end() ? nullptr : it->second;
}

QByteArray stringValue(const ImapToken* t) {
    return t && t->kind == ImapToken::String ? t->text : QByteArray();
}

const QByteArray kHeaderFields = "BODY.PEEK[HEADER.FIELDS (DATE FROM SUBJECT CONTENT-TYPE)]";

struct Letter {
    quint32 uid = 0;
    LetterHeader z;
    double markAfter = 0; // the mark once this letter is taken
    QByteArrayList sections;
    QByteArrayList structureHeaders;       // per section: its MIME header as the structure gives it
    std::map<QByteArray, QByteArray> mimes;  // section -> BODY[section.MIME] as it came (NIL: empty)
    std::map<QByteArray, QByteArray> bodies; // section -> BODY[section]
    std::map<QByteArray, QString> texts; // section -> decoded text (null when not a text part)
    bool structureKnown = false;
    bool textsDone = false;
};

// Decodes the letter's texts once a body has come for every section. A MIME header that came as
// NIL or empty, or is still missing when `final`, is taken from the structure, so the text is the
// same whatever a server answers for the MIME header of a single-part letter.
void decodeTexts(Letter& l, bool final) {
    if (l.textsDone)
        return;
    for (const QByteArray& s : l.sections)
        if (!l.bodies.count(s) || (!final && !l.mimes.count(s)))
            return;
    for (qsizetype i = 0; i < l.sections.size(); ++i) {
        const QByteArray& s = l.sections[i];
        const auto mime = l.mimes.find(s);
        const QByteArray header = mime != l.mimes.end() && !mime->second.trimmed().isEmpty()
                                      ? mime->second
                                      : l.structureHeaders.value(i);
        l.texts[s] = textOfPart(header, l.bodies[s]);
    }
    l.textsDone = true;
}

void sleepStart(int ms, const ImapAbort& abort) {
    if (ms > 0 && !abort.sleep(ms))
        throw ImapError{QStringLiteral("the check was stopped")};
}

} // namespace

CheckResult ProverkaEm(const AListEm& em, bool otobrTextEm, const CheckOptions& options, const ImapAbort& abort,
                       CheckStats* stats) {
    TlsConnection conn(abort, options.timeouts);
    const CheckResult result = ProverkaEm(
        conn,
        [&] {
            sleepStart(options.startDelayMs, abort);
            if (em.PortIMAP <= 0 || em.PortIMAP > 65535)
                throw ImapError{QStringLiteral("the IMAP port %1 is not a port number").arg(em.PortIMAP)};
            conn.open(em.HostIMAP, quint16(em.PortIMAP));
        },
        em, otobrTextEm, options, stats);
    conn.close();
    if (stats) {
        stats->bytesReceived = conn.bytesReceived();
        stats->bytesSent = conn.bytesSent();
    }
    return result;
}

CheckResult ProverkaEm(ImapTransport& link, const std::function<void()>& connect, const AListEm& em, bool otobrTextEm,
                       const CheckOptions& options, CheckStats* stats) {
    static const SystemClock systemClock;
    const Clock& clock = options.clock ? *options.clock : systemClock;

    CheckResult result;
    result.EmId = em.Id;
    result.ProvEm = em.ProvEm;

    ImapSession imap(link, options.limits);
    std::vector<Letter> taken;
    PodschetPisem podschet(em.ProvEm, clock);
    bool headersDone = false;
    qint32 deliveredSoFar = 0; // letters whose header arrived, for a check that fails while reading them

    try {
        connect();

        const ImapResponse hello = imap.greeting();
        if (hello.status != "PREAUTH") {
            QByteArray caps = hello.code.startsWith("CAPABILITY ") ? hello.code : QByteArray();
            if (caps.isEmpty()) {
                imap.command("CAPABILITY", [&](ImapResponse& r) {
                    if (!r.tokens.empty() && r.tokens[0].isAtom("CAPABILITY"))
                        for (const ImapToken& t : r.tokens)
                            caps += ' ' + t.text;
                });
            }
            if (caps.toUpper().contains(" LOGINDISABLED"))
                throw ImapError{QStringLiteral("the server does not allow LOGIN on this connection")};
            const QByteArray user = (em.Login + QLatin1Char('@') + em.Domain).toUtf8();
            try {
                imap.command({ImapArg::raw("LOGIN"), ImapArg::string(user), ImapArg::string(em.Parol.toUtf8())});
            } catch (const ImapError& e) {
                throw ImapError{QStringLiteral("login refused: %1").arg(e.message)};
            }
        }
        imap.command("EXAMINE INBOX");

        std::vector<quint32> unseen;
        imap.command("UID SEARCH UNSEEN", [&](ImapResponse& r) {
            if (r.tokens.empty() || !r.tokens[0].isAtom("SEARCH"))
                return;
            for (size_t i = 1; i < r.tokens.size(); ++i) {
                bool ok = false;
                const quint32 uid = r.tokens[i].text.toUInt(&ok);
                if (ok && uid > 0)
                    unseen.push_back(uid);
            }
        });

        if (!unseen.empty()) {
            // Letters are offered in the order of the search result; a letter the server does not
            // deliver (expunged meanwhile) is neither counted nor taken.
            std::map<quint32, LetterHeader> delivered;
            const std::set<quint32> unseenSet(unseen.begin(), unseen.end());
            imap.command(
                "UID FETCH " + UidSet(unseen) + " (UID " + kHeaderFields + ")",
                [&](ImapResponse& r) {
                    FetchItems f;
                    if (!fetchItems(r, f))
                        return;
                    const ImapToken* h = nullptr;
                    for (const auto& [name, value] : f.items)
                        if (name.startsWith("BODY[HEADER.FIELDS"))
                            h = value;
                    if (!h || h->kind != ImapToken::String || !unseenSet.count(f.uid))
                        return;
                    if (!delivered.count(f.uid))
                        ++deliveredSoFar;
                    delivered[f.uid] = parseLetterHeader(h->text);
                },
                true);
            for (quint32 uid : unseen) {
                auto it = delivered.find(uid);
                if (it == delivered.end())
                    continue;
                if (podschet.dobavit(it->second.DT)) {
                    Letter l;
                    l.uid = uid;
                    l.z = it->second;
                    l.markAfter = podschet.mark();
                    l.textsDone = !otobrTextEm;
                    taken.push_back(std::move(l));
                }
                delivered.erase(it); // a UID listed twice counts once
            }
        }
        headersDone = true;

        if (otobrTextEm && !taken.empty()) {
            std::map<quint32, Letter*> byUid;
            std::vector<quint32> uids;
            for (Letter& l : taken) {
                byUid[l.uid] = &l;
                uids.push_back(l.uid);
            }
            imap.command("UID FETCH " + UidSet(uids) + " (UID BODYSTRUCTURE)", [&](ImapResponse& r) {
                FetchItems f;
                if (!fetchItems(r, f) || !byUid.count(f.uid))
                    return;
                const ImapToken* bs = item(f, "BODYSTRUCTURE");
                Letter* l = byUid[f.uid];
                l->structureKnown = bs && textSections(*bs, l->sections, &l->structureHeaders);
            });
            // Letters with the same text sections share one fetch.
            std::map<QByteArrayList, std::vector<quint32>> groups;
            for (Letter& l : taken) {
                if (!l.structureKnown)
                    throw ImapError{
                        QStringLiteral("the server did not describe the structure of letter %1").arg(l.uid)};
                if (l.sections.isEmpty())
                    l.textsDone = true;
                else
                    groups[l.sections].push_back(l.uid);
            }
            for (const auto& group : groups) {
                const QByteArrayList& sections = group.first;
                const std::vector<quint32>& groupUids = group.second;
                QByteArray items = "UID";
                for (const QByteArray& s : sections)
                    items += " BODY.PEEK[" + s + ".MIME] BODY.PEEK[" + s + "]";
                imap.command("UID FETCH " + UidSet(groupUids) + " (" + items + ")", [&](ImapResponse& r) {
                    FetchItems f;
                    if (!fetchItems(r, f) || !byUid.count(f.uid))
                        return;
                    Letter* l = byUid[f.uid];
                    if (l->sections != sections || l->textsDone)
                        return;
                    // The items of one letter may come spread over several responses.
                    for (const QByteArray& s : sections) {
                        if (const ImapToken* mime = item(f, "BODY[" + s + ".MIME]"))
                            l->mimes[s] = stringValue(mime);
                        if (const ImapToken* body = item(f, "BODY[" + s + "]"))
                            l->bodies[s] = stringValue(body);
                    }
                    decodeTexts(*l, false);
                });
                for (quint32 uid : groupUids)
                    decodeTexts(*byUid[uid], true); // MIME headers the server never sent
            }
            for (Letter& l : taken)
                if (!l.textsDone)
                    throw ImapError{QStringLiteral("the server did not deliver the text of letter %1").arg(l.uid)};
        }

        try {
            imap.command("LOGOUT");
        } catch (const ImapError&) {
            // The check is complete; a server that drops the connection on LOGOUT changes nothing.
        }
        result.Completed = true;
    } catch (const ImapError& e) {
        result.Error = e.message;
    } catch (const std::bad_alloc&) {
        result.Error = QStringLiteral("out of memory");
    }

    // What was gathered goes back, completed or not: the letters taken whose texts are complete, in
    // order up to the first that is not, and the mark as it stood after the last of them. A failure
    // before all headers were read takes nothing, so no letter is skipped for good.
    result.KolEm = headersDone ? podschet.kol() : deliveredSoFar;
    if (headersDone) {
        for (const Letter& l : taken) {
            if (!l.textsDone)
                break;
            QString body;
            if (otobrTextEm) {
                QStringList texts;
                for (const QByteArray& s : l.sections) {
                    const QString& t = l.texts.at(s);
                    if (!t.isNull())
                        texts.append(t);
                }
                body = alertText(texts);
            }
            result.Pisma.append(SdelatPismo(em, l.z, body));
            result.ProvEm = l.markAfter;
        }
    }
    if (stats)
        stats->commands = imap.commandsSent();
    return result;
}
