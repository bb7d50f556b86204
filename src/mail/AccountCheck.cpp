// One check of one account as its steps; see AccountCheck.h.
#include "AccountCheck.h"

#include "FetchMerger.h"
#include "ImapCommands.h"
#include "ImapStructure.h"

#include <exception>
#include <set>

namespace {

const ImapToken* item(const FetchItems& f, const QByteArray& name) {
    auto it = f.items.find(name);
    return it == f.items.end() ? nullptr : it->second;
}

QByteArray stringValue(const ImapToken* t) {
    return t && t->kind == ImapToken::String ? t->text : QByteArray();
}

void sleepStart(int ms, const ImapAbort& abort) {
    if (ms > 0 && !abort.sleep(ms))
        throw ImapError{QStringLiteral("the check was stopped"), CheckFailureKind::Stopped};
}

// At most kLetterFieldMaxLength UTF-16 units, one fewer when the last kept unit would be the first
// half of a surrogate pair.
QString cutField(const QString& text) {
    if (text.size() <= kLetterFieldMaxLength)
        return text;
    const qsizetype keep = text.at(kLetterFieldMaxLength - 1).isHighSurrogate() ? kLetterFieldMaxLength - 1
                                                                                 : kLetterFieldMaxLength;
    return text.left(keep);
}

// What a NO to LOGIN means (RFC 5530 section 3): a server that is unavailable or wants something
// else of the connection has not judged the password; every other refusal, with or without a code,
// is a login the server would not take.
CheckFailureKind loginRefusal(const QByteArray& code) {
    const QByteArray c = code.trimmed().split(' ').first().toUpper();
    if (c == "UNAVAILABLE" || c == "PRIVACYREQUIRED" || c == "CONTACTADMIN")
        return CheckFailureKind::Other;
    return CheckFailureKind::Authentication;
}

} // namespace

AListPism makeLetter(const AListEm& em, const LetterHeader& header, const QString& body) {
    AListPism p;
    p.DT = header.DT;
    p.Domain = em.Domain;
    p.UrlVhod = em.UrlVhod;
    p.Login = em.Login;
    p.Name = cutField(header.Name);
    p.Subject = cutField(header.Subject);
    p.Body = body;
    return p;
}

AccountCheck::AccountCheck(ImapSession& imap, const AListEm& em, bool otobrTextEm, const Clock& clock,
                           const ImapAbort* abort, qsizetype textPrefixBytes)
    : m_imap(imap), m_em(em), m_otobrTextEm(otobrTextEm), m_abort(abort),
      m_textPrefixBytes(qMax<qsizetype>(1, textPrefixBytes)), m_counter(em.ProvEm, clock) {}

void AccountCheck::throwIfAborted() const {
    if (m_abort && m_abort->aborted())
        throw ImapError{QStringLiteral("the check was stopped"), CheckFailureKind::Stopped};
}

// The capabilities come from the greeting and, after LOGIN, from its reply, where servers announce
// what they offer to a logged-in user; a CAPABILITY command is sent only when the greeting has none.
void AccountCheck::login() {
    const ImapResponse hello = m_imap.greeting();
    readCapabilities(hello);
    if (hello.status == "PREAUTH")
        return;
    if (!m_capabilitiesKnown)
        m_imap.command("CAPABILITY", [&](ImapResponse& r) { readCapabilities(r); });
    if (m_capabilities.contains("LOGINDISABLED"))
        throw ImapError{QStringLiteral("the server does not allow LOGIN on this connection")};
    ImapSession::Reply reply;
    try {
        reply = m_imap.command(
            loginCommand(m_em.Login, m_em.Domain, m_em.Parol), [&](ImapResponse& r) { readCapabilities(r); }, true);
    } catch (const ImapError& e) {
        throw ImapError{QStringLiteral("login refused: %1").arg(e.message), e.kind};
    }
    if (reply.status == "NO")
        throw ImapError{QStringLiteral("login refused: NO %1").arg(QString::fromUtf8(reply.text)),
                        loginRefusal(reply.code)};
    ImapResponse tagged;
    tagged.status = reply.status;
    tagged.code = reply.code;
    readCapabilities(tagged);
}

