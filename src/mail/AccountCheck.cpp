// One check of one account as its steps; see AccountCheck.h.
#include "AccountCheck.h"

#include "ImapCapabilities.h"
#include "SystemClock.h"

#include "BrowserSignInMark.h"
#include "FetchMerger.h"
#include "ImapCommands.h"
#include "OAuthLogin.h"

#include <algorithm>
#include <exception>

namespace {

void sleepStart(int ms, const ImapAbort& abort) {
    if (ms > 0 && !abort.sleep(ms))
        throw ImapError{QStringLiteral("the check was stopped"), CheckFailureKind::Stopped};
}

// At most kLetterFieldMaxLength UTF-16 units, one fewer when the last kept unit would be the first
// half of a surrogate pair.
QString cutField(const QString& text) {
    if (text.size() <= kLetterFieldMaxLength)
        return text;
    const qsizetype keep =
        text.at(kLetterFieldMaxLength - 1).isHighSurrogate() ? kLetterFieldMaxLength - 1 : kLetterFieldMaxLength;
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

// Servers that take no plain password for an account say so in the text of their NO: Microsoft's
// "Basic authentication is disabled", Google's "Application-specific password required", Mail.ru's
// and Yandex's demands for an application password.
bool wantsAppPassword(const QByteArray& text) {
    const QByteArray t = text.toLower();
    for (const char* fragment : {"basic authentication is disabled", "application-specific password",
                                 "application password", "app password", "web login required"})
        if (t.contains(fragment))
            return true;
    return false;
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
                           const ImapAbort* abort, const CheckOptions& options)
    : m_imap(imap), m_em(em), m_otobrTextEm(otobrTextEm), m_abort(abort), m_tokens(options.tokens.get()),
      m_tokenTimeoutMs(qMin(options.timeouts.connectMs, 20000)),
      m_textPrefixBytes(qMax<qsizetype>(1, options.textPrefixBytes)),
      m_wholeTextBytesPerLetter(options.wholeTextBytesPerLetter),
      m_wholeTextBytesPerCheck(options.wholeTextBytesPerCheck), m_examinedBytes(options.examinedBytes),
      m_counter(em.ProvEm, clock) {}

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
    if (signsInThroughBrowser(m_em)) {
        oauthLogin();
        return;
    }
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
                        wantsAppPassword(reply.text) ? CheckFailureKind::AppPassword : loginRefusal(reply.code)};
    ImapResponse tagged;
    tagged.status = reply.status;
    tagged.code = reply.code;
    readCapabilities(tagged);
}

void AccountCheck::oauthLogin() {
    const ImapSession::Reply reply = signInWithToken(m_imap, m_em, m_capabilities, m_tokens, m_tokenTimeoutMs,
                                                     [&](ImapResponse& r) { readCapabilities(r); });
    ImapResponse tagged;
    tagged.status = reply.status;
    tagged.code = reply.code;
    readCapabilities(tagged);
}

