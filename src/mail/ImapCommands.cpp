// The commands of a check as plain text; see ImapCommands.h.
#include "ImapCommands.h"

#include <algorithm>

std::vector<ImapArg> loginCommand(const QString& login, const QString& domain, const QString& password) {
    const QByteArray user = (login + QLatin1Char('@') + domain).toUtf8();
    return {ImapArg::raw("LOGIN"), ImapArg::string(user), ImapArg::string(password.toUtf8())};
}

QByteArray uidSet(std::vector<quint32> uids) {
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

QByteArray headerFetch(const std::vector<quint32>& uids) {
    return "UID FETCH " + uidSet(uids) + " (UID BODY.PEEK[HEADER.FIELDS (DATE FROM SUBJECT CONTENT-TYPE)])";
}

QByteArray structureFetch(const std::vector<quint32>& uids) {
    return "UID FETCH " + uidSet(uids) + " (UID BODYSTRUCTURE)";
}

QByteArray textFetch(const std::vector<quint32>& uids, const QByteArrayList& sections, qsizetype prefixBytes) {
    QByteArray items = "UID";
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