// "* CAPABILITY IMAP4rev1 ..." or a status response with the code "[CAPABILITY IMAP4rev1 ...]".
void AccountCheck::readCapabilities(const ImapResponse& r) {
    QByteArrayList words;
    if (!r.tokens.empty() && r.tokens[0].isAtom("CAPABILITY")) {
        for (size_t i = 1; i < r.tokens.size(); ++i)
            words.append(r.tokens[i].text.toUpper());
    } else if (r.code.toUpper().startsWith("CAPABILITY ")) {
        words = r.code.toUpper().split(' ');
        words.removeFirst();
    } else {
        return;
    }
    words.removeAll(QByteArray());
    m_capabilities = words;
    m_capabilitiesKnown = true;
}

void AccountCheck::examineInbox() {
    m_imap.command("EXAMINE INBOX", [&](ImapResponse& r) {
        const QList<QByteArray> code = r.code.split(' ');
        if (r.status == "OK" && code.size() == 2 && code[0].toUpper() == "UIDVALIDITY")
            m_uidValidity = code[1].toUInt();
    });
}

void AccountCheck::searchUnseen() {
    const ImapLimits& limits = m_imap.limits();
    int responses = 0;
    const bool esearch = m_capabilities.contains("ESEARCH");
    const QByteArray tag = m_imap.nextTag();
    m_imap.command(unseenSearch(esearch), [&](ImapResponse& r) {
        const bool plain = !r.tokens.empty() && r.tokens[0].isAtom("SEARCH");
        const bool compact = esearch && !r.tokens.empty() && r.tokens[0].isAtom("ESEARCH");
        if (!plain && !compact)
            return;
        if (++responses > limits.maxSearchResponses)
            throw ImapError{QStringLiteral("the server sent more than %1 search responses to one search")
                                .arg(limits.maxSearchResponses)};
        if (compact) {
            readEsearch(r.tokens, tag);
        } else {
            for (size_t i = 1; i < r.tokens.size(); ++i) {
                bool ok = false;
                const quint32 uid = r.tokens[i].text.toUInt(&ok);
                if (ok && uid > 0)
                    m_unseen.push_back(uid);
            }
        }
        if (qsizetype(m_unseen.size()) > limits.maxSearchUids)
            throw ImapError{QStringLiteral("the server found more than %1 unseen letters; the check was ended")
                                .arg(limits.maxSearchUids)};
    });
}

// "* ESEARCH (TAG "L3") UID ALL 1:5,9"; without ALL when nothing matched.
void AccountCheck::readEsearch(const std::vector<ImapToken>& tokens, const QByteArray& tag) {
    size_t i = 1;
    if (i < tokens.size() && tokens[i].kind == ImapToken::List) {
        const auto& corr = tokens[i].items;
        if (corr.size() == 2 && corr[0].isAtom("TAG") && corr[1].text != tag)
            return; // the answer to another command
        ++i;
    }
    const bool uids = i < tokens.size() && tokens[i].isAtom("UID");
    for (i += uids ? 1 : 0; i + 1 < tokens.size(); i += 2) {
        if (!tokens[i].isAtom("ALL"))
            continue;
        if (!uids)
            throw ImapError{QStringLiteral("the server answered the search with message numbers, not UIDs")};
        if (!parseUidSet(tokens[i + 1].text, m_unseen, kMaxUnseenLetters))
            throw ImapError{QStringLiteral("the server's list of unseen letters is malformed or longer than %1")
                                .arg(kMaxUnseenLetters)};
    }
}

