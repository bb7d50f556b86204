// What one check costs: a mailbox of 500 unseen letters (one in ten with a 1 MB attachment) on a
// private Dovecot, checked with our exchange and with the original per-letter RFC822 exchange, with
// texts on and off, on loopback and with 50 ms added to every round trip. Prints bytes received,
// commands sent and wall time. Run by hand: bench_imap_check [letters] [delay-ms]
#include "AccountCheck.h"
#include "DovecotServer.h"
#include "LegacyCheck.h"
#include "LoopbackProxy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QByteArray makeLetter(int i) {
    const QDateTime date = QDateTime(QDate(2026, 12, 1), QTime(8, 0)).addSecs(qint64(i) * 60);
    QByteArray head = "From: =?UTF-8?B?" + QStringLiteral("Отправитель %1").arg(i).toUtf8().toBase64() + "?= <s" +
                      QByteArray::number(i) + "@example.org>\r\nSubject: Letter " + QByteArray::number(i) +
                      "\r\nDate: " + date.toString(Qt::RFC2822Date).toLatin1() + "\r\nMessage-ID: <" +
                      QByteArray::number(i) + "@bench>\r\nMIME-Version: 1.0\r\n";
    const QByteArray text = "Hello, this is letter " + QByteArray::number(i) + ".\r\n" + QByteArray(400, 'x') + "\r\n";
    if (i % 10 == 0) {
        QByteArray blob(1024 * 1024, '\0');
        for (int k = 0; k < blob.size(); ++k)
            blob[k] = char((k * 131 + i) & 0xff);
        QByteArray b64 = blob.toBase64();
        QByteArray wrapped;
        for (qsizetype k = 0; k < b64.size(); k += 76)
            wrapped += b64.mid(k, 76) + "\r\n";
        return head + "Content-Type: multipart/mixed; boundary=\"B\"\r\n\r\n--B\r\nContent-Type: text/plain\r\n\r\n" +
               text +
               "--B\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; "
               "filename=\"data.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
               wrapped + "--B--\r\n";
    }
    if (i % 3 == 0)
        return head +
               "Content-Type: multipart/alternative; boundary=\"A\"\r\n\r\n--A\r\nContent-Type: text/plain\r\n\r\n" +
               text + "--A\r\nContent-Type: text/html\r\n\r\n<html><style>p{}</style><p>" + text +
               "</p></html>\r\n--A--\r\n";
    return head + "Content-Type: text/plain; charset=us-ascii\r\n\r\n" + text;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int letters = argc > 1 ? atoi(argv[1]) : 500;
    const int delayMs = argc > 2 ? atoi(argv[2]) : 50;
    QTemporaryDir tmp(QStringLiteral("/tmp/lorvu-bench-XXXXXX"));
    DovecotServer server(tmp.path() + QStringLiteral("/dovecot"));
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "dovecot: %s\n", qPrintable(error));
        return 1;
    }
    qputenv("SSL_CERT_FILE", server.caFile().toLocal8Bit());
    const QString user = QStringLiteral("user@example.test");
    for (int i = 0; i < letters; ++i)
        if (!server.deliver(user, makeLetter(i))) {
            std::fprintf(stderr, "cannot deliver letter %d\n", i);
            return 1;
        }
    const auto flagsBefore = server.flags(user);

    AListEm em;
    em.Id = 1;
    em.Login = QStringLiteral("user");
    em.Domain = QStringLiteral("example.test");
    em.Parol = QStringLiteral("secret");
    em.HostIMAP = QStringLiteral("localhost");
    CheckOptions options;
    options.startDelayMs = 0;

    std::printf("%d unseen letters, %d with a 1 MB attachment\n", letters, (letters + 9) / 10);
    std::printf("%-28s %6s %6s %14s %9s %10s %6s\n", "exchange", "texts", "delay", "bytes received", "commands",
                "wall ms", "taken");
    for (int delay : {0, delayMs}) {
        for (int legacy : {0, 1}) {
            for (bool text : {true, false}) {
                LoopbackProxy proxy(server.port(), delay);
                em.PortIMAP = proxy.port();
                CheckStats stats;
                QElapsedTimer t;
                t.start();
                CheckResult r;
                if (legacy) {
                    r = LegacyCheck(em, text, options, &stats);
                } else {
                    ImapAbort abort;
                    r = AccountCheck::run(em, text, options, abort, &stats);
                }
                const qint64 ms = t.elapsed();
                if (!r.Completed) {
                    std::fprintf(stderr, "check failed: %s\n", qPrintable(r.Error));
                    return 1;
                }
                std::printf("%-28s %6s %6d %14lld %9d %10lld %6lld\n",
                            legacy ? "per-letter RFC822 + STORE" : "headers, structure, texts", text ? "on" : "off",
                            delay, static_cast<long long>(stats.bytesReceived), stats.commands,
                            static_cast<long long>(ms), static_cast<long long>(r.Letters.size()));
                std::fflush(stdout);
            }
        }
    }
    // The original exchange selects the folder, which takes \Recent away; everything else must stay.
    auto strip = [](QMap<quint32, QStringList> m) {
        for (auto& f : m)
            f.removeAll(QStringLiteral("\\Recent"));
        return m;
    };
    std::printf("flags after all checks (\\Recent aside): %s\n",
                strip(server.flags(user)) == strip(flagsBefore) ? "unchanged" : "CHANGED");
    return 0;
}
