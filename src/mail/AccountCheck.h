// One check of one account, start to end, on the calling thread: the IMAP exchange as its steps,
// and the rules that turn unseen letters into a count, a raised mark and new letter records.
//
// The exchange never changes the mailbox. The folder is opened with EXAMINE (read-only, so not even
// \Recent is touched) and every fetch uses BODY.PEEK, which leaves \Seen alone; no STORE is sent.
// It costs a fixed number of round trips whatever the number of letters: the Date, From, Subject
// and Content-Type fields of the unseen letters in one UID FETCH; then, only while texts are shown
// and only for the letters taken, their structures in one UID FETCH, and the beginnings of their
// text parts (never an attachment) in one UID FETCH per distinct set of text sections; only the
// letters whose beginnings did not give their whole excerpt (an HTML part with a long head) have
// those parts fetched again, whole, as long as they stay within a bound per letter and per check.
// A text is an extra: a letter past those bounds is shown without it, and the check goes on. Each
// letter's text is made as soon as its parts have arrived and their bytes are let go, so memory
// does not grow with the number or the size of the letters.
//
// It costs only what is new: the account's ExaminedLetters from earlier checks of this run give
// the dates of the unseen letters already examined, so only the others are fetched, and a server
// with ESEARCH names the unseen UIDs as a compact set. The outcome is the same as without the
// memory, except that an unseen letter dated in the future is reported once, not at every check
// (the mark, held back at now, would take it again each time), and that within a run a letter with
// a UID above every UID examined before is taken whatever its date (see LetterCounter.h): it
// arrived since the last check, even when its Date is older than the newest letter reported.
#pragma once

#include "AccessTokenSource.h"
#include "CheckRunner.h"
#include "Clock.h"
#include "ExaminedLetters.h"
#include "ImapAbort.h"
#include "ImapSession.h"
#include "LetterCounter.h"
#include "MimeText.h"
#include "TlsConnection.h"

#include <functional>
#include <map>
#include <set>
#include <vector>

// How much of each text part the first text fetch asks for: enough for the 249 characters of an
// alert in every common case, a plain text in any charset and encoding or HTML with a modest head.
inline constexpr qsizetype kTextPrefixBytes = 32 * 1024;

// A letter's text parts are fetched again whole only while they stay within these bounds; beyond
// them the letter is shown without its text.
inline constexpr qint64 kWholeTextBytesPerLetter = 1024 * 1024;
inline constexpr qint64 kWholeTextBytesPerCheck = 4 * 1024 * 1024;

struct CheckOptions {
    int startDelayMs = 300;
    qsizetype textPrefixBytes = kTextPrefixBytes;
    qint64 wholeTextBytesPerLetter = kWholeTextBytesPerLetter;
    qint64 wholeTextBytesPerCheck = kWholeTextBytesPerCheck;
    qsizetype examinedBytes = kExaminedBytesBound; // what the account's memory may hold
    ImapTimeouts timeouts;
    ImapLimits limits;
    const Clock* clock = nullptr; // the system clock when null
    // Access tokens of the accounts that sign in through the browser; without it they cannot sign in.
    std::shared_ptr<AccessTokenSource> tokens;
};

struct CheckStats {
    qint64 bytesReceived = 0;
    qint64 bytesSent = 0;
    int commands = 0;
    int headersFetched = 0;  // unseen letters whose header was asked for (the others were remembered)
    bool tlsResumed = false; // the TLS session of an earlier check was taken up again
};

class AccountCheck {
public:
    // A raised `abort` ends every long step of the check with ImapError, also the work on texts that
    // goes on after the connection is closed.
    AccountCheck(ImapSession& imap, const AListEm& em, bool otobrTextEm, const Clock& clock,
                 const ImapAbort* abort = nullptr, const CheckOptions& options = {});

    // The steps, in this order. Each throws ImapError; what was gathered before stays for result().
    void login();
    void examineInbox();
    void searchUnseen();
    void fetchHeaders();
    void fetchStructures();
    void fetchTexts();
    void logout();
    // What the check hands over, completed or not: the letters taken whose texts are complete, in
    // order up to the first that is not, and the mark as it stood after the last of them. A failure
    // before all headers were read takes nothing, so no letter is skipped for good, and leaves the
    // account's memory as it was; otherwise the memory is that of this check. Called once: the
    // memory is handed over, not copied.
    CheckResult result(bool completed, const QString& error);

