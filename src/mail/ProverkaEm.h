// One check of one account, start to end, on the calling thread: the IMAP exchange and the rules
// that turn unseen letters into a count, a raised mark and new letter records.
//
// The exchange never changes the mailbox. The folder is opened with EXAMINE (read-only, so not even
// \Recent is touched) and every fetch uses BODY.PEEK, which leaves \Seen alone; no STORE is sent.
// It costs a fixed number of round trips whatever the number of letters: the Date, From, Subject
// and Content-Type fields of all unseen letters in one UID FETCH; then, only while texts are shown
// and only for the letters taken, their structures in one UID FETCH, and their text parts (never an
// attachment) in one UID FETCH per distinct set of text sections.
#pragma once

#include "CheckRunner.h"
#include "Clock.h"
#include "ImapSession.h"
#include "TlsConnection.h"

#include <functional>

struct CheckOptions {
    int startDelayMs = 300;
    ImapTimeouts timeouts;
    ImapLimits limits;
    const Clock* clock = nullptr; // the system clock when null
};

struct CheckStats {
    qint64 bytesReceived = 0;
    qint64 bytesSent = 0;
    int commands = 0;
};

// Runs one check. Never throws: a failure ends the check and is reported in the result's Error,
// with what was gathered before it. `abort` may be raised from another thread at any time.
CheckResult ProverkaEm(const AListEm& em, bool otobrTextEm, const CheckOptions& options, const ImapAbort& abort,
                       CheckStats* stats = nullptr);

// The same check over a transport that `connect` opens; a throw from `connect` fails the check
// like any other failure. Tests drive it with recorded transcripts.
CheckResult ProverkaEm(ImapTransport& link, const std::function<void()>& connect, const AListEm& em, bool otobrTextEm,
                       const CheckOptions& options, CheckStats* stats = nullptr);

// The counting rule, shared by every way of getting the letters. Letters are offered in the order
// the server listed them; each one delivered counts; one dated strictly after the mark is taken and
// raises the mark to its date, but never past now.
class PodschetPisem {
public:
    PodschetPisem(double mark, const Clock& clock) : m_mark(mark), m_clock(clock) {}
    // True when the letter is taken.
    bool dobavit(double dt);
    qint32 kol() const { return m_kol; }
    double mark() const { return m_mark; }

private:
    double m_mark;
    const Clock& m_clock;
    qint32 m_kol = 0;
};

// A letter record from its header facts and its text, with the account's fields copied in.
AListPism SdelatPismo(const AListEm& em, const struct LetterHeader& z, const QString& body);

// The compact form of a UID set: "3:5,9,11:12" (RFC 3501 section 9, sequence-set).
QByteArray UidSet(std::vector<quint32> uids);
