// "idle": watches an account's INBOX with IDLE for a given time, as the program does beside its
// check timer, and prints one JSON line per event: connected, event (the server reported news),
// re-idle, lost, reconnected, no-idle, with the bytes each side sent on the current connection. For
// maintainers who want to see how a server keeps an idle client, and for the end-to-end tests. With
// --oauth it signs in with the token kept by "oauth signin", as "check --oauth" does.
#include "BrowserSignInMark.h"
#include "CheckArgs.h"
#include "IdleWatcher.h"
#include "OAuthTokens.h"
#include "SystemClock.h"
#include "ToolCommand.h"
#include "UserSecrets.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <mutex>

namespace {

QByteArray noteJson(const IdleNote& n) {
    QJsonObject o{{QStringLiteral("event"), QString::fromLatin1(IdleNote::name(n.kind))},
                  {QStringLiteral("at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                  {QStringLiteral("bytesSent"), n.bytesSent},
                  {QStringLiteral("bytesReceived"), n.bytesReceived},
                  {QStringLiteral("tlsResumed"), n.tlsResumed}};
    if (!n.detail.isEmpty())
        o.insert(QStringLiteral("detail"), n.detail);
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

int runIdle(const QStringList& argsIn) {
    QStringList args = argsIn;
    double seconds = 0;
    const qsizetype at = args.indexOf(QStringLiteral("--for"));
    if (at >= 0) {
        bool ok = at + 1 < args.size();
        if (ok)
            seconds = args[at + 1].toDouble(&ok);
        if (!ok || seconds <= 0)
            throw ToolError{QStringLiteral("--for needs a number of seconds above 0")};
        args.remove(at, 2);
    }
    if (seconds <= 0)
        throw ToolError{QStringLiteral("idle needs --for SECONDS")};
    CheckRequest q = parseCheckArgs(args);
    std::unique_ptr<UserSecrets> secrets; // the token source reads from it as long as the watcher runs
    static const SystemClock clock;
    if (q.oauth) {
        secrets = std::make_unique<UserSecrets>();
        q.em.Parol = kBrowserSignInMark;
        q.options.tokens = std::make_shared<OAuthTokens>(toolProviders(), secrets->store(), clock);
    } else {
        q.em.Parol = readPasswordFile(q.passwordFile);
    }

    IdleTimings timings;
    timings.timeouts.connectMs = q.options.timeouts.connectMs;
    timings.timeouts.readMs = q.options.timeouts.readMs;
    std::mutex out;
    bool sawNoIdle = false;
    const IdleWatcher::Notify print = [&](const IdleNote& n) {
        const QByteArray line = noteJson(n);
        std::lock_guard<std::mutex> lock(out);
        sawNoIdle = sawNoIdle || n.kind == IdleNote::NoIdle;
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fflush(stdout);
    };
    IdleWatcher watcher(q.em, timings, print, q.options.tokens);
    watcher.start();
    // The watcher ends by itself only for a server without IDLE.
    watcher.wait(QDeadlineTimer(qint64(seconds * 1000)));
    watcher.requestStop();
    watcher.wait();
    std::lock_guard<std::mutex> lock(out);
    return sawNoIdle ? 1 : 0;
}

const ToolCommand cmd("idle",
                      "idle --host H --port P --login L --domain D --password-file F|--oauth [--timeout SECONDS] "
                      "--for SECONDS",
                      runIdle);

} // namespace
