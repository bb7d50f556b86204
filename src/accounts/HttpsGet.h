// One HTTPS GET with libcurl, for the server directory download. The directory decides where the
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
};

struct HttpsResponse {
    bool ok = false;
    long status = 0;     // HTTP status, 0 when no response came
    QString contentType; // as the server declared it
    QByteArray body;
    QString error; // one line, empty when ok
};

HttpsResponse HttpsGet(const HttpsRequest& request);

// The body as text, decoded by the charset that the Content-Type declares; UTF-8 when it declares
// none or one we do not know.
QString DecodeHttpBody(const QByteArray& body, const QString& contentType);
