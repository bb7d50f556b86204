// One check of one account as its steps; see AccountCheck.h.
#include "AccountCheck.h"

#include "ImapCommands.h"
#include "ImapStructure.h"

#include <exception>
#include <set>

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

void sleepStart(int ms, const ImapAbort& abort) {
    if (ms > 0 && !abort.sleep(ms))
        throw ImapError{QStringLiteral("the check was stopped")};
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

AccountCheck::AccountCheck(ImapSession& imap, const AListEm& em, bool otobrTextEm, const Clock& clock)
    : m_imap(imap), m_em(em), m_otobrTextEm(otobrTextEm), m_counter(em.ProvEm, clock) {}

void AccountCheck::login() {
    const ImapResponse hello = m_imap.greeting();
    if (hello.status == "PREAUTH")
        return;
    QByteArray caps = hello.code.startsWith("CAPABILITY ") ? hello.code : QByteArray();
    if (caps.isEmpty()) {
        m_imap.command("CAPABILITY", [&](ImapResponse& r) {
            if (!r.tokens.empty() && r.tokens[0].isAtom("CAPABILITY"))
                for (const ImapToken& t : r.tokens)
                    caps += ' ' + t.text;
        });
    }
    if (caps.toUpper().contains(" LOGINDISABLED"))
        throw ImapError{QStringLiteral("the server does not allow LOGIN on this connection")};
    try {
        m_imap.command(loginCommand(m_em.Login, m_em.Domain, m_em.Parol));
    } catch (const ImapError& e) {
        throw ImapError{QStringLiteral("login refused: %1").arg(e.message)};
    }
}

void AccountCheck::examineInbox() {
    m_imap.command("EXAMINE INBOX");
}

void AccountCheck::searchUnseen() {
    const ImapLimits& limits = m_imap.limits();
    int responses = 0;
    m_imap.command("UID SEARCH UNSEEN", [&](ImapResponse& r) {
        if (r.tokens.empty() || !r.tokens[0].isAtom("SEARCH"))
            return;
        if (++responses > limits.maxSearchResponses)
            throw ImapError{QStringLiteral("the server sent more than %1 search responses to one search")
                                .arg(limits.maxSearchResponses)};
        for (size_t i = 1; i < r.tokens.size(); ++i) {
            bool ok = false;
            const quint32 uid = r.tokens[i].text.toUInt(&ok);
            if (ok && uid > 0)
                m_unseen.push_back(uid);
        }
        if (qsizetype(m_unseen.size()) > limits.maxSearchUids)
            throw ImapError{QStringLiteral("the server found more than %1 unseen letters; the check was ended")
                                .arg(limits.maxSearchUids)};
    });
}

void AccountCheck::fetchHeaders() {
    if (!m_unseen.empty()) {
        std::map<quint32, LetterHeader> delivered;
        const std::set<quint32> unseenSet(m_unseen.begin(), m_unseen.end());
        m_imap.command(
            headerFetch(m_unseen),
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
                    ++m_deliveredSoFar;
                delivered[f.uid] = parseLetterHeader(h->text);
            },
            true);
        takeInSearchOrder(delivered);
    }
    for (Letter& l : m_taken)
        m_byUid[l.uid] = &l;
    m_headersDone = true;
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
            m_taken.push_back(std::move(l));
        }
        delivered.erase(it); // a UID listed twice counts once
    }
}

void AccountCheck::fetchStructures() {
    if (!m_otobrTextEm || m_taken.empty())
        return;
    std::vector<quint32> uids;
    for (const Letter& l : m_taken)
        uids.push_back(l.uid);
    m_imap.command(structureFetch(uids), [&](ImapResponse& r) {
        FetchItems f;
        if (!fetchItems(r, f) || !m_byUid.count(f.uid))
            return;
        const ImapToken* bs = item(f, "BODYSTRUCTURE");
        Letter* l = m_byUid[f.uid];
        l->structureKnown = bs && textSections(*bs, l->sections, &l->structureHeaders);
    });
}

