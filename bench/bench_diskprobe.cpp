// What the disk-probe step of the computer identifier costs: all eight methods on this machine's
// real devices (sysfs, udev and the device nodes the user may open), the probe step as the identifier
// runs it, and the port probe alone, whose three waits of up to 100 000 status reads are the longest
// path when there are no ATA ports.
#include "DiskDevicesLinux.h"
#include "ProbeSerials.h"
#include "THDDInfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

template <class F> void measure(const char* what, int reps, F&& f) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < reps; ++i)
        f();
    std::printf("%-48s %10.3f ms\n", what, double(t.nsecsElapsed()) / 1e6 / reps);
}

QString keepLetters(const QString& text) {
    QString out;
    for (QChar c : text.toUpper())
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            out += c;
    return out.right(8);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    measure("eight methods on the real devices", 20, [] {
        DiskDevicesLinux devices;
        ProbeEachMethod(devices);
    });
    measure("probe step (tags C to J)", 20, [] {
        DiskDevicesLinux devices;
        ProbeSerialsCandidate(devices, QStringLiteral("B"), keepLetters);
    });
    measure("port probe without ports (No device!)", 20, [] {
        DiskDevicesLinux devices;
        THDDInfo probe(devices);
        probe.setMethod(gim9x);
        try {
            probe.setDrive(dPrimaryMaster);
        } catch (const DiskProbeError&) {
        }
    });
    return 0;
}
