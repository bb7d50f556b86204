// lorvu-mail-tool directory: shows how the program reads an IMAP server directory, from a file
// or from a download, as JSON in the file's order. Useful to check a directory before it is
// published and to see what a first start would receive.
#include "ImapDirectory.h"
#include "ToolCommand.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

namespace {
QString jsonString(const QString& s) {
    const QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(a.mid(1, a.size() - 2)); // drop the array's brackets
}

// Keys in the order of the record's fields, which QJsonObject would sort away.
void printEntries(const std::vector<AListImap>& entries) {
    QString out = QStringLiteral("[");
    for (size_t i = 0; i < entries.size(); ++i) {
        const AListImap& e = entries[i];
        out += QStringLiteral("%1\n  {\"Url\": %2, \"UrlImap\": %3, \"PortImap\": %4}")
                   .arg(i ? QStringLiteral(",") : QString(), jsonString(e.Url), jsonString(e.UrlImap))
                   .arg(e.PortImap);
    }
    out += entries.empty() ? QStringLiteral("]\n") : QStringLiteral("\n]\n");
    std::fputs(out.toUtf8().constData(), stdout);
}

int run(const QStringList& args) {
    const QString sub = args.value(0);
    if (sub == QLatin1String("parse") && args.size() == 2) {
        QFile f(args[1]);
        if (!f.open(QIODevice::ReadOnly))
            throw ToolError{args[1] + QStringLiteral(": ") + f.errorString()};
        printEntries(parseDirectory(QString::fromUtf8(f.readAll())));
        return 0;
    }
    if (sub == QLatin1String("fetch") && (args.size() == 2 || (args.size() == 4 && args[2] == QLatin1String("--ca")))) {
        HttpsRequest req;
        req.url = args[1];
        if (args.size() == 4)
            req.caFile = args[3];
        const HttpsResponse r = HttpsGet(req);
        if (!r.ok)
            throw ToolError{req.url + QStringLiteral(": ") + r.error};
        printEntries(parseDirectory(DecodeHttpBody(r.body, r.contentType)));
        return 0;
    }
    throw ToolError{QStringLiteral("usage: lorvu-mail-tool directory parse FILE | directory fetch URL [--ca CAFILE]")};
}

const ToolCommand cmd("directory", "directory parse FILE | directory fetch URL [--ca CAFILE]", run);
} // namespace
