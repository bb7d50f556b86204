// The device operations behind the disk identity probe (THDDInfo): opening a disk or a SCSI host
// by its Windows-style name, the SMART and miniport ATA IDENTIFY requests, SCSI INQUIRY, the storage
// descriptor and geometry that need no access rights, the disk-drive objects of the management
// service, ASPI and the ATA I/O ports. Each operation answers with the data the probe parses, or
// with failure; the probe's own algorithms (buffer layout, fallbacks, decoding) stay in the probe.
// Device names: "PhysicalDrive<n>" is the n-th whole disk, "Scsi<n>:" the n-th SCSI host adapter.
// DiskDevicesLinux is the real layer; the tests play back scripted replies through a fake of their own.
#pragma once

#include "AtaIdentify.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// The ATA task-file registers and drive number of a SMART or miniport request.
struct AtaCommand {
    quint8 features = 0;
    quint8 sectorCount = 1;
    quint8 sectorNumber = 1;
    quint8 cylinderLow = 0;
    quint8 cylinderHigh = 0;
    quint8 driveHead = Ata::kDriveHeadMaster;
    quint8 command = Ata::kIdentifyDevice;
    quint8 driveNumber = 0;
    quint32 bufferSize = Ata::kIdentifySize;
};

struct SmartReply {
    quint8 driverError = 0; // non-zero: the driver refused the command
    QByteArray identify;    // 512 bytes of identify data as the drive sends them (text words swapped)
};

// The storage descriptor's texts, each as the bytes found at its offset (no terminator); an empty
// text stands for an offset of zero.
struct StorageDescriptor {
    quint8 deviceType = 0; // SCSI peripheral device type
    QByteArray productId;
    QByteArray productRevision;
    QByteArray serialNumber;
};

struct DriveGeometry {
    static constexpr quint32 kMediaRemovable = 11, kMediaFixed = 12;
    qint64 cylinders = 0;
    quint32 mediaType = 0; // kMediaRemovable, kMediaFixed or another media type
    quint32 tracksPerCylinder = 0;
    quint32 sectorsPerTrack = 0;
    quint32 bytesPerSector = 0;
    qint64 diskSize = 0; // bytes
};

// Standard INQUIRY data (SPC): the peripheral device type in the low bits of byte 0, then the
// vendor, product and revision texts, and vendor-specific bytes where some devices put a serial.
namespace Inquiry {
inline constexpr quint8 kCommand = 0x12;
inline constexpr quint8 kPeripheralTypeMask = 0x1F;
inline constexpr int kVendorAt = 8, kVendorLen = 8;
inline constexpr int kProductAt = 16, kProductLen = 16;
inline constexpr int kRevisionAt = 32, kRevisionLen = 4;
inline constexpr int kStandardLen = 36;
inline constexpr int kVendorSpecificAt = 36;
} // namespace Inquiry

// One logical unit of a SCSI host's inquiry-data chain.
struct ScsiInquiryEntry {
    quint8 pathId = 0;
    quint8 targetId = 0;
    quint8 lun = 0;
    bool deviceClaimed = false;
    QByteArray inquiryData; // standard INQUIRY data; its size is the entry's InquiryDataLength
};

// Every bus of one SCSI host with the units found on it, in chain order.
struct ScsiAdapterBusInfo {
    QList<QList<ScsiInquiryEntry>> buses;
};

// The CIM type numbers of management object properties.
namespace Cim {
inline constexpr int kSint16 = 2, kSint32 = 3, kReal32 = 4, kReal64 = 5, kString = 8, kBoolean = 11;
inline constexpr int kSint8 = 16, kUint8 = 17, kUint16 = 18, kUint32 = 19, kSint64 = 20, kUint64 = 21;
inline constexpr int kDateTime = 101, kReference = 102;
} // namespace Cim

// One property of a management object: its name, its value (a list for arrays, null for none) and
// its CIM type number.
struct WmiProperty {
    QString name;
    QVariant value;
    int cimType = 0;
};
using WmiObject = QList<WmiProperty>;

// What SendASPI32Command returned and the SRB status it left; data holds HA_Unique (16 bytes) for
// a host adapter inquiry, the device type (one byte) for a device-type request and the INQUIRY
// data for an executed INQUIRY.
struct AspiReply {
    quint32 sendResult = 0;
    quint8 status = 0;
    QByteArray data;
};

class DiskDevices {
public:
    enum class Access { None, ReadWrite };
    static constexpr int kNoHandle = -1;

    virtual ~DiskDevices() = default;

    // Whether the system is of the NT family (the probe chains and SCSI enumeration differ).
    virtual bool isNT() = 0;

    // A handle, or kNoHandle; every handle is closed exactly once by the caller.
    virtual int open(const QString& name, Access access) = 0;
    virtual void close(int handle) = 0;

    virtual bool smartGetVersion(int handle) = 0;
    virtual std::optional<SmartReply> smartIdentify(int handle, const AtaCommand& command) = 0;
    // IDENTIFY through a SCSI host's miniport: the identify data, or nothing when the request fails.
    virtual std::optional<QByteArray> miniportIdentify(int handle, const AtaCommand& command) = 0;
    virtual std::optional<ScsiAdapterBusInfo> scsiInquiryData(int handle) = 0;
    // A standard INQUIRY (CDB 0x12) sent through pass-through; the data returned.
    virtual std::optional<QByteArray> scsiInquiry(int handle, quint8 allocationLength) = 0;
    virtual std::optional<StorageDescriptor> storageDescriptor(int handle) = 0;
    virtual std::optional<DriveGeometry> driveGeometry(int handle) = 0;

    // A WQL query of the local management service; nothing when the service or the query fails.
    virtual std::optional<QList<WmiObject>> wmiQuery(const QString& wql) = 0;

    // ASPI: whether both entry points exist, then the commands the probe sends.
    virtual bool aspiAvailable() = 0;
    virtual quint32 aspiSupportInfo() = 0;
    virtual AspiReply aspiHostAdapterInquiry(quint8 adapter) = 0;
    virtual AspiReply aspiDeviceType(quint8 adapter, quint8 target, quint8 lun) = 0;
    // The completion event of an executed command: made before the send, closed after it.
    virtual bool createCompletionEvent() = 0;
    virtual void closeCompletionEvent() = 0;
    // Status 0 means pending: waitForCompletion() then gives the final reply.
    virtual AspiReply aspiExecInquiry(quint8 adapter, quint8 target, quint8 lun, quint8 allocationLength) = 0;
    virtual AspiReply waitForCompletion() = 0;

    // Direct ATA register access; nothing, or false, when the port cannot be used.
    virtual std::optional<quint8> readPortByte(quint16 port) = 0;
    virtual std::optional<quint16> readPortWord(quint16 port) = 0;
    virtual bool writePortByte(quint16 port, quint8 value) = 0;

    virtual void sleepMs(int ms) = 0;
};