// Headers are asked for only of the unseen letters this run has not examined yet; the others come
// from the account's memory, which is good as long as the mailbox keeps its UIDVALIDITY.
void AccountCheck::fetchHeaders() {
    const ExaminedLetters* known = ExaminedLetters::validFor(m_em.Examined, m_uidValidity);
    std::map<quint32, LetterHeader> delivered;
    std::vector<quint32> wanted;
    for (quint32 uid : m_unseen) {
        if (const ExaminedLetter* e = known ? known->find(uid) : nullptr)
            delivered[uid] = e->header;
        else
            wanted.push_back(uid);
    }
    if (!wanted.empty()) {
        const std::set<quint32> wantedSet(wanted.begin(), wanted.end());
        m_headersFetched = int(wantedSet.size());
        FetchMerger merger([&](quint32 uid, const FetchItems& f) {
            const ImapToken* h = nullptr;
            for (const auto& [name, value] : f.items)
                if (name.startsWith("BODY[HEADER.FIELDS"))
                    h = value;
            if (!h || h->kind != ImapToken::String || !wantedSet.count(uid))
                return;
            if (!delivered.count(uid))
                ++m_deliveredSoFar;
            delivered[uid] = parseLetterHeader(h->text);
        });
        m_imap.command(
            headerFetch(wanted), [&](ImapResponse& r) { merger.add(r); }, true);
    }
    rememberExamined(delivered, known);
    takeInSearchOrder(delivered);
    for (Letter& l : m_taken)
        m_byUid[l.uid] = &l;
    m_headersDone = true;
}

// The memory this check leaves: every unseen letter whose header is known now, with the mark of
// those reported before. Letters no longer unseen drop out, so one marked unread again is new.
void AccountCheck::rememberExamined(const std::map<quint32, LetterHeader>& delivered, const ExaminedLetters* known) {
    m_examined = std::make_shared<ExaminedLetters>();
    m_examined->uidValidity = m_uidValidity;
    for (const auto& [uid, header] : delivered) {
        ExaminedLetter& e = m_examined->letters[uid];
        e.header = header;
        e.header.Name = cutField(header.Name);
        e.header.Subject = cutField(header.Subject);
        if (const ExaminedLetter* before = known ? known->find(uid) : nullptr)
            e.reported = before->reported;
    }
}

// Letters are offered in the order of the search result; a letter the server does not deliver
// (expunged meanwhile) is neither counted nor taken.
void AccountCheck::takeInSearchOrder(std::map<quint32, LetterHeader>& delivered) {
    for (quint32 uid : m_unseen) {
        auto it = delivered.find(uid);
        if (it == delivered.end())
            continue;
        if (m_counter.add(it->second.DT)) {
            Letter l;
            l.uid = uid;
            l.header = it->second;
            l.markAfter = m_counter.mark();
            l.textsDone = !m_otobrTextEm;
            l.reportedBefore = m_examined->letters[uid].reported;
            if (l.reportedBefore)
                l.structureKnown = l.textsDone = true; // no text is needed: it is not reported again
            m_taken.push_back(std::move(l));
        }
        delivered.erase(it); // a UID listed twice counts once
    }
}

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
        l->sections.clear();
        l->structureHeaders.clear();
        l->structureKnown = textSections(*bs, l->sections, &l->structureHeaders);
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
            l.body = alertText({});
            l.textsDone = true;
        } else {
            groups[l.sections].push_back(l.uid);
        }
    }
    for (const auto& [sections, uids] : groups)
        fetchTextGroup(sections, uids, false);
    groups.clear();
    for (const Letter& l : m_taken)
        if (l.needsWhole && !l.textsDone)
            groups[l.sections].push_back(l.uid);
    for (const auto& [sections, uids] : groups)
        fetchTextGroup(sections, uids, true);
    for (const Letter& l : m_taken)
        if (!l.textsDone)
            throw ImapError{QStringLiteral("the server did not deliver the text of letter %1").arg(l.uid)};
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

// Makes the letter's alert text once a body has come for every section, and lets the bytes go. A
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
        const std::optional<QString> text = alertTextOfBeginning(texts, m_abort);
        if (!text) {
            l.needsWhole = true;
            return;
        }
        l.body = *text;
    } else {
        l.body = alertText(texts, m_abort);
    }
    l.mimes.clear();
    l.textsDone = true;
}

void AccountCheck::logout() {
    try {
        m_imap.command("LOGOUT");
    } catch (const ImapError&) {
        // The check is complete; a server that drops the connection on LOGOUT changes nothing.
    }
}

