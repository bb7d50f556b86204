// THDDInfo's settings, the probe chain of each method and the derivation of every result from the
// shared identify buffer. The probes themselves live in THDDInfoProbes.cpp (NT family),
// THDDInfoWmi.cpp (management service) and THDDInfoLegacy.cpp (ATA ports, ASPI and SCSI enumeration).
#include "THDDInfo.h"

#include "DiskProbeState.h"

namespace {

constexpr int kSectorSize = 512;
// 16 383 cylinders of 16 heads and 63 sectors: below this an LBA count may be the CHS-limited one.
constexpr quint32 kChsLimitSectors = 0xFC0000;

} // namespace

// The object is created on first use and lives until the program ends. A later probe by any
// instance overwrites the identify data, so results last only because deriveResults() copies them
// into the instance's own fields.
DiskProbeState& probeState() {
    static DiskProbeState state;
    return state;
}

// The device layer is kept by reference and must outlive this object. Constructing another
// instance clears and rescans the shared ASPI list, which also changes the device numbers that
// existing instances look up in it.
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

// Number and name are stored before the probe runs. If GetInfo() throws, they keep the new values
// while the derived results still describe the drive probed before.
void THDDInfo::setDrive(TDrive drive) {
    fDrive = drive;
    fName = QStringLiteral("PhysicalDrive%1").arg(int(drive));
    GetInfo();
}

// The drive number is left alone. Only gimByName hands this name to its probes; the other methods
// still work from fDrive.
void THDDInfo::setDeviceName(const QString& name) {
    fName = name;
    GetInfo();
}

// The first probe that returns without throwing ends the chain, even if it stored nothing. Only
// DiskProbeError moves on to the next probe, and the last probe's error reaches the caller. The
// list must hold at least one probe.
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
    // Some probes store only part of the buffer or nothing at all, so leftovers of the previous
    // drive must be cleared first.
    probeState().identify.zero(IdentifyBuffer::kFirstHalf);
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
    // Reached only when no error left the switch, so a failed probe never half-updates the result
    // fields.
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

// The order decides when several flags are set: a packet device that is also removable is reported
// as dtCDROM.
static TDriveType typeFromAta(quint16 flags) {
    if (flags & Ata::kConfigPacket)
        return dtCDROM;
    if (flags & Ata::kConfigRemovable)
        return dtRemovable;
    if (flags & Ata::kConfigFixed)
        return dtFixed;
    return dtUnknown;
}

void THDDInfo::deriveResults() {
    const DiskProbeState& s = probeState();
    const IdentifyBuffer& b = s.identify;
    fIde = !s.scsiStyle;
    const quint16 config = b.word(Ata::kWordConfig);
    fType = s.scsiStyle ? typeFromScsi(config) : typeFromAta(config);
    fCylsTotal = b.word(Ata::kWordCylinders);
    fHeadTotal = b.word(Ata::kWordHeads);
    fBPT = b.word(Ata::kWordBytesPerTrack);
    fBPS = b.word(Ata::kWordBytesPerSector);
    fSPT = b.word(Ata::kWordSectorsPerTrack);
    fSerial = b.text(IdentifyBuffer::kSerialAt, IdentifyBuffer::kSerialLen);
    fRevision = b.text(IdentifyBuffer::kRevisionAt, IdentifyBuffer::kRevisionLen);
    fModel = b.text(IdentifyBuffer::kModelAt, IdentifyBuffer::kModelLen);
    fBufSize = quint32(b.word(Ata::kWordBufferSize)) * kSectorSize;
    fECC = b.word(Ata::kWordEcc);
    fLBASectors = b.dword(IdentifyBuffer::kLbaSectorsAt);
    // Old drives report no LBA count (or a CHS-limited one); their size comes from the geometry.
    const quint32 sectors = fLBASectors < kChsLimitSectors ? quint32(fCylsTotal) * fHeadTotal * fSPT : fLBASectors;
    // With 1024 cylinders, 16 heads, 63 sectors and no LBA count, this gives 1,032,192 sectors, or
    // 528,482,304 bytes. The widening comes before the multiplication because larger disks exceed
    // 32 bits.
    fSize = qint64(sectors) * kSectorSize;
}

// Used by the SCSI enumeration for ScsiInfo.HDDType.
TDriveType scsiDriveType(quint16 peripheralType, TDriveType otherwise) {
    const TDriveType t = typeFromScsi(peripheralType);
    return t == dtUnknown ? otherwise : t;
}

TDriveType ataDriveType(quint16 flags) {
    return typeFromAta(flags);
}

// Translates a SCSI type into the ATA flags that typeFromAta() reads, for probes that leave
// scsiStyle false. Tape and optical both become removable here. Other types leave the word as it
// was, so a cleared word ends as dtUnknown.
void setConfigFromScsiType(IdentifyBuffer& buffer, quint8 peripheralType) {
    switch (peripheralType) {
    case 0: // direct access
        buffer.setWord(Ata::kWordConfig, Ata::kConfigFixed);
        break;
    case 1: // sequential access (tape)
    case 7: // optical memory
        buffer.setWord(Ata::kWordConfig, Ata::kConfigRemovable);
        break;
    case 5: // CD/DVD
        buffer.setWord(Ata::kWordConfig, Ata::kConfigPacket);
        break;
    default:
        break;
    }
}
