// Parsing, downloading and the start-up order of the IMAP server directory; see ImapDirectory.h.
#include "ImapDirectory.h"

#include "Paths.h"

#include <QFile>

#include <algorithm>

#ifndef LORVU_DIRECTORY_HOST
#define LORVU_DIRECTORY_HOST ""
#endif

namespace {
// Column layout, 1-based as in the file's description: domain 1-29, host 30-69, port 70 on.
constexpr int kHostColumn = 30;
// Both columns are 1-based, so parseDirectory subtracts 1: the host starts at offset 29 and is 40
// characters wide, the port starts at offset 69.
constexpr int kPortColumn = 70;
} // namespace

// Walks the text line by line and cuts each line by position, so a short line simply lacks its
// later fields: one of 20 characters gives a domain, an empty host and port 993. Blank lines do
// not count towards limit.
std::vector<AListImap> parseDirectory(const QString& text, qsizetype limit) {
    std::vector<AListImap> out;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n && qsizetype(out.size()) < limit) {
        qsizetype end = pos;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        const QStringView line = QStringView(text).mid(pos, end - pos);
        if (!line.trimmed().isEmpty()) {
            AListImap e;
            e.Url = line.mid(0, kHostColumn - 1).trimmed().toString();
            if (line.size() >= kHostColumn)
                e.UrlImap = line.mid(kHostColumn - 1, kPortColumn - kHostColumn).trimmed().toString();
            bool ok = false;
            // toInt clears ok for letters, an empty field or a number too large for int, and the
            // default port is then used.
            const int port = line.size() >= kPortColumn ? line.mid(kPortColumn - 1).trimmed().toInt(&ok) : 0;
            e.PortImap = ok ? port : kDefaultImapPort;
            out.push_back(std::move(e));
        }
        // CR LF, LF and CR all end a line; a break at the very end opens no further line.
        if (end < n && text[end] == QLatin1Char('\r') && end + 1 < n && text[end + 1] == QLatin1Char('\n'))
            ++end;
        // For "a\r\nb" end moves from 1 to 2 and pos becomes 3, the start of "b". Without the
        // extra step the LF would be read as a blank line of its own.
        pos = end + 1;
    }
    return out;
}

QString directoryUrl() {
    const QString host = QStringLiteral(LORVU_DIRECTORY_HOST).trimmed();
    if (host.isEmpty())
        return {};
    return QStringLiteral("https://") + host + QStringLiteral("/download/") + kDirectoryFileName;
}

HttpsRequest defaultDirectoryRequest() {
    HttpsRequest r;
    r.url = directoryUrl();
    return r;
}

QString shippedDirectoryPath(const AppState& st) {
    return DobavSlash(st.PapkaProg) + kDirectoryFileName;
}

// Appends the entries of a directory text, never past what the data file can keep.
static void appendEntries(AppState& st, const QString& text) {
    // The size is made signed before subtracting, so a list already over the limit gives a
    // negative number, raised to 0, rather than a huge unsigned one.
    const qsizetype room = std::max<qsizetype>(0, kMaxImapEntries - qsizetype(st.ListImap.size()));
    for (auto& e : parseDirectory(text, room))
        st.ListImap.push_back(std::make_unique<AListImap>(std::move(e)));
}

bool ZagruzkaImap(AppState& st, const HttpsRequest& request, const HttpsGetFn& get, QString* error) {
    // Tested before get is called, so an empty address costs no request.
    if (request.url.isEmpty()) {
        if (error)
            *error = QStringLiteral("no directory address");
        return false;
    }
    const HttpsResponse r = get(request);
    if (!r.ok) {
        if (error)
            *error = r.error;
        return false;
    }
    // Success means that the download worked; a body with only blank lines also returns true and
    // adds nothing.
    appendEntries(st, DecodeHttpBody(r.body, r.contentType));
    return true;
}

bool readDirectoryFile(AppState& st, const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = path + QStringLiteral(": ") + f.errorString();
        return false;
    }
    appendEntries(st, QString::fromUtf8(f.readAll()));
    return true;
}

// Calls get directly, so it blocks until the request ends.
void prepareDirectory(AppState& st, const HttpsRequest& request, const HttpsGetFn& get) {
    if (!st.ListImap.empty())
        return;
    ZagruzkaImap(st, request, get);
    // Tests the list rather than the result of ZagruzkaImap, so a download that succeeded without
    // entries also falls back to the shipped file.
    if (st.ListImap.empty())
        readDirectoryFile(st, shippedDirectoryPath(st));
}
