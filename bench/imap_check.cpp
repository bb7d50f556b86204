// What one check costs: a mailbox of 500 unseen letters (one in ten with a 1 MB attachment) on a
// private Dovecot, checked with our exchange and with the original per-letter RFC822 exchange, with
// texts on and off, on loopback and with 50 ms added to every round trip. Then the checks of a run
// as the program makes them, each handed over into the account: the first, one with nothing new,
// one after a new letter arrived. Prints bytes received (on the wire, TLS included, and the IMAP
// bytes inside), commands, round trips and wall time.
// Run by hand: bench_imap_check [letters] [delay-ms] [--run-only]
#include "AccountCheck.h"
#include "CheckHandover.h"
#include "DovecotServer.h"
#include "LegacyCheck.h"
#include "LoopbackProxy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#if __has_include("TlsSessionCache.h")
#include "TlsSessionCache.h"
#define LORVU_HAS_TLS_SESSIONS 1
#endif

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

// Three checks of one account within a run through a relay with `delay` ms per round trip.
bool checksOfARun(DovecotServer& server, const QString& user, int letters, int delay, bool text) {
#ifdef LORVU_HAS_TLS_SESSIONS
    TlsSessionCache::shared().clear(); // the first check starts as the program's first one does
#endif
    AppState state;
    state.ListEm.push_back(state.newAccount());
    AListEm& em = *state.ListEm[0];
    em.Login = QStringLiteral("user");
    em.Domain = QStringLiteral("example.test");
    em.Parol = QStringLiteral("secret");
    em.HostIMAP = QStringLiteral("localhost");
    CheckOptions options;
    options.startDelayMs = 0;
    const char* steps[] = {"first check", "nothing new", "one new letter"};
    for (int step = 0; step < 3; ++step) {
        if (step == 2 && !server.deliver(user, makeLetter(letters + 1))) // newer than all the others
            return false;
        LoopbackProxy proxy(server.port(), delay);
        em.PortIMAP = proxy.port();
        CheckStats stats;
        QElapsedTimer t;
        t.start();
        ImapAbort abort;
        const CheckResult r = AccountCheck::run(em, text, options, abort, &stats);
        const qint64 ms = t.elapsed();
        if (!r.Completed) {
            std::fprintf(stderr, "check failed: %s\n", qPrintable(r.Error));
            return false;
        }
        applyCheckResult(state, r);
        std::printf("%-16s %6s %6d %12lld %12lld %9d %7d %8lld %6lld\n", steps[step], text ? "on" : "off", delay,
                    static_cast<long long>(proxy.bytesToClient()), static_cast<long long>(stats.bytesReceived),
                    stats.commands, proxy.roundTrips(), static_cast<long long>(ms),
                    static_cast<long long>(r.Letters.size()));
        std::fflush(stdout);
    }
    return true;
}

// One check at a time, from no mark, by both exchanges, on loopback and through the relay.
bool singleChecks(DovecotServer& server, const QString& user, int delayMs) {
    const auto flagsBefore = server.flags(user);

    AListEm em;
    em.Id = 1;
    em.Login = QStringLiteral("user");
    em.Domain = QStringLiteral("example.test");
    em.Parol = QStringLiteral("secret");
    em.HostIMAP = QStringLiteral("localhost");
    CheckOptions options;
    options.startDelayMs = 0;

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
                    return false;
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
    return true;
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
    std::printf("%d unseen letters, %d with a 1 MB attachment\n", letters, (letters + 9) / 10);
    const bool runOnly = argc > 3 && std::strcmp(argv[3], "--run-only") == 0;
    if (!runOnly && !singleChecks(server, user, delayMs))
        return 1;

    std::printf("\nchecks of one run, each handed over into the account\n");
    std::printf("%-16s %6s %6s %12s %12s %9s %7s %8s %6s\n", "check", "texts", "delay", "wire bytes", "IMAP bytes",
                "commands", "trips", "wall ms", "taken");
    for (bool text : {false, true}) {
        if (!checksOfARun(server, user, letters + (text ? 1 : 0), delayMs, text))
            return 1;
    }
    return 0;
}
