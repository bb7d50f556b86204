/*
 * Runs one whole check of an account in a single blocking call: log in, select INBOX, collect the
 * UIDs of unseen letters, then handle them one after another. Response handlers pass what the
 * server sends into local variables, which the code reads once the command has returned. The
 * counter decides from each letter's date whether it goes into the result, and also supplies the
 * count and the new mark. An ImapError ends the conversation early, but the result and the
 * statistics are still filled in.
 */
#include "LegacyCheck.h"

#include "MimeText.h"
#include "SystemClock.h"

CheckResult LegacyCheck(const AListEm& em, bool otobrTextEm, const CheckOptions& options, CheckStats* stats) {
    static const SystemClock systemClock;
    const Clock& clock = options.clock ? *options.clock : systemClock;
    ImapAbort abort;
    TlsConnection conn(abort, options.timeouts);
    ImapSession imap(conn, options.limits);
    LetterCounter counter(em.ProvEm, clock);
    CheckResult result;
    result.EmId = em.Id;
    try {
        if (options.startDelayMs > 0)
            abort.sleep(options.startDelayMs);
        conn.open(em.HostIMAP, quint16(em.PortIMAP));
        imap.greeting();
        imap.command("CAPABILITY");
        imap.command({ImapArg::raw("LOGIN"), ImapArg::string((em.Login + QLatin1Char('@') + em.Domain).toUtf8()),
                      ImapArg::string(em.Parol.toUtf8())});
        imap.command("CAPABILITY");
        imap.command("SELECT INBOX");
        std::vector<quint32> uids;
        imap.command("UID SEARCH UNSEEN", [&](ImapResponse& r) {
            // A reply with the tokens SEARCH 4 7 adds UIDs 4 and 7; a bare SEARCH adds none, and
            // the loop below is then skipped.
            if (!r.tokens.empty() && r.tokens[0].isAtom("SEARCH"))
                for (size_t i = 1; i < r.tokens.size(); ++i)
                    uids.push_back(r.tokens[i].text.toUInt());
        });
        for (quint32 uid : uids) {
            QByteArray letter;
            bool delivered = false;
            const QByteArray u = QByteArray::number(uid);
            imap.command(
                "UID FETCH " + u + " (RFC822)",
                [&](ImapResponse& r) {
                    // In a reply such as 3 FETCH (UID 7 RFC822 ...) the list is the third token.
                    // Its items alternate between name and value, hence the steps of two; the i +
                    // 1 bound keeps a name without a value from being read past the end.
                    if (r.tokens.size() < 3 || r.tokens[2].kind != ImapToken::List)
                        return;
                    const auto& items = r.tokens[2].items;
                    for (size_t i = 0; i + 1 < items.size(); i += 2)
                        if (items[i].isAtom("RFC822") && items[i + 1].kind == ImapToken::String) {
                            letter = items[i + 1].text;
                            delivered = true;
                        }
                },
                true);
            // Tested instead of the letter's size, so an empty letter still counts while a UID
            // that brought no letter does not.
            if (delivered) {
                const LetterHeader z = parseLetterHeader(headerOfLetter(letter));
                if (counter.add(z.DT))
                    result.Letters.append(
                        makeLetter(em, z, otobrTextEm ? letterExcerpt(textPartsOfLetter(letter)) : QString()));
            }
            QByteArrayList flags;
            imap.command("UID FETCH " + u + " (FLAGS)", [&](ImapResponse& r) {
                if (r.tokens.size() < 3 || r.tokens[2].kind != ImapToken::List)
                    return;
                const auto& items = r.tokens[2].items;
                for (size_t i = 0; i + 1 < items.size(); i += 2)
                    if (items[i].isAtom("FLAGS"))
                        for (const ImapToken& f : items[i + 1].items)
                            flags.append(f.text);
            });
            // STORE with plain FLAGS replaces the whole set, so the other flags have to be sent
            // back with it: \Seen \Flagged becomes FLAGS (\Flagged). Without \Seen there is
            // nothing to undo and no command is sent.
            if (flags.removeAll("\\Seen") > 0) {
                flags.removeAll("\\Recent"); // not a flag a client may store
                imap.command("UID STORE " + u + " FLAGS (" + flags.join(' ') + ")");
            }
        }
        imap.command("LOGOUT");
        result.Completed = true;
    } catch (const ImapError& e) {
        result.Error = e.message;
    }
    // Reached after a failure as well, so a check that broke off at the third letter still reports
    // the first two.
    result.KolEm = counter.count();
    result.ProvEm = counter.mark();
    if (stats) {
        stats->bytesReceived = conn.bytesReceived();
        stats->bytesSent = conn.bytesSent();
        stats->commands = imap.commandsSent();
    }
    return result;
}