void AccountCheck::readCapabilities(const ImapResponse& r) {
    if (std::optional<QByteArrayList> words = announcedCapabilities(r)) {
        m_capabilities = std::move(*words);
        m_capabilitiesKnown = true;
    }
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

// Headers are asked for only of the unseen letters this run cannot settle from its memory, which
// is good as long as the mailbox keeps its UIDVALIDITY.
void AccountCheck::fetchHeaders() {
    m_known = ExaminedLetters::validFor(m_em.Examined, m_uidValidity);
    std::vector<quint32> distinct = m_unseen;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    std::vector<quint32> wanted;
    for (quint32 uid : distinct) {
        if (fromMemory(m_known ? m_known->find(uid) : nullptr))
            ++m_deliveredSoFar;
        else
            wanted.push_back(uid);
    }
    std::map<quint32, LetterHeader> fetched;
    if (!wanted.empty()) {
        m_headersFetched = int(wanted.size());
        FetchMerger merger([&](quint32 uid, const FetchItems& f) {
            const ImapToken* h = nullptr;
            for (const auto& [name, value] : f.items)
                if (name.startsWith("BODY[HEADER.FIELDS"))
                    h = value;
            if (!h || h->kind != ImapToken::String || !std::binary_search(wanted.begin(), wanted.end(), uid))
                return;
            if (!fetched.count(uid))
                ++m_deliveredSoFar;
            LetterHeader& header = fetched[uid];
            header = parseLetterHeader(h->text);
            header.Name = cutField(header.Name);
            header.Subject = cutField(header.Subject);
        });
        m_imap.command(
            headerFetch(wanted), [&](ImapResponse& r) { merger.add(r); }, true);
    }
    takeInSearchOrder(distinct, fetched);
    for (Letter& l : m_taken)
        m_byUid[l.uid] = &l;
    m_headersDone = true;
}

// A remembered letter settles without its header when it is certain not to be made into a record
// now: reported before, or dated no later than the mark this check starts from (the mark only
// rises, and it was examined, so it is no late arrival). The others are fetched again.
bool AccountCheck::fromMemory(const ExaminedLetter* e) const {
    return e && !e->takeAgain && (e->reported || !(e->DT > m_em.ProvEm));
}

// Letters are offered in the order of the search result; a letter the server does not deliver
// (expunged meanwhile) is neither counted nor taken, and a UID listed twice counts once. The memory
// this check leaves holds every unseen letter delivered, in UID order; letters no longer unseen drop
// out, so one marked unread again is examined afresh (and, with its lower UID, is no late arrival).
void AccountCheck::takeInSearchOrder(const std::vector<quint32>& distinct,
                                     const std::map<quint32, LetterHeader>& fetched) {
    m_examined = std::make_shared<ExaminedLetters>();
    m_examined->uidValidity = m_uidValidity;
    std::vector<ExaminedLetter> entries;
    std::vector<bool> offered(distinct.size());
    for (quint32 uid : m_unseen) {
        const ExaminedLetter* before = m_known ? m_known->find(uid) : nullptr;
        const auto f = fetched.find(uid);
        if (f == fetched.end() && !fromMemory(before))
            continue;
        const size_t at = size_t(std::lower_bound(distinct.begin(), distinct.end(), uid) - distinct.begin());
        if (offered[at])
            continue;
        offered[at] = true;
        const double dt = f != fetched.end() ? f->second.DT : before->DT;
        entries.push_back({uid, before && before->reported, false, dt});
        const bool arrivedSince = m_known && dt > 0 && (uid > m_known->highestUid || (before && before->takeAgain));
        if (!m_counter.add(dt, arrivedSince))
            continue;
        Letter l;
        l.uid = uid;
        l.reportedBefore = before && before->reported;
        l.arrivedSince = arrivedSince && !l.reportedBefore;
        if (f != fetched.end())
            l.header = f->second;
        else
            l.header.DT = dt; // reported before: no record is made of it again
        l.markAfter = m_counter.mark();
        l.textsDone = !m_otobrTextEm;
        if (l.reportedBefore)
            l.structureKnown = l.textsDone = true; // no text is needed: it is not reported again
        m_taken.push_back(std::move(l));
    }
    std::sort(entries.begin(), entries.end(),
              [](const ExaminedLetter& a, const ExaminedLetter& b) { return a.uid < b.uid; });
    m_examined->letters = std::move(entries);
    m_examined->highestUid = m_known ? m_known->highestUid : 0;
    for (quint32 uid : m_unseen)
        m_examined->highestUid = qMax(m_examined->highestUid, uid);
}

void AccountCheck::logout() {
    try {
        m_imap.command("LOGOUT");
    } catch (const ImapError&) {
        // The check is complete; a server that drops the connection on LOGOUT changes nothing.
    }
}

CheckResult AccountCheck::result(bool completed, const QString& error) {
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
    rememberHandedOver(r);
    r.Examined = std::move(m_examined);
    return r;
}

// Completes this check's memory: the letters just handed over are reported; a late arrival that
// was taken but not handed over (the check failed on its text) is to be taken again.
void AccountCheck::rememberHandedOver(const CheckResult& handedOver) {
    qsizetype n = 0;
    for (const Letter& l : m_taken) {
        if (l.reportedBefore)
            continue;
        auto it = std::lower_bound(m_examined->letters.begin(), m_examined->letters.end(), l.uid,
                                   [](const ExaminedLetter& e, quint32 u) { return e.uid < u; });
        if (it == m_examined->letters.end() || it->uid != l.uid)
            continue;
        if (n < handedOver.Letters.size()) {
            it->reported = true;
            ++n;
        } else {
            it->takeAgain = l.arrivedSince;
        }
    }
    m_examined->keepWithin(m_examinedBytes);
}

CheckResult AccountCheck::run(ImapTransport& link, const std::function<void()>& connect, const AListEm& em,
                              bool otobrTextEm, const CheckOptions& options, CheckStats* stats,
                              const ImapAbort* abort) {
    static const SystemClock systemClock;
    ImapSession imap(link, options.limits);
    AccountCheck check(imap, em, otobrTextEm, options.clock ? *options.clock : systemClock, abort, options);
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
        // Not absorbed: every failure of the check is the result's error, shown with the account.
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
    // Building the letters' texts can run out of memory too; the worker thread must never throw, and
    // the failure is the result's error like any other.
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
