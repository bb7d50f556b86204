// The probes for systems without the NT disk interfaces and for SCSI host adapters: IDENTIFY through
// the ATA registers of a controller, INQUIRY through the ASPI layer (with the scan that lists its
// devices), and the SCSI enumeration properties ScsiPort, ScsiBus and ScsiDevice. Every wait on a port
// is bounded by a count of status reads, so a missing device ends in "No device!" rather than a hang.
#include "THDDInfo.h"

#include "DiskProbeState.h"

#include <QSet>

namespace {

constexpr int kStatusReadLimit = 100000;
constexpr quint16 kChannelBase[4] = {0x1F0, 0x170, 0x1E8, 0x168};
constexpr quint16 kDriveHeadRegister = 6, kCommandRegister = 7; // from the channel's base
constexpr quint8 kStatusError = 0x01, kStatusDataRequest = 0x08, kStatusReady = 0x40;
constexpr quint8 kAspiComplete = 1, kAspiNoDevice = 0x82;
constexpr int kAspiSettleMs = 200;     // after a send that did not go out at once
constexpr int kAspiDefaultTargets = 8; // when the adapter does not say
constexpr int kAspiLastLun = 7;
constexpr quint8 kAspiLastDeviceType = 10;
constexpr quint8 kAspiInquiryLen = 59;
// The ASPI probe's model field takes vendor and product of the INQUIRY data in one piece.
constexpr int kInquiryModelLen = Inquiry::kVendorLen + Inquiry::kProductLen;

} // namespace

// Reads the status until all of `mask` or the error bit shows. False when the count runs out, or
// when the error bit shows and `failOnError` is set. A read that cannot be made keeps the last value.
bool THDDInfo::waitStatus(quint16 port, quint8& status, quint8 mask, bool failOnError) {
    // The error bit is tested before the mask, so with failOnError off a status of 0x41 ends the
    // wait successfully. For the mask 0x48, 0x50 keeps waiting because the data request bit is
    // missing, while 0x58 is enough.
    for (int i = 0; i < kStatusReadLimit; ++i) {
        if (const std::optional<quint8> value = m_devices.readPortByte(port))
            status = *value;
        if (status & kStatusError)
            return !failOnError;
        if ((status & mask) == mask)
            return true;
    }
    return false;
}

void THDDInfo::GetDevInfo9x(int n) {
    DiskProbeState& s = probeState();
    s.scsiStyle = false;
    // Two drives share a channel: number 3 gives channel 1, base 0x170, and so the drive/head
    // register 0x176 and the command register 0x177. The remainder keeps numbers from 8 upwards
    // inside the table.
    const quint16 base = kChannelBase[(n / 2) % 4];
    const quint16 driveHead = base + kDriveHeadRegister, command = base + kCommandRegister;
    quint8 status = 0;
    if (!waitStatus(command, status, kStatusReady, true))
        raiseProbeError("No device!");
    // The channel must be ready before the drive is selected. The wait after it then reads the
    // status of the selected drive, and tolerates an error bit.
    m_devices.writePortByte(driveHead, Ata::driveHead(n));
    if (!waitStatus(command, status, kStatusReady, false))
        raiseProbeError("No device!");
    m_devices.writePortByte(command, Ata::kIdentifyDevice);
    if (!waitStatus(command, status, kStatusReady, false))
        raiseProbeError("No device!");
    m_devices.writePortByte(command, Ata::kIdentifyPacketDevice);
    if (!waitStatus(command, status, kStatusReady | kStatusDataRequest, true))
        raiseProbeError("No device!");
    s.identify.zero(IdentifyBuffer::kFirstHalf);
    // Each read of the data register, which sits at the channel's base, delivers the next word, so
    // the words must be taken in order. A read that cannot be made stores zero.
    for (int w = 0; w < IdentifyBuffer::kSize / 2; ++w)
        s.identify.setWord(w, m_devices.readPortWord(base).value_or(0));
    // ATA text holds the first character of each pair in the high byte of its word, so the strings
    // need swapping before deriveResults() reads them as text.
    SwapIdentStrings(s.identify.field(0));
}

