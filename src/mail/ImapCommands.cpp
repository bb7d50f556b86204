// The commands of a check as plain text; see ImapCommands.h.
#include "ImapCommands.h"

#include <algorithm>

std::vector<ImapArg> loginCommand(const QString& login, const QString& domain, const QString& password) {
    // The domain is joined on even when it is empty, which leaves a trailing "@".
    const QByteArray user = (login + QLatin1Char('@') + domain).toUtf8();
    return {ImapArg::raw("LOGIN"), ImapArg::string(user), ImapArg::string(password.toUtf8())};
}

QByteArray uidSet(std::vector<quint32> uids) {
    // The run search below needs this order, and a repeated UID would break a run in two and be
    // written twice.
    std::sort(uids.begin(), uids.end());
    uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
    QByteArray out;
    for (size_t i = 0; i < uids.size();) {
        size_t j = i;
        // Extends j to the end of the run that starts at i: 3,4,5,9 gives "3:5", then "9" alone.
        // An empty list gives an empty string, which is no valid set, so the fetch builders need
        // at least one UID.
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

bool parseUidSet(const QByteArray& set, std::vector<quint32>& out, size_t maxCount) {
    if (set.isEmpty())
        return false;
    auto number = [](const QByteArray& text, quint32& n) {
        // The first digit must be 1 to 9, which refuses 0, "*", signs and leading blanks; toUInt
        // then fails on anything above 4294967295.
        bool ok = !text.isEmpty() && text.front() >= '1' && text.front() <= '9';
        n = ok ? text.toUInt(&ok) : 0;
        return ok;
    };
    size_t total = out.size();
    for (const QByteArray& part : set.split(',')) {
        const qsizetype colon = part.indexOf(':');
        quint32 first = 0, last = 0;
        if (!number(colon < 0 ? part : part.left(colon), first))
            return false;
        if (colon < 0)
            last = first;
        else if (!number(part.mid(colon + 1), last))
            return false;
        const quint64 span = quint64(qMax(first, last)) - qMin(first, last) + 1;
        // Checked before the range is expanded. With maxCount 10 and 8 UIDs counted, "1:3" spans 3
        // and is refused. The qMin keeps the subtraction from wrapping when `out` came in over the
        // limit. UIDs of earlier parts stay in `out` after a failure.
        if (span > maxCount - qMin<quint64>(maxCount, total))
            return false;
        total += span;
        // The end is tested after the push, so a range up to 4294967295 stops there instead of
        // wrapping to 0.
        for (quint32 uid = first;; last >= first ? ++uid : --uid) {
            out.push_back(uid);
            if (uid == last)
                break;
        }
    }
    return true;
}

QByteArray unseenSearch(bool esearch) {
    return esearch ? QByteArray("UID SEARCH RETURN (ALL) UNSEEN") : QByteArray("UID SEARCH UNSEEN");
}

QByteArray headerFetch(const std::vector<quint32>& uids) {
    return "UID FETCH " + uidSet(uids) + " (UID BODY.PEEK[HEADER.FIELDS (DATE FROM SUBJECT CONTENT-TYPE)])";
}

QByteArray structureFetch(const std::vector<quint32>& uids) {
    return "UID FETCH " + uidSet(uids) + " (UID BODYSTRUCTURE)";
}

QByteArray textFetch(const std::vector<quint32>& uids, const QByteArrayList& sections, qsizetype prefixBytes) {
    QByteArray items = "UID";
    // Section "1" with 2048 bytes gives " BODY.PEEK[1.MIME] BODY.PEEK[1]<0.2048>".
    for (const QByteArray& s : sections)
        items += " BODY.PEEK[" + s + ".MIME] BODY.PEEK[" + s + "]<0." + QByteArray::number(prefixBytes) + ">";
    return "UID FETCH " + uidSet(uids) + " (" + items + ")";
}

QByteArray wholeTextFetch(const std::vector<quint32>& uids, const QByteArrayList& sections) {
    QByteArray items = "UID";
    for (const QByteArray& s : sections)
        items += " BODY.PEEK[" + s + "]";
    return "UID FETCH " + uidSet(uids) + " (" + items + ")";
}
