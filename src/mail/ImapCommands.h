// The commands of a check as plain text, built by pure functions so that each can be read and
// tested on its own: the LOGIN arguments, the UID sets, the search for unseen letters and the
// kinds of UID FETCH; and the reading of a UID set a server sends back. The check never changes
// the mailbox: every fetch uses BODY.PEEK, which leaves \Seen alone.
#pragma once

#include "ImapSession.h"

#include <QByteArrayList>
#include <QString>

#include <vector>

// LOGIN with the user name "login@domain" and the password, both as IMAP strings.
std::vector<ImapArg> loginCommand(const QString& login, const QString& domain, const QString& password);

// The compact form of a UID set: "3:5,9,11:12" (RFC 3501 section 9, sequence-set), sorted, each
// UID once.
QByteArray uidSet(std::vector<quint32> uids);

// The inverse of uidSet, for a set the server sends ("1:5,9", a range may run downwards): the
// UIDs in the order written, appended to `out`. False on anything else, "*" included, or when it
// would make more than `maxCount` UIDs in all (a few bytes can name four billion).
bool parseUidSet(const QByteArray& set, std::vector<quint32>& out, size_t maxCount);

// The UIDs of the unseen letters: with ESEARCH (RFC 4731) as one compact set, "* ESEARCH (TAG
// "L3") UID ALL 1:500", else the plain list of every UID, "* SEARCH 1 2 3 ... 500".
QByteArray unseenSearch(bool esearch);

// The header fields a letter record needs, for every unseen letter at once.
QByteArray headerFetch(const std::vector<quint32>& uids);

// The structures of the letters taken, to find their text parts.
QByteArray structureFetch(const std::vector<quint32>& uids);

// The MIME header and the first `prefixBytes` bytes of each text section, for letters that share
// those sections. The server names each partial body "BODY[n]<0>" in its answer (RFC 3501 section
// 7.4.2) and sends less when the section is shorter.
QByteArray textFetch(const std::vector<quint32>& uids, const QByteArrayList& sections, qsizetype prefixBytes);

// The whole body of each text section, for the letters whose beginnings did not give their text.
QByteArray wholeTextFetch(const std::vector<quint32>& uids, const QByteArrayList& sections);
