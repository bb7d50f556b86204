// The probes of the NT family: SMART through the disk driver, the SCSI miniport of a controller, an
// INQUIRY by device name, the storage query that needs no access rights, and the management service's
// disk-drive objects. Each fills the shared identify buffer or raises its DiskProbeError.
#include "THDDInfo.h"

#include "DiskProbeState.h"

namespace {

QString physicalDrive(int n) {
    return QStringLiteral("PhysicalDrive%1").arg(n);
}

// "PhysicalDrive<digit>" gives the digit; any other name 255.
int driveIndexOf(const QString& name) {
    if (name.isEmpty() || name.chopped(1).compare(QLatin1String("physicaldrive"), Qt::CaseInsensitive) != 0)
        return 255;
    const QChar last = name.back();
    return last.isDigit() ? last.digitValue() : 255;
}

// Writes at most `max` characters of `text` into a field, leaving out control characters.
void writePrintable(quint8* field, int& at, const QByteArray& text, int max) {
    for (char c : text) {
        if (at >= max)
            return;
        if (quint8(c) >= 0x20)
            field[at++] = quint8(c);
    }
}

void writeText(quint8* field, const QByteArray& text, int max) {
    std::copy_n(text.constData(), std::min<qsizetype>(text.size(), max), field);
}

bool modelFieldEmpty() {
    return probeState().identify.byte(IdentifyBuffer::ModelAt) == 0;
}

} // namespace

void THDDInfo::readSmartIdentify(int handle, int driveNumber) {
    AtaCommand command;
    command.driveHead = driveNumber % 2 ? 0xB0 : 0xA0;
    command.driveNumber = quint8(driveNumber);
    const std::optional<SmartReply> reply = m_devices.smartIdentify(handle, command);
    if (!reply)
        raiseProbeError("DeviceIoControl filed!");
    if (reply->driverError != 0)
        raiseProbeError("DeviceIoControl returned error!");
    QByteArray data = reply->identify.leftJustified(IdentifyBuffer::Size, '\0', true);
    SwapIdentStrings(reinterpret_cast<quint8*>(data.data()));
    probeState().identify.copyFrom(data, IdentifyBuffer::Size);
}

void THDDInfo::GetDevInfoNT(int n) {
    probeState().scsiStyle = false;
    OpenDevice device(m_devices, physicalDrive(n), DiskDevices::Access::ReadWrite);
    if (!m_devices.smartGetVersion(device.handle()))
        raiseProbeError("DeviceIoControl filed!");
    readSmartIdentify(device.handle(), n);
}

void THDDInfo::storeInquiryEntry(const ScsiInquiryEntry& entry) {
    IdentifyBuffer& b = probeState().identify;
    const QByteArray& inquiry = entry.inquiryData;
    switch (inquiry.isEmpty() ? 0x1F : quint8(inquiry.at(0)) & 0x1F) {
    case 0:
        b.setWord(0, 0x0040);
        break;
    case 1:
    case 7:
        b.setWord(0, 0x0080);
        break;
    case 5:
        b.setWord(0, 0x8000);
        break;
    default:
        break;
    }
    writeText(b.field(IdentifyBuffer::ModelAt), inquiryText(inquiry, 8, 8) + inquiryText(inquiry, 16, 16),
              IdentifyBuffer::ModelLen);
    writeText(b.field(IdentifyBuffer::RevisionAt), inquiryText(inquiry, 32, 4), IdentifyBuffer::RevisionLen);
}

void THDDInfo::GetDevInfoScsi(int n) {
    DiskProbeState& s = probeState();
    s.scsiStyle = false;
    const int unit = n % 2;
    OpenDevice device(m_devices, QStringLiteral("Scsi%1:").arg(n / 2), DiskDevices::Access::ReadWrite);
    AtaCommand command;
    command.bufferSize = 528;
    command.driveHead = unit ? 0xB0 : 0xA0;
    command.driveNumber = quint8(unit);
    if (const std::optional<QByteArray> identify = m_devices.miniportIdentify(device.handle(), command)) {
        // A controller that answers with an empty model has no drive there: nothing is stored.
        if (identify->size() > IdentifyBuffer::ModelAt && identify->at(IdentifyBuffer::ModelAt) != 0) {
            s.identify.copyFrom(*identify, 256);
            SwapIdentStrings(s.identify.field(0));
        }
        return;
    }
    std::optional<ScsiAdapterBusInfo> info = m_devices.scsiInquiryData(device.handle());
    if (!info)
        raiseProbeError("DeviceIoControl filed!");
    s.inquiryData = *info;
    if (info->buses.isEmpty() || info->buses.at(0).size() < unit + 1)
        raiseProbeError("SCSI_GET_INQUIRY_DATA failed!");
    storeInquiryEntry(info->buses.at(0).at(unit));
}

