// "check": one real check of an account, as the program makes it, with the outcome as JSON. For
// maintainers who want to see what a server gives us, and for the end-to-end tests.
#include "ToolCommand.h"

#include "AccountCheck.h"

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

int runCheck(const QStringList& argsIn) {
    QStringList args = argsIn;
    AListEm em;
    em.Id = 1;
    QString passwordFile;
    bool text = false;
    CheckOptions options;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        bool ok = true;
        if (a == QLatin1String("--host"))
            em.HostIMAP = takeValue(args, i);
        else if (a == QLatin1String("--port"))
            em.PortIMAP = takeValue(args, i).toInt(&ok);
        else if (a == QLatin1String("--login"))
            em.Login = takeValue(args, i);
        else if (a == QLatin1String("--domain"))
            em.Domain = takeValue(args, i);
        else if (a == QLatin1String("--password-file"))
            passwordFile = takeValue(args, i);
        else if (a == QLatin1String("--mark"))
            em.ProvEm = takeValue(args, i).toDouble(&ok);
        else if (a == QLatin1String("--text"))
            text = true;
        else if (a == QLatin1String("--timeout")) {
            const double s = takeValue(args, i).toDouble(&ok);
            ok = ok && s > 0;
            options.timeouts.connectMs = options.timeouts.readMs = int(s * 1000);
        } else
            throw ToolError{QStringLiteral("unknown option %1").arg(a)};
        if (!ok)
            throw ToolError{QStringLiteral("%1: %2 is not a valid value").arg(a, args[i])};
    }
    if (em.HostIMAP.isEmpty() || em.PortIMAP == 0 || em.Login.isEmpty() || em.Domain.isEmpty() ||
        passwordFile.isEmpty())
        throw ToolError{QStringLiteral("check needs --host, --port, --login, --domain and --password-file")};
    QFile f(passwordFile);
    if (!f.open(QIODevice::ReadOnly))
        throw ToolError{QStringLiteral("cannot read the password file %1: %2").arg(passwordFile, f.errorString())};
    QByteArray pw = f.readAll();
    // The password is the first line; the line end a text editor adds is not part of it.
    const qsizetype nl = pw.indexOf('\n');
    if (nl >= 0)
        pw.truncate(nl);
    if (pw.endsWith('\r'))
        pw.chop(1);
    em.Parol = QString::fromUtf8(pw);

    ImapAbort abort;
    const CheckResult r = AccountCheck::run(em, text, options, abort);

    QJsonArray letters;
    for (const AListPism& p : r.Pisma)
        letters.append(QJsonObject{{QStringLiteral("DT"), p.DT},
                                   {QStringLiteral("Name"), p.Name},
                                   {QStringLiteral("Subject"), p.Subject},
                                   {QStringLiteral("Body"), p.Body}});
    const QJsonObject out{{QStringLiteral("KolEm"), r.KolEm},
                          {QStringLiteral("ProvEm"), r.ProvEm},
                          {QStringLiteral("letters"), letters},
                          {QStringLiteral("error"), r.Completed ? QJsonValue() : QJsonValue(r.Error)}};
    const QByteArray json = QJsonDocument(out).toJson(QJsonDocument::Indented);
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    return r.Completed ? 0 : 1;
}

const ToolCommand cmd("check",
                      "check --host H --port P --login L --domain D --password-file F [--mark DT] [--text] "
                      "[--timeout SECONDS]",
                      runCheck);

} // namespace
