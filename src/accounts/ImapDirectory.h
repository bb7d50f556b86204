// The IMAP server directory: which host and port serve a mail domain. It is a fixed-column text
// file (domain in columns 1-29, host in 30-69, port from 70), downloaded once over HTTPS when the
// data file brought no directory, with a copy of common providers shipped beside the program as
// the fallback, so that a first start without network still offers domains.
#pragma once

#include "DataFileContent.h"
#include "HttpsGet.h"
#include "State.h"

#include <functional>
#include <vector>

// The port of an entry whose port field is missing or unreadable.
constexpr qint32 kDefaultImapPort = 993;

// One entry per line, in order, at most `limit` of them (the rest of the text is not looked at).
// A blank line (empty or only blanks) gives no entry: a directory of nothing but line breaks
// would otherwise fill the list with millions of empty domains.
std::vector<AListImap> parseDirectory(const QString& text, qsizetype limit = kMaxImapEntries);

// The name of the directory file, both on the web host and beside the program.
inline const QString kDirectoryFileName = QStringLiteral("lorvumailimap.txt");

// "https://<host>/download/lorvumailimap.txt" on the host chosen when the program was built, or
// empty when the build names no host (then only the shipped file is used).
QString directoryUrl();

// The request for directoryUrl() with the program's time-outs and the system trust store.
HttpsRequest defaultDirectoryRequest();

// The path of the shipped directory file in the program's folder.
QString shippedDirectoryPath(const AppState& st);

using HttpsGetFn = std::function<HttpsResponse(const HttpsRequest&)>;

// Downloads the directory and appends its entries to ListImap, up to kMaxImapEntries in all (what
// the data file can keep). On any failure ListImap is left
// as it was and the reason is put in *error (when given); nothing is shown to the user.
bool ZagruzkaImap(AppState& st, const HttpsRequest& request, const HttpsGetFn& get = HttpsGet,
                  QString* error = nullptr);

// Appends the entries of a directory file on disk (UTF-8); false when it cannot be read.
bool readDirectoryFile(AppState& st, const QString& path, QString* error = nullptr);

// The start-up step: only when ListImap is empty, download it, and when that gives nothing read
// the shipped file. A directory that came from the data file sends no request.
void prepareDirectory(AppState& st, const HttpsRequest& request, const HttpsGetFn& get = HttpsGet);