void THDDInfo::GetDevInfoNTScsibyName(const QString& name) {
    DiskProbeState& s = probeState();
    s.scsiStyle = true;
    OpenDevice device(m_devices, name, DiskDevices::Access::ReadWrite);
    s.identify.zero();
    if (const std::optional<QByteArray> inquiry = m_devices.scsiInquiry(device.handle(), 0xC0)) {
        s.identify.setWord(0, inquiry->isEmpty() ? 0 : quint8(inquiry->at(0)));
        int at = 0;
        quint8* model = s.identify.field(IdentifyBuffer::ModelAt);
        writePrintable(model, at, inquiryText(*inquiry, 8, 8), IdentifyBuffer::ModelLen);
        writePrintable(model, at, " ", IdentifyBuffer::ModelLen);
        writePrintable(model, at, inquiryText(*inquiry, 16, 16), IdentifyBuffer::ModelLen);
        writeText(s.identify.field(IdentifyBuffer::RevisionAt), inquiryText(*inquiry, 32, 4), 4);
        writeText(s.identify.field(IdentifyBuffer::SerialAt), inquiryText(*inquiry, 36, 20), 20);
    }
    const int index = driveIndexOf(name);
    if (index > 3) {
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
    s.scsiStyle = false;
}

void THDDInfo::GetDevInfoZeroRights(int n, const QString& name) {
    DiskProbeState& s = probeState();
    s.scsiStyle = true;
    OpenDevice device(m_devices, name.isEmpty() ? physicalDrive(n) : name, DiskDevices::Access::None);
    s.identify.zero();
    const std::optional<StorageDescriptor> descriptor = m_devices.storageDescriptor(device.handle());
    if (!descriptor)
        raiseProbeError("GetDevInfoZeroRights filed!");
    s.identify.setWord(0, descriptor->deviceType);
    int at = 0;
    writePrintable(s.identify.field(IdentifyBuffer::ModelAt), at, inquiryText(descriptor->productId, 0, 40), 40);
    writeText(s.identify.field(IdentifyBuffer::RevisionAt), inquiryText(descriptor->productRevision, 0, 8), 8);
    DecodeSerialText(inquiryText(descriptor->serialNumber, 0, 128), s.identify.field(IdentifyBuffer::SerialAt));

    const int index = name.isEmpty() ? n : driveIndexOf(name);
    if (index < 0 || index > 3)
        return;
    const std::optional<DriveGeometry> geometry = m_devices.driveGeometry(device.handle());
    if (!geometry) {
        if (modelFieldEmpty())
            raiseProbeError("GetDevInfoZeroRights filed!");
        return;
    }
    s.scsiStyle = false;
    if (geometry->mediaType == 12)
        s.identify.setWord(0, 0x0040);
    else if (geometry->mediaType == 11)
        s.identify.setWord(0, 0x0080);
    s.identify.setWord(1, quint16(geometry->cylinders));
    // A device that reports no sector size has no sector count either (rather than a division by zero).
    const qint64 sectors = geometry->bytesPerSector ? geometry->diskSize / geometry->bytesPerSector : 0;
    s.identify.setDword(IdentifyBuffer::LbaSectorsAt, quint32(sectors));
    s.identify.setWord(5, quint16(geometry->bytesPerSector));
    s.identify.setWord(6, quint16(geometry->sectorsPerTrack));
    s.identify.setWord(3, quint16(geometry->tracksPerCylinder));
    s.identify.setWord(4, quint16(geometry->bytesPerSector * geometry->sectorsPerTrack));
}
