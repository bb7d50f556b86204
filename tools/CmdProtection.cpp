// lorvu-mail-tool kompid and sntp: the computer identifier of this machine, with each source's
// raw value and candidate (and, for the disk sources, the disk they read) for a maintainer who
// wonders why a data file asks for its password on this computer; and one SNTP query as the
// start-up check makes it. `--root DIR` reads the machine's /sys, /run and /dev under DIR instead,
// to replay a tree copied from another computer.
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

QString diskField(const QString& disk) {
    return QStringLiteral("disk \"%1\" ").arg(printable(disk));
}

// The probe's own lines, one per method (C to J) with the disk its drive 0 stands for and the serial
// it found and its candidate, or the error it raised, in the place the search tries them: after
// "B", before "K".
QStringList probeLines(const LocalDisks& disks) {
    DiskDevicesLinux devices(disks);
    const QString disk = diskField(disks.diskForName(QStringLiteral("PhysicalDrive0")));
    QStringList lines;
    const QList<ProbeMethodResult> results = ProbeEachMethod(devices);
    for (qsizetype i = 0; i < results.size(); ++i) {
        const ProbeMethodResult& r = results[i];
        const QString tag(QChar(char16_t(u'C' + i)));
        if (r.error.isEmpty())
            lines << QStringLiteral("%1 %2: %3raw \"%4\" candidate \"%5\"")
                         .arg(tag, r.method, disk, printable(r.serial), tag + NormIdPart(r.serial));
        else
            lines << QStringLiteral("%1 %2: %3error \"%4\"").arg(tag, r.method, disk, printable(r.error));
    }
    return lines;
}

void printSources(LinuxMachineFacts& facts) {
    for (const KompIdSource& s : KompIdSources(facts)) {
        const bool readsDisk = s.tag == QLatin1String("B") || s.tag == QLatin1String("K");
        print(QStringLiteral("%1 %2: %3raw \"%4\" candidate \"%5\"")
                  .arg(s.tag, s.name, readsDisk ? diskField(s.disk) : QString(), printable(s.raw), s.candidate));
        if (s.tag == QLatin1String("B"))
            for (const QString& line : probeLines(facts.disks()))
                print(line);
    }
}

int kompid(const QStringList& args) {
    bool sources = false;
    QString root = QStringLiteral("/");
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--sources") && !sources)
            sources = true;
        else if (args[i] == QLatin1String("--root") && i + 1 < args.size() && !args[i + 1].isEmpty())
            root = args[++i];
        else
            throw ToolError{QStringLiteral("usage: lorvu-mail-tool kompid [--sources] [--root DIR]")};
    }
    LinuxMachineFacts facts(root);
    if (sources)
        printSources(facts);
    print(GetKompId(facts, LocalProbeStep(facts.disks())));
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

const ToolCommand
    kKompId("kompid", "kompid [--sources] [--root DIR]  this computer's identifier, with each source's value", kompid);
const ToolCommand kSntp("sntp", "sntp HOST [PORT]      the day number by an SNTP server, 0 without a valid reply",
                        sntp);
} // namespace
