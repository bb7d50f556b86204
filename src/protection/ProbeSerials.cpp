// Runs the disk probe once per method on the first physical drive, as the identifier and the tool need.
#include "ProbeSerials.h"

#include "DiskDevicesLinux.h"
#include "THDDInfo.h"

namespace {

constexpr TGetInfoMethod kMethods[] = {gimAuto, gimNT, gimScsi, gim9x, gimByName, gimASPI, gimZeroRights, gimWMI};

QString methodName(TGetInfoMethod method) {
    static const char* const kNames[] = {"gimAuto",   "gimNT",   "gimScsi",       "gim9x",
                                         "gimByName", "gimASPI", "gimZeroRights", "gimWMI"};
    return QString::fromLatin1(kNames[method]);
}

// Probes the first drive with one method; the serial, or a DiskProbeError.
QString probeFirstDrive(THDDInfo& probe, TGetInfoMethod method) {
    probe.setMethod(method);
    probe.setCanonicalScsiAddressing(false);
    if (method == gimByName)
        probe.setDeviceName(QStringLiteral("PhysicalDrive0"));
    else
        probe.setDrive(dPrimaryMaster);
    return probe.Serial();
}

} // namespace

QString ProbeSerialsCandidate(DiskDevices& devices, const QString& candidate,
                              const std::function<QString(const QString&)>& normIdPart) {
    QString result = candidate;
    try {
        THDDInfo probe(devices);
        for (TGetInfoMethod method : kMethods) {
            try {
                const QString serial = probeFirstDrive(probe, method);
                result = QChar(QLatin1Char('C').unicode() + int(method)) + normIdPart(serial);
            } catch (const std::exception&) {
                // This method could not read the drive; the next one may.
            }
            if (result.size() == kFullKompId)
                break;
        }
    } catch (const std::exception&) {
        // Creating the probe failed: the step gives nothing more.
    }
    return result;
}

QList<ProbeMethodResult> ProbeEachMethod(DiskDevices& devices) {
    QList<ProbeMethodResult> results;
    THDDInfo probe(devices);
    for (TGetInfoMethod method : kMethods) {
        ProbeMethodResult r{methodName(method), {}, {}};
        try {
            r.serial = probeFirstDrive(probe, method);
        } catch (const DiskProbeError& e) {
            r.error = e.text();
        }
        results.append(r);
    }
    return results;
}

ProbeSerialsStep LocalProbeStep(const LocalDisks& disks) {
    return [disks](const QString& candidate) {
        DiskDevicesLinux devices(disks);
        return ProbeSerialsCandidate(devices, candidate, NormIdPart);
    };
}
