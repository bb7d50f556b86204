// THDDInfo's settings, the probe chain of each method and the derivation of every result from the
// shared identify buffer. The probes themselves live in THDDInfoProbes.cpp (NT family) and
// THDDInfoLegacy.cpp (ATA ports, ASPI and SCSI enumeration).
#include "THDDInfo.h"

#include "DiskProbeState.h"

DiskProbeState& probeState() {
    static DiskProbeState state;
    return state;
}

THDDInfo::THDDInfo(DiskDevices& devices, QObject* owner) : QObject(owner), m_devices(devices) {
    fisNT = devices.isNT();
    DiskProbeState& s = probeState();
    s.aspiAddresses.clear();
    s.aspiEntryPoints = devices.aspiAvailable();
    if (s.aspiEntryPoints)
        ScanAspiDevices();
}

QList<TScsiAddr> THDDInfo::AspiAddresses() {
    return probeState().aspiAddresses;
}

void THDDInfo::setDrive(TDrive drive) {
    fDrive = drive;
    fName = QStringLiteral("PhysicalDrive%1").arg(int(drive));
    GetInfo();
}

void THDDInfo::setDeviceName(const QString& name) {
    fName = name;
    GetInfo();
}

void THDDInfo::runChain(const std::initializer_list<std::function<void()>>& probes) {
    const auto last = probes.end() - 1;
    for (auto probe = probes.begin(); probe != probes.end(); ++probe) {
        try {
            (*probe)();
            return;
        } catch (const DiskProbeError&) {
            if (probe == last)
                throw;
        }
    }
}

void THDDInfo::GetInfo() {
    probeState().identify.zero(256);
    const int n = int(fDrive);
    switch (fMethod) {
    case gimAuto:
        if (fisNT)
            runChain({[&] { GetDevInfoNT(n); }, [&] { GetDevInfoScsi(n); }, [&] { GetDevInfoZeroRights(n, {}); }});
        else
            runChain({[&] { GetDevInfo9x(n); }, [&] { AspiInfoByDevNo(n); }});
        break;
    case gimNT:
        GetDevInfoNT(n);
        break;
    case gimScsi:
        GetDevInfoScsi(n);
        break;
    case gim9x:
        GetDevInfo9x(n);
        break;
    case gimByName:
        runChain({[&] { GetDevInfoNTScsibyName(fName); }, [&] { GetDevInfoZeroRights(0, fName); }});
        break;
    case gimASPI:
        AspiInfoByDevNo(n);
        break;
    case gimZeroRights:
        GetDevInfoZeroRights(n, {});
        break;
    case gimWMI:
        GetDevInfoWMI(n);
        break;
    }
    deriveResults();
}

static TDriveType typeFromScsi(quint16 peripheralType) {
    switch (peripheralType) {
    case 0:
        return dtFixed;
    case 1:
        return dtTape;
    case 5:
        return dtCDROM;
    case 7:
        return dtOptical;
    case 12:
        return dtArray;
    default:
        return dtUnknown;
    }
}

static TDriveType typeFromAta(quint16 flags) {
    if (flags & 0x8000)
        return dtCDROM;
    if (flags & 0x0080)
        return dtRemovable;
    if (flags & 0x0040)
        return dtFixed;
    return dtUnknown;
}

void THDDInfo::deriveResults() {
    const DiskProbeState& s = probeState();
    const IdentifyBuffer& b = s.identify;
    fIde = !s.scsiStyle;
    fType = s.scsiStyle ? typeFromScsi(b.word(0)) : typeFromAta(b.word(0));
    fCylsTotal = b.word(1);
    fHeadTotal = b.word(3);
    fBPT = b.word(4);
    fBPS = b.word(5);
    fSPT = b.word(6);
    fSerial = b.text(IdentifyBuffer::SerialAt, IdentifyBuffer::SerialLen);
    fRevision = b.text(IdentifyBuffer::RevisionAt, IdentifyBuffer::RevisionLen);
    fModel = b.text(IdentifyBuffer::ModelAt, IdentifyBuffer::ModelLen);
    fBufSize = quint32(b.word(21)) * 512;
    fECC = b.word(22);
    fLBASectors = b.dword(IdentifyBuffer::LbaSectorsAt);
    // Old drives report no LBA count (or a CHS-limited one); their size comes from the geometry.
    const quint32 sectors = fLBASectors < 0xFC0000 ? quint32(fCylsTotal) * fHeadTotal * fSPT : fLBASectors;
    fSize = qint64(sectors) * 512;
}

// Used by the SCSI enumeration for ScsiInfo.HDDType.
TDriveType scsiDriveType(quint16 peripheralType, TDriveType otherwise) {
    const TDriveType t = typeFromScsi(peripheralType);
    return t == dtUnknown ? otherwise : t;
}

TDriveType ataDriveType(quint16 flags) {
    return typeFromAta(flags);
}