CheckResult AccountCheck::result(bool completed, const QString& error) const {
    CheckResult r;
    r.EmId = m_em.Id;
    r.ProvEm = m_em.ProvEm;
    r.Completed = completed;
    r.Error = error;
    r.KolEm = m_headersDone ? m_counter.count() : m_deliveredSoFar;
    r.Examined = m_em.Examined;
    if (!m_headersDone)
        return r;
    for (const Letter& l : m_taken) {
        if (!l.textsDone)
            break;
        if (!l.reportedBefore)
            r.Letters.append(makeLetter(m_em, l.header, l.body));
        r.ProvEm = l.markAfter;
    }
    r.Examined = examinedAfter(r);
    return r;
}

// This check's memory, with the letters just handed over marked as reported.
std::shared_ptr<const ExaminedLetters> AccountCheck::examinedAfter(const CheckResult& handedOver) const {
    auto memory = std::make_shared<ExaminedLetters>(*m_examined);
    for (qsizetype i = 0, n = 0; i < qsizetype(m_taken.size()) && n < handedOver.Letters.size(); ++i) {
        if (m_taken[i].reportedBefore)
            continue;
        memory->letters[m_taken[i].uid].reported = true;
        ++n;
    }
    return memory;
}

CheckResult AccountCheck::run(ImapTransport& link, const std::function<void()>& connect, const AListEm& em,
                              bool otobrTextEm, const CheckOptions& options, CheckStats* stats,
                              const ImapAbort* abort) {
    static const SystemClock systemClock;
    ImapSession imap(link, options.limits);
    AccountCheck check(imap, em, otobrTextEm, options.clock ? *options.clock : systemClock, abort,
                       options.textPrefixBytes);
    bool completed = false;
    QString error;
    CheckFailureKind failure = CheckFailureKind::None;
    try {
        connect();
        check.login();
        check.examineInbox();
        check.searchUnseen();
        check.fetchHeaders();
        check.fetchStructures();
        check.fetchTexts();
        check.logout();
        completed = true;
    } catch (const ImapError& e) {
        error = e.message;
        failure = e.kind;
    } catch (const std::bad_alloc&) {
        error = QStringLiteral("out of memory");
        failure = CheckFailureKind::Other;
    } catch (const std::exception& e) {
        error = QStringLiteral("the check failed: %1").arg(QString::fromLocal8Bit(e.what()));
        failure = CheckFailureKind::Other;
    } catch (...) {
        error = QStringLiteral("the check failed");
        failure = CheckFailureKind::Other;
    }
    // A stop closes the connection under the check, which may then fail in any way at all.
    if (!completed && abort && abort->aborted())
        failure = CheckFailureKind::Stopped;
    if (stats) {
        stats->commands = imap.commandsSent();
        stats->headersFetched = check.m_headersFetched;
    }
    // Building the letters' texts can run out of memory too; the worker thread must never throw.
    try {
        CheckResult r = check.result(completed, error);
        r.Failure = failure;
        return r;
    } catch (...) {
        CheckResult r;
        r.EmId = em.Id;
        r.ProvEm = em.ProvEm;
        r.Completed = false;
        r.Error = QStringLiteral("out of memory while building the result");
        r.Failure = CheckFailureKind::Other;
        return r;
    }
}

CheckResult AccountCheck::run(const AListEm& em, bool otobrTextEm, const CheckOptions& options, const ImapAbort& abort,
                              CheckStats* stats) {
    TlsConnection conn(abort, options.timeouts);
    const CheckResult result = run(
        conn,
        [&] {
            sleepStart(options.startDelayMs, abort);
            if (em.PortIMAP <= 0 || em.PortIMAP > 65535)
                throw ImapError{QStringLiteral("the IMAP port %1 is not a port number").arg(em.PortIMAP)};
            conn.open(em.HostIMAP, quint16(em.PortIMAP));
        },
        em, otobrTextEm, options, stats, &abort);
    conn.close();
    if (stats) {
        stats->bytesReceived = conn.bytesReceived();
        stats->bytesSent = conn.bytesSent();
        stats->tlsResumed = conn.resumed();
    }
    return result;
}
