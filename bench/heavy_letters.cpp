// What heavy letters cost the maintenance tool's check with texts: CPU time and peak resident
// memory of `lorvu-mail-tool check --text` (a child process, measured with wait4) against a private
// Dovecot holding, in turn, one letter with a 2 MB HTML part of "<style></style>" repeated, and 100
// unseen letters with 1 MB texts each (plain, HTML, base64 and quoted-printable in turn). Run by
// hand: bench_heavy_letters [path/to/lorvu-mail-tool], the tool beside the benchmark by default.
#include "DovecotServer.h"
#include "ToolRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The mailbox the letters go to; it must match the --login and --domain values passed to the tool,
// or the check would look elsewhere.
const QString kUser = QStringLiteral("user@example.test");

// Ends with the blank line that closes the header, so callers append the body directly. Dates are
// one minute apart: letter 0 is at 08:00 and letter 99 at 09:39.
QByteArray letterHead(int i, const QByteArray& contentType, const QByteArray& encoding) {
    const QDateTime date = QDateTime(QDate(2026, 12, 1), QTime(8, 0)).addSecs(qint64(i) * 60);
    return "From: Sender <s@example.org>\r\nSubject: Heavy " + QByteArray::number(i) +
           "\r\nDate: " + date.toString(Qt::RFC2822Date).toLatin1() +
           "\r\nMIME-Version: 1.0\r\nContent-Type: " + contentType + "\r\nContent-Transfer-Encoding: " + encoding +
           "\r\n\r\n";
}

// MIME limits base64 lines to 76 characters. mid() stops at the end of the data, so 100 characters
// become lines of 76 and 24, and empty input gives empty output.
QByteArray wrapped(const QByteArray& b64) {
    QByteArray out;
    for (qsizetype k = 0; k < b64.size(); k += 76)
        out += b64.mid(k, 76) + "\r\n";
    return out;
}

// About 1 MB of text in one of four shapes.
QByteArray megabyteLetter(int i) {
    // The size is counted in UTF-8 bytes, where a Cyrillic letter takes two, and the text passes 1
    // MB by less than one line.
    QByteArray lines;
    for (int n = 0; lines.size() < (1 << 20); ++n)
        lines += "Line " + QByteArray::number(n) + " of a long letter, " + QByteArray("Текст письма. ") +
                 QByteArray(40, 'x') + "\r\n";
    // The shape follows the index, so 100 letters give 25 of each.
    switch (i % 4) {
    case 0:
        return letterHead(i, "text/plain; charset=utf-8", "8bit") + lines;
    case 1:
        return letterHead(i, "text/html; charset=utf-8", "8bit") + "<html><body><p>" + lines + "</p></body></html>\r\n";
    case 2:
        return letterHead(i, "text/plain; charset=utf-8", "base64") + wrapped(lines.toBase64());
    default: {
        QByteArray qp = lines;
        qp.replace("=", "=3D");
        return letterHead(i, "text/plain; charset=us-ascii", "quoted-printable") + qp;
    }
    }
}

// Output that is missing or is not a JSON object shows up as 0 letters and an empty text, not as
// an error, so read the row together with its exit code. ru_maxrss is in kilobytes on Linux, hence
// the division by 1024.
void report(const char* what, const ToolRun& r) {
    const QJsonObject o = QJsonDocument::fromJson(r.output).object();
    const QJsonArray letters = o.value(QStringLiteral("letters")).toArray();
    const QString body = letters.isEmpty() ? QString() : letters[0].toObject().value(QStringLiteral("Body")).toString();
    std::printf("%-44s exit %d, CPU %.2f s, wall %.2f s, peak RSS %.1f MB, %lld letters, first text \"%s\"\n", what,
                r.exitCode, r.cpuSeconds, r.wallSeconds, r.peakKb / 1024.0, static_cast<long long>(letters.size()),
                qPrintable(body.left(40)));
    // Shows each finished row at once even when the output goes to a pipe or file, as the next run
    // can take long.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString tool = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QCoreApplication::applicationDirPath() + QStringLiteral("/lorvu-mail-tool");
    // Declared before the server, so it is destroyed after it and the server's directory outlives
    // the server object.
    QTemporaryDir tmp(QStringLiteral("/tmp/lorvu-bench-XXXXXX"));
    DovecotServer server(tmp.path() + QStringLiteral("/dovecot"));
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "dovecot: %s\n", qPrintable(error));
        return 1;
    }
    // Must be set before runTool, whose child inherits the environment. OpenSSL takes its default
    // CA file from this variable, which lets the tool verify the private server's certificate.
    qputenv("SSL_CERT_FILE", server.caFile().toLocal8Bit());
    const QString passwordFile = tmp.filePath(QStringLiteral("password"));
    QFile pw(passwordFile);
    // "secret" and the line feed make 7 bytes; a short write ends the benchmark.
    if (!pw.open(QIODevice::WriteOnly) || pw.write("secret\n") != 7)
        return 1;
    // QFile buffers writes, so closing puts the password on disk before the child process reads
    // it.
    pw.close();
    const QStringList args{QStringLiteral("check"),
                           QStringLiteral("--host"),
                           QStringLiteral("localhost"),
                           QStringLiteral("--port"),
                           QString::number(server.port()),
                           QStringLiteral("--login"),
                           QStringLiteral("user"),
                           QStringLiteral("--domain"),
                           QStringLiteral("example.test"),
                           QStringLiteral("--password-file"),
                           passwordFile,
                           QStringLiteral("--text"),
                           QStringLiteral("--timeout"),
                           QStringLiteral("600")};
    // Both runs can share this file because runTool truncates it when the child starts.
    const QString outFile = tmp.filePath(QStringLiteral("out.json"));
    std::printf("tool: %s\n", qPrintable(tool));

    // The unit is 15 bytes long, so 2097152 / 15 gives 139810 repeats, or 2097150 bytes.
    const QByteArray styles = QByteArray("<style></style>").repeated((2 << 20) / 15);
    if (!server.deliver(kUser, letterHead(0, "text/html; charset=utf-8", "8bit") + styles + "<p>Hello</p>\r\n"))
        return 1;
    report("1 letter, 2 MB of <style></style>", runTool(tool, args, outFile));

    // Without this the second check would also find the style letter, and its cost would blur the
    // figures for the 100 letters.
    if (!server.clear(kUser))
        return 1;
    // One failed delivery stops the benchmark, since the row's label promises 100 letters.
    for (int i = 0; i < 100; ++i)
        if (!server.deliver(kUser, megabyteLetter(i))) {
            std::fprintf(stderr, "cannot deliver letter %d\n", i);
            return 1;
        }
    // Each run is a new process, so this peak memory owes nothing to the first run.
    report("100 unseen letters with 1 MB texts", runTool(tool, args, outFile));
    return 0;
}
