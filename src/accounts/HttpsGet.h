// One HTTPS request with libcurl: the GET of the server directory download, and the form POST of
// the token endpoints of the browser sign-in. The directory decides where the
// users' mail passwords go, so the fetch speaks https only, verifies the peer's certificate and
// host name against the system trust store (or a CA file given by tests), follows no redirect to
// anything but https, and gives up after short connect and total time-outs so that a dead
// network cannot hold the window for long.
#pragma once

#include <QByteArray>
#include <QString>

struct HttpsRequest {
    QString url;
    QString caFile;              // extra trust anchor (tests); empty means the system store only
    int connectTimeoutMs = 5000; // name lookup and TLS handshake included
    int totalTimeoutMs = 15000;
    qint64 maxBytes = 4 * 1024 * 1024; // the directory is a few kilobytes; refuse anything huge
    // A POST of this form (application/x-www-form-urlencoded) when not empty; it is never
    // redirected, and an error status keeps its body (the token endpoints explain in it).
    QByteArray postForm;
    // Plain http to 127.0.0.1, which never leaves this computer: the tests' own token servers.
    bool allowLoopbackHttp = false;
};

struct HttpsResponse {
    bool ok = false;
    long status = 0;     // HTTP status, 0 when no response came
    QString contentType; // as the server declared it
    QByteArray body;
    QString error; // one line, empty when ok
};

HttpsResponse HttpsGet(const HttpsRequest& request);

// The form encoding of one value (RFC 3986 unreserved characters kept, everything else %XX).
QByteArray FormValue(const QString& value);

// The body as text, decoded by the charset that the Content-Type declares; UTF-8 when it declares
// none or one we do not know.
QString DecodeHttpBody(const QByteArray& body, const QString& contentType);
