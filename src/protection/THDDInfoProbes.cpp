// The probes of the NT family: SMART through the disk driver, the SCSI miniport of a controller, an
// INQUIRY by device name and the storage query that needs no access rights. Each fills the shared
// identify buffer or raises its DiskProbeError. The management service's probe is in THDDInfoWmi.cpp.
#include "THDDInfo.h"

#include "DiskProbeState.h"

namespace {

constexpr quint8 kInquiryAllocation = 0xC0;
constexpr int kNoDriveIndex = 255;
constexpr int kLastSmartDrive = 3; // drive numbers the SMART driver interface addresses
constexpr int kStorageSerialMax = 128;
constexpr quint32 kMiniportBufferSize = 528;

QString physicalDrive(int n) {
    return QStringLiteral("PhysicalDrive%1").arg(n);
}

// "PhysicalDrive<digit>" gives the digit; any other name kNoDriveIndex.
int driveIndexOf(const QString& name) {
    // Only a single trailing digit is accepted: "PhysicalDrive2" gives 2, but "PhysicalDrive12"
    // still ends in a digit after the cut, fails the comparison and gives 255.
    if (name.isEmpty() || name.chopped(1).compare(QLatin1String("physicaldrive"), Qt::CaseInsensitive) != 0)
        return kNoDriveIndex;
    const QChar last = name.back();
    return last.isDigit() ? last.digitValue() : kNoDriveIndex;
}

// Writes at most `max` characters of `text` into a field, leaving out control characters.
void writePrintable(quint8* field, int& at, const QByteArray& text, int max) {
    // `at` carries on between calls, so several texts can be joined in one field, and `max` limits
    // the whole field rather than one text. The unsigned cast keeps characters above 0x7F, which
    // would otherwise compare as negative where char is signed.
    for (char c : text) {
        if (at >= max)
            return;
        if (quint8(c) >= 0x20)
            field[at++] = quint8(c);
    }
}

// Writes no terminator and no padding, so the field must have been cleared before; otherwise the
// tail of a longer old text would remain.
void writeText(quint8* field, const QByteArray& text, int max) {
    std::copy_n(text.constData(), std::min<qsizetype>(text.size(), max), field);
}

// Looks only at the first byte, so it is meaningful only if the buffer was cleared before the
// current probe.
bool modelFieldEmpty() {
    return probeState().identify.byte(IdentifyBuffer::kModelAt) == 0;
}

} // namespace

// The shared buffer is written in the last step only, so whatever a caller stored before survives
// a failure here. The handle remains the caller's.
void THDDInfo::readSmartIdentify(int handle, int driveNumber) {
    AtaCommand command;
    command.driveHead = Ata::driveHead(driveNumber);
    command.driveNumber = quint8(driveNumber);
    const std::optional<SmartReply> reply = m_devices.smartIdentify(handle, command);
    if (!reply)
        raiseProbeError("DeviceIoControl filed!");
    if (reply->driverError != 0)
        raiseProbeError("DeviceIoControl returned error!");
    // The reply is brought to exactly the buffer's size and its strings are swapped in this local
    // copy before it is stored.
    QByteArray data = reply->identify.leftJustified(IdentifyBuffer::kSize, '\0', true);
    SwapIdentStrings(reinterpret_cast<quint8*>(data.data()));
    probeState().identify.copyFrom(data, IdentifyBuffer::kSize);
}

void THDDInfo::GetDevInfoNT(int n) {
    probeState().scsiStyle = false;
    OpenDevice device(m_devices, physicalDrive(n), DiskDevices::Access::ReadWrite);
    // The version query tells whether the driver offers SMART at all. A failure raises an error,
    // which lets the automatic method go on to the SCSI probe.
    if (!m_devices.smartGetVersion(device.handle()))
        raiseProbeError("DeviceIoControl filed!");
    readSmartIdentify(device.handle(), n);
}