    // Runs one check over TLS to the account's server. Never throws: a failure ends the check and
    // is reported in the result's Error. `abort` may be raised from another thread at any time.
    static CheckResult run(const AListEm& em, bool otobrTextEm, const CheckOptions& options, const ImapAbort& abort,
                           CheckStats* stats = nullptr);
    // The same over a transport that `connect` opens; a throw from `connect` fails the check like
    // any other failure. Tests drive it with recorded transcripts.
    static CheckResult run(ImapTransport& link, const std::function<void()>& connect, const AListEm& em,
                           bool otobrTextEm, const CheckOptions& options, CheckStats* stats = nullptr,
                           const ImapAbort* abort = nullptr);

private:
    struct Letter {
        quint32 uid = 0;
        LetterHeader header;
        double markAfter = 0; // the mark once this letter is taken
        QByteArrayList sections;
        QByteArrayList structureHeaders; // per section: its MIME header as the structure gives it
        QList<qint64> structureSizes;    // per section: its size as the structure gives it, or -1
        // What has come of the text sections, kept only until the letter's text is made.
        std::map<QByteArray, QByteArray> mimes;  // section -> BODY[section.MIME] as it came (NIL: empty)
        std::map<QByteArray, QByteArray> bodies; // section -> BODY[section], or its first bytes
        std::set<QByteArray> cut;                // sections whose body may be only their first bytes
        QString body;                            // the excerpt, once textsDone
        bool structureKnown = false;
        bool needsWhole = false; // the beginnings were not enough: the sections come again, whole
        bool textsDone = false;
        bool reportedBefore = false; // taken again only by a mark held back at now: not reported twice
        bool arrivedSince = false;   // taken by its UID: it arrived since the last check
    };
    bool fromMemory(const ExaminedLetter* e) const;
    void takeInSearchOrder(const std::vector<quint32>& distinct, const std::map<quint32, LetterHeader>& fetched);
    void readCapabilities(const ImapResponse& r);
    void oauthLogin();
    void readEsearch(const std::vector<ImapToken>& tokens, const QByteArray& tag);
    void rememberHandedOver(const CheckResult& handedOver);
    std::vector<quint32> lettersToFetchWhole();
    void fetchTextGroup(const QByteArrayList& sections, const std::vector<quint32>& uids, bool whole);
    void takeTextItems(Letter& l, const ImapResponse& r, bool whole) const;
    void makeText(Letter& l, bool final) const;
    void throwIfAborted() const;

    ImapSession& m_imap;
    const AListEm& m_em;
    const bool m_otobrTextEm;
    const ImapAbort* m_abort;
    AccessTokenSource* const m_tokens;
    const int m_tokenTimeoutMs;
    const qsizetype m_textPrefixBytes;
    const qint64 m_wholeTextBytesPerLetter;
    const qint64 m_wholeTextBytesPerCheck;
    const qsizetype m_examinedBytes;
    LetterCounter m_counter;
    QByteArrayList m_capabilities; // in capitals, as the server last announced them
    bool m_capabilitiesKnown = false;
    quint32 m_uidValidity = 0;
    std::vector<quint32> m_unseen;
    const ExaminedLetters* m_known = nullptr; // the account's memory, when it is of this mailbox
    int m_headersFetched = 0;
    std::shared_ptr<ExaminedLetters> m_examined; // this check's memory, once the headers are done
    std::vector<Letter> m_taken;
    std::map<quint32, Letter*> m_byUid; // into m_taken, once the headers are done
    bool m_headersDone = false;
    // Letters known so far (remembered, or whose header arrived), for a check that fails while
    // reading the headers: it counts them as a complete check would.
    qint32 m_deliveredSoFar = 0;
};

// At most this many unseen letters from one compact search answer ("1:4294967295" is a few bytes).
inline constexpr size_t kMaxUnseenLetters = 1000000;

// Sender names and subjects are cut to this many UTF-16 units: a megabyte subject would otherwise
// freeze the alert that shows it.
inline constexpr int kLetterFieldMaxLength = 1000;

// A letter record from its header facts and its text, with the account's fields copied in.
AListPism makeLetter(const AListEm& em, const LetterHeader& header, const QString& body);