// Builds the shared list in ascending order of adapter, target and unit. AspiInfoByDevNo() uses
// the position in it as the device number, and setScsiBus() counts on the units of one target
// standing next to each other.
void THDDInfo::ScanAspiDevices() {
    DiskProbeState& s = probeState();
    s.aspiAddresses.clear();
    const quint32 support = m_devices.aspiSupportInfo();
    // The low byte is the adapter count and the next byte the status: 0x0102 means the layer is
    // ready with two adapters. With another status or no adapter the list stays empty.
    const int adapters = int(support & 0xFF);
    if (((support >> 8) & 0xFF) != kAspiComplete || adapters == 0)
        return;
    for (int h = 0; h < adapters; ++h) {
        const AspiReply adapter = m_devices.aspiHostAdapterInquiry(quint8(h));
        if (adapter.sendResult == 0)
            m_devices.sleepMs(kAspiSettleMs);
        if (adapter.status != kAspiComplete)
            continue;
        // Byte 3 of HA_Unique: the adapter's maximum target count.
        const int maxTarget =
            adapter.data.size() > 3 && adapter.data.at(3) != 0 ? quint8(adapter.data.at(3)) : kAspiDefaultTargets;
        // The counter is an int, so the loop also ends when the adapter reports 255 targets; a
        // byte counter would wrap to zero.
        for (int t = 0; t <= maxTarget; ++t) {
            for (int l = 0; l <= kAspiLastLun; ++l) {
                const AspiReply unit = m_devices.aspiDeviceType(quint8(h), quint8(t), quint8(l));
                if (unit.sendResult == 0)
                    m_devices.sleepMs(kAspiSettleMs);
                // This leaves only the unit loop: the remaining units of this target are skipped
                // and the scan goes on with the next target. Any other failed status below skips
                // just the one unit.
                if (unit.status == kAspiNoDevice)
                    break;
                if (unit.status != kAspiComplete)
                    continue;
                if (unit.data.isEmpty() || quint8(unit.data.at(0)) > kAspiLastDeviceType)
                    break;
                s.aspiAddresses.append({quint8(h), quint8(t), quint8(l)});
            }
        }
    }
}

// Canonical addressing computes the address without consulting the scan: device 5 becomes adapter
// 2, target 1, unit 0. Otherwise the number is an index into the scanned list, and one outside it
// raises an error.
void THDDInfo::AspiInfoByDevNo(int d) {
    const QList<TScsiAddr>& list = probeState().aspiAddresses;
    TScsiAddr address;
    if (fcanonical)
        address = {quint8(d / 2), quint8(d % 2), 0};
    else if (d < 0 || d >= list.size())
        raiseProbeError("Wrong devno!");
    else
        address = list.at(d);
    GetDevInfoASPI(address.Ha, address.Target, address.Lun);
}

void THDDInfo::GetDevInfoASPI(quint8 ha, quint8 target, quint8 lun) {
    DiskProbeState& s = probeState();
    if (!s.aspiEntryPoints)
        raiseProbeError("ASPI not Supported!");
    if (!m_devices.createCompletionEvent())
        return;
    // Closes the event on every way out from here, including the errors raised below. It is
    // declared only after the event was created, so it never closes one that does not exist.
    struct EventCloser {
        DiskDevices& devices;
        ~EventCloser() { devices.closeCompletionEvent(); }
    } closer{m_devices};
    AspiReply reply = m_devices.aspiExecInquiry(ha, target, lun, kAspiInquiryLen);
    // Status 0 means the request is still pending, so the final reply comes from the wait.
    if (reply.status == 0)
        reply = m_devices.waitForCompletion();
    if (reply.status != kAspiComplete)
        raiseProbeError("ASPI error!");
    // Cuts or pads the reply to exactly 59 bytes, so a short answer gives zero bytes in the later
    // fields.
    const QByteArray inquiry = reply.data.leftJustified(kAspiInquiryLen, '\0', true);
    constexpr int kSerialLen = IdentifyBuffer::kSerialLen;
    // The buffer is cleared only after the INQUIRY succeeded, and before the fields are copied in.
    // INQUIRY text is already in reading order, so no byte swap follows.
    s.identify.zero(IdentifyBuffer::kFirstHalf);
    s.identify.copyFrom(inquiry.mid(Inquiry::kVendorAt, kInquiryModelLen), kInquiryModelLen, IdentifyBuffer::kModelAt);
    s.identify.copyFrom(inquiry.mid(Inquiry::kRevisionAt, Inquiry::kRevisionLen), Inquiry::kRevisionLen,
                        IdentifyBuffer::kRevisionAt);
    s.identify.copyFrom(inquiry.mid(Inquiry::kVendorSpecificAt, kSerialLen), kSerialLen, IdentifyBuffer::kSerialAt);
    // The configuration word receives ATA flags from setConfigFromScsiType() below, so the type
    // must be derived the ATA way. If the type query fails, the word stays zero and the type is
    // dtUnknown, while model and serial remain usable.
    s.scsiStyle = false;
    const AspiReply type = m_devices.aspiDeviceType(ha, target, lun);
    if (type.sendResult == 0)
        m_devices.sleepMs(kAspiSettleMs);
    if (type.status == kAspiComplete && !type.data.isEmpty())
        setConfigFromScsiType(s.identify, quint8(type.data.at(0)));
}

// Needs fScsiName, which setScsiPort() sets. The shared record is replaced only after a successful
// query.
void THDDInfo::readInquiryData() {
    OpenDevice device(m_devices, fScsiName, DiskDevices::Access::ReadWrite);
    const std::optional<ScsiAdapterBusInfo> info = m_devices.scsiInquiryData(device.handle());
    if (!info)
        raiseProbeError("DeviceIoControl filed!");
    probeState().inquiryData = *info;
}