// Does not clear the buffer itself but relies on GetInfo() having done so, since writeText()
// leaves the rest of each field untouched.
void THDDInfo::storeInquiryEntry(const ScsiInquiryEntry& entry) {
    IdentifyBuffer& b = probeState().identify;
    const QByteArray& inquiry = entry.inquiryData;
    // The upper bits of the first INQUIRY byte are a qualifier, not part of the device type, so
    // they are masked off.
    if (!inquiry.isEmpty())
        setConfigFromScsiType(b, quint8(inquiry.at(0)) & Inquiry::kPeripheralTypeMask);
    writeText(b.field(IdentifyBuffer::kModelAt),
              inquiryText(inquiry, Inquiry::kVendorAt, Inquiry::kVendorLen) +
                  inquiryText(inquiry, Inquiry::kProductAt, Inquiry::kProductLen),
              IdentifyBuffer::kModelLen);
    writeText(b.field(IdentifyBuffer::kRevisionAt), inquiryText(inquiry, Inquiry::kRevisionAt, Inquiry::kRevisionLen),
              IdentifyBuffer::kRevisionLen);
}

void THDDInfo::GetDevInfoScsi(int n) {
    DiskProbeState& s = probeState();
    s.scsiStyle = false;
    // Two drives per controller: number 3 opens "Scsi1:" and asks for unit 1.
    const int unit = n % 2;
    OpenDevice device(m_devices, QStringLiteral("Scsi%1:").arg(n / 2), DiskDevices::Access::ReadWrite);
    AtaCommand command;
    command.bufferSize = kMiniportBufferSize;
    command.driveHead = Ata::driveHead(unit);
    command.driveNumber = quint8(unit);
    // Only when the miniport gives no answer does the probe fall back to the adapter's INQUIRY
    // data.
    if (const std::optional<QByteArray> identify = m_devices.miniportIdentify(device.handle(), command)) {
        // A controller that answers with an empty model has no drive there: nothing is stored.
        if (identify->size() > IdentifyBuffer::kModelAt && identify->at(IdentifyBuffer::kModelAt) != 0) {
            s.identify.copyFrom(*identify, IdentifyBuffer::kFirstHalf);
            SwapIdentStrings(s.identify.field(0));
        }
        // Returning counts as success even when no drive was found: the chain stops here, and the
        // results are derived from the cleared buffer, with an empty model.
        return;
    }
    std::optional<ScsiAdapterBusInfo> info = m_devices.scsiInquiryData(device.handle());
    if (!info)
        raiseProbeError("DeviceIoControl filed!");
    // This replaces the record that the SCSI enumeration uses as well; the enumeration reads it
    // afresh before each use.
    s.inquiryData = *info;
    // The unit is a position in the first bus's list, not a target number, so unit 1 needs at
    // least two entries.
    if (info->buses.isEmpty() || info->buses.at(0).size() < unit + 1)
        raiseProbeError("SCSI_GET_INQUIRY_DATA failed!");
    storeInquiryEntry(info->buses.at(0).at(unit));
}

void THDDInfo::GetDevInfoNTScsibyName(const QString& name) {
    DiskProbeState& s = probeState();
    // The configuration word first holds a SCSI type. It stays that way unless the SMART data
    // replace the whole buffer further down.
    s.scsiStyle = true;
    OpenDevice device(m_devices, name, DiskDevices::Access::ReadWrite);
    s.identify.zero();
    // A failed INQUIRY is not an error yet, because SMART may still identify the drive.
    if (const std::optional<QByteArray> inquiry = m_devices.scsiInquiry(device.handle(), kInquiryAllocation)) {
        s.identify.setWord(Ata::kWordConfig, inquiry->isEmpty() ? 0 : quint8(inquiry->at(0)));
        int at = 0;
        quint8* model = s.identify.field(IdentifyBuffer::kModelAt);
        writePrintable(model, at, inquiryText(*inquiry, Inquiry::kVendorAt, Inquiry::kVendorLen),
                       IdentifyBuffer::kModelLen);
        // The blank is written even if the vendor is empty, so the model field counts as empty
        // below only when the INQUIRY gave no answer.
        writePrintable(model, at, " ", IdentifyBuffer::kModelLen);
        writePrintable(model, at, inquiryText(*inquiry, Inquiry::kProductAt, Inquiry::kProductLen),
                       IdentifyBuffer::kModelLen);
        writeText(s.identify.field(IdentifyBuffer::kRevisionAt),
                  inquiryText(*inquiry, Inquiry::kRevisionAt, Inquiry::kRevisionLen), Inquiry::kRevisionLen);
        writeText(s.identify.field(IdentifyBuffer::kSerialAt),
                  inquiryText(*inquiry, Inquiry::kVendorSpecificAt, IdentifyBuffer::kSerialLen),
                  IdentifyBuffer::kSerialLen);
    }
    const int index = driveIndexOf(name);
    // SMART is addressed by a drive number from 0 to 3. Names without one give 255 and end here,
    // with the INQUIRY data as the result if there are any.
    if (index > kLastSmartDrive) {
        if (modelFieldEmpty())
            raiseProbeError("GetDevInfoNTScsibyName filed!");
        return;
    }
    if (!m_devices.smartGetVersion(device.handle())) {
        if (modelFieldEmpty())
            raiseProbeError("GetDevInfoNTScsibyName filed!");
        return;
    }
    readSmartIdentify(device.handle(), index);
    // Must follow the successful read: the buffer now holds ATA data, and its configuration word
    // would be misread as a SCSI type.
    s.scsiStyle = false;
}

