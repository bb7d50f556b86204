// The uncompressed content of the data file: the settings, the server directory, the accounts
// and the reminders as one flat little-endian layout, written as version "2.19b" and read as
// "2.19a" or "2.19b". This layer neither touches the disk nor compresses; DataFile.h does both.
#pragma once

#include "DataProtection.h"
#include "State.h"

#include <QByteArray>
#include <QString>

// Longest texts the file keeps; ZapisDannyh cuts to these, in memory too.
inline constexpr int kMaxFileNameLength = 299;     // FZvuk, FZvukN, FileLang
inline constexpr int kMaxKompIdLength = 29;        // the computer identifier
inline constexpr int kMaxDirectoryTextLength = 49; // directory texts
inline constexpr int kMaxRecordTextLength = 99;    // account texts, the account password, reminder names

// Most entries each list may hold in the file. Far above what anyone keeps, and low enough that
// a small hostile file cannot make the reader build millions of records: a count above its limit
// is damage, and a save of a longer list is refused rather than written unreadable.
inline constexpr qint32 kMaxImapEntries = 10000;
inline constexpr qint32 kMaxAccounts = 1000;
inline constexpr qint32 kMaxReminders = 10000;

// The largest uncompressed content the reader takes. The lists at their limits with every text
// at its longest come to about 12 MiB.
inline constexpr quint32 kMaxContentSize = 32u << 20;

struct ContentReadResult {
    QString version;       // the tag found in the header (empty when there is no header)
    bool known = false;    // "2.19a" or "2.19b"; with any other tag nothing was read
    bool complete = false; // every field was there; otherwise the fields before the damage stay
};

// Cuts every text that has a limit to it, and turns an older plain start-up password into its
// hash text: the first step of every save, applied to the state itself.
void cutTextsToLimits(AppState& s);

// The content as ZapisDannyh writes it, from the state as it is (call cutTextsToLimits first).
// Account passwords go in protected; throws std::runtime_error when protection fails or a list
// is longer than its limit.
QByteArray buildContent(const AppState& s, DataProtection& protection);

// Reads a content into Nastr and appends its entries to ListImap, ListEm and ListSob. Never reads
// past the end of `content`; a record cut off by the end is not appended. A list whose count is
// above its limit, or more than the rest of the content can hold, is not read at all. Never
// throws: running out of memory ends the read like damage.
ContentReadResult parseContent(const QByteArray& content, AppState& s, DataProtection& protection);

// What an account's sealed password is bound to: its login, domain and host as the file keeps
// them. A sealed password moved to a record with any of the three changed no longer opens.
QByteArray accountPasswordBinding(const QString& login, const QString& domain, const QString& host);

// The account password as read from the file: a text of up to 99 characters is an older plain
// password; a longer one is Base64 of protected bytes, empty when they cannot be unprotected
// under `binding` (accountPasswordBinding of the record it was read from).
QString accountPasswordFromStored(const QString& stored, const QByteArray& binding, DataProtection& protection);
// The stored form of an account password (cut to 99 characters, protected under `binding`,
// Base64).
QString storedAccountPassword(const QString& plain, const QByteArray& binding, DataProtection& protection);