void THDDInfo::setScsiPort(int port) {
    if (port < 0 || port == fScsiPort)
        return;
    if (fisNT) {
        fScsiName = QStringLiteral("Scsi%1:").arg(port);
        readInquiryData();
        fScsiBusCount = quint16(probeState().inquiryData.buses.size());
    } else {
        // Without the NT interface the scan list stands in for the driver: the port is an index
        // into the distinct adapters, in scan order, and the distinct targets of that adapter take
        // the place of buses.
        QList<quint8> adapters;
        for (const TScsiAddr& a : probeState().aspiAddresses)
            if (!adapters.contains(a.Ha))
                adapters.append(a.Ha);
        if (port >= adapters.size())
            raiseProbeError("Wrong port number!");
        QSet<quint8> targets;
        for (const TScsiAddr& a : probeState().aspiAddresses)
            if (a.Ha == adapters.at(port))
                targets.insert(a.Target);
        fScsiBusCount = quint16(targets.size());
    }
    fScsiPort = port;
    // Bus and device belong to the old port. Going back to -1 also means that choosing the same
    // bus number again is not taken for the current value and ignored.
    fScsiBus = -1;
    fScsiDevice = -1;
    fScsiDevCount = 0;
}

void THDDInfo::setScsiBus(int bus) {
    if (bus < 0 || bus == fScsiBus)
        return;
    if (bus >= fScsiBusCount)
        raiseProbeError("Wrong bus number!");
    if (fisNT) {
        // The record is shared and may hold another controller's data by now, so it is read again.
        // A bus that has disappeared meanwhile counts as having no devices.
        readInquiryData();
        const auto& buses = probeState().inquiryData.buses;
        fScsiDevCount = bus < buses.size() ? quint16(buses.at(bus).size()) : 0;
    } else {
        // The run of entries of this adapter and target; a target without entries has no devices.
        const QList<TScsiAddr>& list = probeState().aspiAddresses;
        auto matches = [&](const TScsiAddr& a) { return a.Ha == fScsiPort && a.Target == bus; };
        // The list is sorted by the scan, so counting can stop at the first mismatch. With units
        // (0,0,0), (0,0,1) and (0,1,0), port 0 and bus 0 give 2. Without a match the index equals
        // the list size and the count stays 0.
        qsizetype i = std::find_if(list.begin(), list.end(), matches) - list.begin();
        quint16 count = 0;
        for (; i < list.size() && matches(list.at(i)); ++i)
            ++count;
        fScsiDevCount = count;
    }
    fScsiBus = bus;
    fScsiDevice = -1;
}

void THDDInfo::setScsiDevice(int device) {
    if (device < 0 || device == fScsiDevice)
        return;
    // The device count is 0 until a bus is set, so every device number is refused before that.
    if (device >= fScsiDevCount)
        raiseProbeError("Wrong device number!");
    if (fisNT)
        fillScsiInfoNT(device);
    else
        fillScsiInfo9x(device);
    // Stored only after the fill succeeded. After an error the same number can be tried again
    // instead of being ignored as the current one.
    fScsiDevice = device;
}

void THDDInfo::fillScsiInfoNT(int device) {
    readInquiryData();
    const auto& buses = probeState().inquiryData.buses;
    // The chain may have shrunk since ScsiDevCount was taken.
    if (fScsiBus >= buses.size() || device >= buses.at(fScsiBus).size())
        raiseProbeError("Wrong device number!");
    const ScsiInquiryEntry& e = buses.at(fScsiBus).at(device);
    fScsiInfo.PathId = e.pathId;
    fScsiInfo.TargetId = e.targetId;
    fScsiInfo.Lun = e.lun;
    fScsiInfo.DeviceClaimed = e.deviceClaimed;
    // With no INQUIRY data or an unlisted type, HDDType keeps its previous value.
    if (!e.inquiryData.isEmpty())
        fScsiInfo.HDDType =
            scsiDriveType(quint8(e.inquiryData.at(0)) & Inquiry::kPeripheralTypeMask, fScsiInfo.HDDType);
    // Takes everything from the vendor field up to the first zero byte as one string, so product
    // and revision end up in Model as well.
    QByteArray text = e.inquiryData.mid(Inquiry::kVendorAt);
    const qsizetype zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero + 1);
    fScsiInfo.Model = TrimBelowBlank(QString::fromLatin1(text));
}

// Runs the ASPI probe, which overwrites the shared identify buffer. The results of this instance's
// last GetInfo() are not derived again and stay as they were. The type is read as ATA flags
// because that probe stores them in that form.
void THDDInfo::fillScsiInfo9x(int device) {
    GetDevInfoASPI(quint8(fScsiPort), quint8(fScsiBus), quint8(device));
    const IdentifyBuffer& b = probeState().identify;
    fScsiInfo.HDDType = ataDriveType(b.word(Ata::kWordConfig));
    fScsiInfo.PathId = quint8(fScsiPort);
    fScsiInfo.TargetId = quint8(fScsiBus);
    fScsiInfo.Lun = quint8(device);
    fScsiInfo.Model = b.text(IdentifyBuffer::kModelAt, IdentifyBuffer::kModelLen);
    fScsiInfo.Revision = b.text(IdentifyBuffer::kRevisionAt, IdentifyBuffer::kRevisionLen);
    fScsiInfo.Serial = b.text(IdentifyBuffer::kSerialAt, IdentifyBuffer::kSerialLen);
}