void AccountCheck::fetchTexts() {
    if (!m_otobrTextEm || m_taken.empty())
        return;
    // Letters with the same text sections share one fetch.
    std::map<QByteArrayList, std::vector<quint32>> groups;
    for (Letter& l : m_taken) {
        if (!l.structureKnown)
            throw ImapError{QStringLiteral("the server did not describe the structure of letter %1").arg(l.uid)};
        if (l.sections.isEmpty())
            l.textsDone = true;
        else
            groups[l.sections].push_back(l.uid);
    }
    for (const auto& group : groups) {
        // Named apart: clang 14 (the fuzz build) cannot capture a structured binding in a lambda.
        const QByteArrayList& sections = group.first;
        const std::vector<quint32>& uids = group.second;
        m_imap.command(textFetch(uids, sections), [&](ImapResponse& r) {
            FetchItems f;
            if (!fetchItems(r, f) || !m_byUid.count(f.uid))
                return;
            Letter* l = m_byUid[f.uid];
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
        for (quint32 uid : uids)
            decodeTexts(*m_byUid[uid], true); // MIME headers the server never sent
    }
    for (const Letter& l : m_taken)
        if (!l.textsDone)
            throw ImapError{QStringLiteral("the server did not deliver the text of letter %1").arg(l.uid)};
}

// Decodes the letter's texts once a body has come for every section. A MIME header that came as
// NIL or empty, or is still missing when `final`, is taken from the structure, so the text is the
// same whatever a server answers for the MIME header of a single-part letter.
void AccountCheck::decodeTexts(Letter& l, bool final) {
    if (l.textsDone)
        return;
    for (const QByteArray& s : l.sections)
        if (!l.bodies.count(s) || (!final && !l.mimes.count(s)))
            return;
    for (qsizetype i = 0; i < l.sections.size(); ++i) {
        const QByteArray& s = l.sections[i];
        const auto mime = l.mimes.find(s);
        const QByteArray header =
            mime != l.mimes.end() && !mime->second.trimmed().isEmpty() ? mime->second : l.structureHeaders.value(i);
        l.texts[s] = textOfPart(header, l.bodies[s]);
    }
    l.textsDone = true;
}

void AccountCheck::logout() {
    try {
        m_imap.command("LOGOUT");
    } catch (const ImapError&) {
        // The check is complete; a server that drops the connection on LOGOUT changes nothing.
    }
}

QString AccountCheck::bodyOf(const Letter& l) const {
    if (!m_otobrTextEm)
        return QString();
    QStringList texts;
    for (const QByteArray& s : l.sections) {
        const QString& t = l.texts.at(s);
        if (!t.isNull())
            texts.append(t);
    }
    return alertText(texts);
}

CheckResult AccountCheck::result(bool completed, const QString& error) const {
    CheckResult r;
    r.EmId = m_em.Id;
    r.ProvEm = m_em.ProvEm;
    r.Completed = completed;
    r.Error = error;
    r.KolEm = m_headersDone ? m_counter.count() : m_deliveredSoFar;
    if (!m_headersDone)
        return r;
    for (const Letter& l : m_taken) {
        if (!l.textsDone)
            break;
        r.Letters.append(makeLetter(m_em, l.header, bodyOf(l)));
        r.ProvEm = l.markAfter;
    }
    return r;
}

CheckResult AccountCheck::run(ImapTransport& link, const std::function<void()>& connect, const AListEm& em,
                              bool otobrTextEm, const CheckOptions& options, CheckStats* stats) {
    static const SystemClock systemClock;
    ImapSession imap(link, options.limits);
    AccountCheck check(imap, em, otobrTextEm, options.clock ? *options.clock : systemClock);
    bool completed = false;
    QString error;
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
    } catch (const std::bad_alloc&) {
        error = QStringLiteral("out of memory");
    } catch (const std::exception& e) {
        error = QStringLiteral("the check failed: %1").arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        error = QStringLiteral("the check failed");
    }
    if (stats)
        stats->commands = imap.commandsSent();
    // Building the letters' texts can run out of memory too; the worker thread must never throw.
    try {
        return check.result(completed, error);
    } catch (...) {
        CheckResult r;
        r.EmId = em.Id;
        r.ProvEm = em.ProvEm;
        r.Completed = false;
        r.Error = QStringLiteral("out of memory while building the result");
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
        em, otobrTextEm, options, stats);
    conn.close();
    if (stats) {
        stats->bytesReceived = conn.bytesReceived();
        stats->bytesSent = conn.bytesSent();
    }
    return result;
}
