// "check": one real check of an account, as the program makes it, with the outcome as JSON. For
// maintainers who want to see what a server gives us, and for the end-to-end tests. With --repeat N
// it makes N checks in one process the way the program makes them within a run: each hands over
// into the account (the mark, the count and what was examined carry over to the next), the TLS
// session is resumed, and before each check after the first one line is read from standard input,
// so a script can change the mailbox in between. Each check then prints one JSON object on a line.
#include "CheckArgs.h"
#include "ToolCommand.h"

#include "BrowserSignInMark.h"
#include "CheckHandover.h"
#include "OAuthTokens.h"
#include "SystemClock.h"
#include "UserSecrets.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

QString takeValue(QStringList& args, int& i) {
    if (i + 1 >= args.size())
        throw ToolError{QStringLiteral("%1 needs a value").arg(args[i])};
    return args[++i];
}

} // namespace

CheckRequest parseCheckArgs(const QStringList& argsIn) {
    QStringList args = argsIn;
    CheckRequest q;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        bool ok = true;
        if (a == QLatin1String("--host"))
            q.em.HostIMAP = takeValue(args, i);
        else if (a == QLatin1String("--port"))
            q.em.PortIMAP = takeValue(args, i).toInt(&ok);
        else if (a == QLatin1String("--login"))
            q.em.Login = takeValue(args, i);
        else if (a == QLatin1String("--domain"))
            q.em.Domain = takeValue(args, i);
        else if (a == QLatin1String("--password-file"))
            q.passwordFile = takeValue(args, i);
        else if (a == QLatin1String("--mark"))
            q.em.ProvEm = takeValue(args, i).toDouble(&ok);
        else if (a == QLatin1String("--oauth"))
            q.oauth = true;
        else if (a == QLatin1String("--text"))
            q.text = true;
        else if (a == QLatin1String("--repeat")) {
            q.repeat = takeValue(args, i).toInt(&ok);
            ok = ok && q.repeat >= 1;
        } else if (a == QLatin1String("--timeout")) {
            const double s = takeValue(args, i).toDouble(&ok);
            ok = ok && s > 0;
            q.options.timeouts.connectMs = q.options.timeouts.readMs = int(s * 1000);
        } else
            throw ToolError{QStringLiteral("unknown option %1").arg(a)};
        if (!ok)
            throw ToolError{QStringLiteral("%1: %2 is not a valid value").arg(a, args[i])};
    }
    if (q.em.HostIMAP.isEmpty() || q.em.PortIMAP == 0 || q.em.Login.isEmpty() || q.em.Domain.isEmpty() ||
        (q.passwordFile.isEmpty() && !q.oauth))
        throw ToolError{QStringLiteral("check needs --host, --port, --login, --domain and --password-file or --oauth")};
    return q;
}

// The password is the first line of the file; the line end a text editor adds is not part of it.
QString readPasswordFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ToolError{QStringLiteral("cannot read the password file %1: %2").arg(path, f.errorString())};
    QByteArray pw = f.readAll();
    const qsizetype nl = pw.indexOf('\n');
    if (nl >= 0)
        pw.truncate(nl);
    if (pw.endsWith('\r'))
        pw.chop(1);
    return QString::fromUtf8(pw);
}

namespace {

// KolEm, ProvEm, letters (DT, Name, Subject, Body), error (null when completed), and what the
// check cost: bytesReceived and bytesSent (IMAP bytes inside TLS), commands, headersFetched (unseen
// letters whose header was asked for) and tlsResumed.
QByteArray resultJson(const CheckResult& r, const CheckStats& stats, QJsonDocument::JsonFormat format) {
    QJsonArray letters;
    for (const AListPism& p : r.Letters)
        letters.append(QJsonObject{{QStringLiteral("DT"), p.DT},
                                   {QStringLiteral("Name"), p.Name},
                                   {QStringLiteral("Subject"), p.Subject},
                                   {QStringLiteral("Body"), p.Body}});
    const QJsonObject out{{QStringLiteral("KolEm"), r.KolEm},
                          {QStringLiteral("ProvEm"), r.ProvEm},
                          {QStringLiteral("letters"), letters},
                          {QStringLiteral("error"), r.Completed ? QJsonValue() : QJsonValue(r.Error)},
                          {QStringLiteral("bytesReceived"), stats.bytesReceived},
                          {QStringLiteral("bytesSent"), stats.bytesSent},
                          {QStringLiteral("commands"), stats.commands},
                          {QStringLiteral("headersFetched"), stats.headersFetched},
                          {QStringLiteral("tlsResumed"), stats.tlsResumed}};
    QByteArray json = QJsonDocument(out).toJson(format);
    if (!json.endsWith('\n'))
        json += '\n';
    return json;
}

// Waits for the go-ahead of the next check; false when standard input has ended.
bool readGoAhead() {
    int c;
    while ((c = std::getchar()) != EOF)
        if (c == '\n')
            return true;
    return false;
}

int runCheck(const QStringList& args) {
    CheckRequest q = parseCheckArgs(args);
    std::unique_ptr<UserSecrets> secrets;
    static const SystemClock clock;
    if (q.oauth) {
        secrets = std::make_unique<UserSecrets>();
        q.em.Parol = kBrowserSignInMark;
        q.options.tokens = std::make_shared<OAuthTokens>(toolProviders(), secrets->store(), clock);
    } else {
        q.em.Parol = readPasswordFile(q.passwordFile);
    }
    // The account lives in a state of its own, so each result is handed over as in the program.
    AppState state;
    auto record = state.newAccount();
    const quint64 id = record->Id;
    AListEm fields = q.em;
    fields.Id = id;
    *record = fields;
    state.ListEm.push_back(std::move(record));
    bool allCompleted = true;
    const int checks = q.repeat > 0 ? q.repeat : 1;
    for (int n = 0; n < checks; ++n) {
        if (n > 0 && !readGoAhead())
            break;
        ImapAbort abort;
        CheckStats stats;
        const CheckResult r = AccountCheck::run(*state.findAccount(id), q.text, q.options, abort, &stats);
        applyCheckResult(state, r);
        allCompleted = allCompleted && r.Completed;
        const QByteArray json = resultJson(r, stats, q.repeat > 0 ? QJsonDocument::Compact : QJsonDocument::Indented);
        std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
        std::fflush(stdout);
    }
    return allCompleted ? 0 : 1;
}

const ToolCommand cmd("check",
                      "check --host H --port P --login L --domain D --password-file F|--oauth [--mark DT] [--text] "
                      "[--timeout SECONDS] [--repeat N]",
                      runCheck);

} // namespace
