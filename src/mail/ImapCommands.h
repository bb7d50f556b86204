// The commands of a check as plain text, built by pure functions so that each can be read and
// tested on its own: the LOGIN arguments, the UID sets and the kinds of UID FETCH. The check
// never changes the mailbox: every fetch uses BODY.PEEK, which leaves \Seen alone.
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