void THDDInfo::GetDevInfoZeroRights(int n, const QString& name) {
    DiskProbeState& s = probeState();
    s.scsiStyle = true;
    // A given name takes precedence; the number is used only when the name is empty.
    OpenDevice device(m_devices, name.isEmpty() ? physicalDrive(n) : name, DiskDevices::Access::None);
    s.identify.zero();
    const std::optional<StorageDescriptor> descriptor = m_devices.storageDescriptor(device.handle());
    if (!descriptor)
        raiseProbeError("GetDevInfoZeroRights filed!");
    // The descriptor's device type is a SCSI type, which matches scsiStyle being on at this point.
    s.identify.setWord(Ata::kWordConfig, descriptor->deviceType);
    int at = 0;
    writePrintable(s.identify.field(IdentifyBuffer::kModelAt), at,
                   inquiryText(descriptor->productId, 0, IdentifyBuffer::kModelLen), IdentifyBuffer::kModelLen);
    writeText(s.identify.field(IdentifyBuffer::kRevisionAt),
              inquiryText(descriptor->productRevision, 0, IdentifyBuffer::kRevisionLen), IdentifyBuffer::kRevisionLen);
    DecodeSerialText(inquiryText(descriptor->serialNumber, 0, kStorageSerialMax),
                     s.identify.field(IdentifyBuffer::kSerialAt));

    // For drives past number 3 and for other names the descriptor is all there is: geometry and
    // size stay zero.
    const int index = name.isEmpty() ? n : driveIndexOf(name);
    if (index < 0 || index > kLastSmartDrive)
        return;
    const std::optional<DriveGeometry> geometry = m_devices.driveGeometry(device.handle());
    if (!geometry) {
        // Missing geometry is accepted as long as the descriptor supplied a model; the type is
        // then still derived the SCSI way.
        if (modelFieldEmpty())
            raiseProbeError("GetDevInfoZeroRights filed!");
        return;
    }
    // From here the fixed and removable media types are stored as ATA flags, so the way of reading
    // the configuration word has to change with them.
    s.scsiStyle = false;
    if (geometry->mediaType == DriveGeometry::kMediaFixed)
        s.identify.setWord(Ata::kWordConfig, Ata::kConfigFixed);
    else if (geometry->mediaType == DriveGeometry::kMediaRemovable)
        s.identify.setWord(Ata::kWordConfig, Ata::kConfigRemovable);
    // Only the low 16 bits fit: 121,601 cylinders are stored as 56,065. The size of such a disk
    // does not suffer, because deriveResults() takes a large LBA count instead of the geometry.
    s.identify.setWord(Ata::kWordCylinders, quint16(geometry->cylinders));
    // A device that reports no sector size has no sector count either (rather than a division by zero).
    const qint64 sectors = geometry->bytesPerSector ? geometry->diskSize / geometry->bytesPerSector : 0;
    s.identify.setDword(IdentifyBuffer::kLbaSectorsAt, quint32(sectors));
    s.identify.setWord(Ata::kWordBytesPerSector, quint16(geometry->bytesPerSector));
    s.identify.setWord(Ata::kWordSectorsPerTrack, quint16(geometry->sectorsPerTrack));
    s.identify.setWord(Ata::kWordHeads, quint16(geometry->tracksPerCylinder));
    // 512 bytes and 63 sectors give 32,256 bytes per track.
    s.identify.setWord(Ata::kWordBytesPerTrack, quint16(geometry->bytesPerSector * geometry->sectorsPerTrack));
}
