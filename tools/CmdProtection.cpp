// lorvu-mail-tool kompid and sntp: the computer identifier of this machine, with each source's
// raw value and candidate for a maintainer who wonders why a data file asks for its password on
// this computer; and one SNTP query as the start-up check makes it.
#include "DiskDevicesLinux.h"
#include "KompId.h"
#include "LinuxMachineFacts.h"
#include "ProbeSerials.h"
#include "SntpClient.h"
#include "ToolCommand.h"

#include <cstdio>

namespace {

// A raw value on one line: printable ASCII as it is, everything else as \xNN.
QString printable(const QString& raw) {
    QString out;
    for (QChar c : raw) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F && u != u'\\' && u != u'"')
            out += c;
        else
            out += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
    }
    return out;
}

void print(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
}

// The disk identity probe's step ("C" to "J") on this machine's disks.
ProbeSerialsStep probeStep() {
    return [](const QString& candidate) {
        DiskDevicesLinux devices;
        return ProbeSerialsCandidate(devices, candidate, NormIdPart);
    };
}

// The probe's own lines, one per method (C to J) with the serial it found and its candidate, or the
// error it raised, in the place the search tries them: after "B", before "K".
QStringList probeLines() {
    DiskDevicesLinux devices;
    QStringList lines;
    const QList<ProbeMethodResult> results = ProbeEachMethod(devices);
    for (qsizetype i = 0; i < results.size(); ++i) {
        const ProbeMethodResult& r = results[i];
        const QString tag(QChar(char16_t(u'C' + i)));
        if (r.error.isEmpty())
            lines << QStringLiteral("%1 %2: raw \"%3\" candidate \"%4\"")
                         .arg(tag, r.method, printable(r.serial), tag + NormIdPart(r.serial));
        else
            lines << QStringLiteral("%1 %2: error \"%3\"").arg(tag, r.method, printable(r.error));
    }
    return lines;
}

int kompid(const QStringList& args) {
    const bool sources = args == QStringList{QStringLiteral("--sources")};
    if (!args.isEmpty() && !sources)
        throw ToolError{QStringLiteral("usage: lorvu-mail-tool kompid [--sources]")};
    LinuxMachineFacts facts;
    if (sources) {
        const QList<KompIdSource> list = KompIdSources(facts);
        for (qsizetype i = 0; i < list.size(); ++i) {
            const KompIdSource& s = list[i];
            print(
                QStringLiteral("%1 %2: raw \"%3\" candidate \"%4\"").arg(s.tag, s.name, printable(s.raw), s.candidate));
            if (s.tag == QLatin1String("B"))
                for (const QString& line : probeLines())
                    print(line);
        }
    }
    print(GetKompId(facts, probeStep()));
    return 0;
}

int sntp(const QStringList& args) {
    bool ok = args.size() == 1 || args.size() == 2;
    quint16 port = Sntp::kPort;
    if (ok && args.size() == 2) {
        const uint p = args.at(1).toUInt(&ok);
        ok = ok && p >= 1 && p <= 65535;
        port = quint16(p);
    }
    if (!ok || args.at(0).isEmpty())
        throw ToolError{QStringLiteral("usage: lorvu-mail-tool sntp HOST [PORT]")};
    print(QString::number(Sntp::askDay(args.at(0), port, 2000)));
    return 0;
}

const ToolCommand kKompId("kompid", "kompid [--sources]    this computer's identifier, with each source's value",
                          kompid);
const ToolCommand kSntp("sntp", "sntp HOST [PORT]      the day number by an SNTP server, 0 without a valid reply",
                        sntp);
} // namespace
