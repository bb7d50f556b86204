// What one response can make the maintenance tool's check hold: peak resident memory of
// `lorvu-mail-tool check` (a child process, measured with wait4) against a TLS server in this
// process that answers LOGIN and then sends one huge response, in turn 16 MiB of "()" pairs and
// of "a " pairs (lines of 1 MiB joined by empty literals, so no line limit stops them) and a SEARCH
// of a million UIDs, the largest real response the limits let through. The server never reads: its text holds
// the answers to every command the check sends. Run by hand:
//   bench_hostile_response [path/to/lorvu-mail-tool] [MiB of "()", 16 by default]
#include "ToolRun.h"
#include "TrickleServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QByteArray kHello = "* OK [CAPABILITY IMAP4rev1] hostile\r\nL1 OK [CAPABILITY IMAP4rev1] in\r\n";

// `mib` MiB of `pair` (two bytes) in one untagged response, then the answers to the rest of a check.
QByteArray pairs(const QByteArray& pair, int mib) {
    const QByteArray line = pair.repeated(512 * 1024);
    QByteArray text = kHello + "* ";
    for (int i = 0; i < mib; ++i)
        text += line + (i + 1 < mib ? " {0}\r\n" : "\r\n");
    return text + "L2 OK [READ-ONLY] examined\r\n* SEARCH\r\nL3 OK found\r\nL4 OK bye\r\n";
}

// A SEARCH of `count` UIDs; the header fetch of them finds none, so the check ends at once.
QByteArray bigSearch(int count) {
    QByteArray text = kHello + "L2 OK [READ-ONLY] examined\r\n* SEARCH";
    for (int uid = 1; uid <= count; ++uid)
        text += ' ' + QByteArray::number(uid);
    return text + "\r\nL3 OK found\r\nL4 OK fetched\r\nL5 OK bye\r\n";
}

void measure(const char* what, const QByteArray& text, const QString& certs, const QString& tool, QStringList args,
             const QString& outFile) {
    TrickleServer server(certs + QStringLiteral("/server.pem"), certs + QStringLiteral("/server.key"), text, 1000,
                         120000);
    args << QStringLiteral("--port") << QString::number(server.port());
    const ToolRun r = runTool(tool, args, outFile);
    const QJsonObject o = QJsonDocument::fromJson(r.output).object();
    const QString error = o.value(QStringLiteral("error")).toString(QStringLiteral("none"));
    std::printf("%-40s %6.1f MiB sent, exit %d, wall %.2f s, peak RSS %.1f MB, error: %s\n", what,
                double(text.size()) / (1 << 20), r.exitCode, r.wallSeconds, double(r.peakKb) / 1024.0,
                qPrintable(error));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString tool = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QCoreApplication::applicationDirPath() + QStringLiteral("/lorvu-mail-tool");
    const int mib = argc > 2 ? std::atoi(argv[2]) : 16;
    QTemporaryDir tmp(QStringLiteral("/tmp/lorvu-bench-XXXXXX"));
    const QString certs = tmp.filePath(QStringLiteral("certs"));
    if (QProcess::execute(QStringLiteral("bash"),
                          {QStringLiteral(LORVU_SOURCE_DIR "/tests/support/make-test-certs.sh"), certs}) != 0) {
        std::fprintf(stderr, "cannot make the test certificates\n");
        return 1;
    }
    qputenv("SSL_CERT_FILE", (certs + QStringLiteral("/ca.pem")).toLocal8Bit());
    const QString passwordFile = tmp.filePath(QStringLiteral("password"));
    QFile pw(passwordFile);
    if (!pw.open(QIODevice::WriteOnly) || pw.write("secret\n") != 7)
        return 1;
    pw.close();
    const QStringList args{QStringLiteral("check"),
                           QStringLiteral("--host"),
                           QStringLiteral("localhost"),
                           QStringLiteral("--login"),
                           QStringLiteral("user"),
                           QStringLiteral("--domain"),
                           QStringLiteral("example.test"),
                           QStringLiteral("--password-file"),
                           passwordFile,
                           QStringLiteral("--timeout"),
                           QStringLiteral("60")};
    const QString outFile = tmp.filePath(QStringLiteral("out.json"));
    std::printf("tool: %s\n", qPrintable(tool));
    measure(qPrintable(QStringLiteral("%1 MiB of \"()\" in one response").arg(mib)), pairs("()", mib), certs, tool,
            args, outFile);
    measure(qPrintable(QStringLiteral("%1 MiB of \"a \" in one response").arg(mib)), pairs("a ", mib), certs, tool,
            args, outFile);
    measure("a SEARCH of 1000000 UIDs", bigSearch(1000000), certs, tool, args, outFile);
    return 0;
}
