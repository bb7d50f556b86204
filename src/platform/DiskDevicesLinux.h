// The disk probe's device layer on Linux, over LocalDisks, the one reader of this computer's disks
// that the identifier's own disk sources use too. "PhysicalDrive<n>" is the n-th whole disk of its
// list and "Scsi<n>:" the SCSI host n. A miniport IDENTIFY of unit u on "Scsi<c>:" asks for drive
// number 2c + u, as the probe counts its drives, so it reaches that same n-th whole disk: every
// method's drive 0 is one disk. Opening without rights touches only sysfs, as the storage query on
// other systems needs none; opening for requests opens /dev/<disk> read-only and non-blocking, so a
// user without access gets a failure at once. IDENTIFY goes through Ata::identify, INQUIRY through
// SG_IO; the storage descriptor, geometry, management objects and inquiry-data chains come from
// LocalDisks. ASPI and the ATA I/O ports do not exist here: they report themselves missing, so their
// probes end in their own errors.
#pragma once

#include "DiskDevices.h"
#include "LocalDisks.h"

#include <QMap>

class DiskDevicesLinux : public DiskDevices {
public:
    explicit DiskDevicesLinux(LocalDisks disks = LocalDisks());
    ~DiskDevicesLinux() override;
    DiskDevicesLinux(const DiskDevicesLinux&) = delete;
    DiskDevicesLinux& operator=(const DiskDevicesLinux&) = delete;

    bool isNT() override { return true; }
    int open(const QString& name, Access access) override;
    void close(int handle) override;
    bool smartGetVersion(int handle) override;
    std::optional<SmartReply> smartIdentify(int handle, const AtaCommand& command) override;
    std::optional<QByteArray> miniportIdentify(int handle, const AtaCommand& command) override;
    std::optional<ScsiAdapterBusInfo> scsiInquiryData(int handle) override;
    std::optional<QByteArray> scsiInquiry(int handle, quint8 allocationLength) override;
    std::optional<StorageDescriptor> storageDescriptor(int handle) override;
    std::optional<DriveGeometry> driveGeometry(int handle) override;
    std::optional<QList<WmiObject>> wmiQuery(const QString& wql) override;
    bool aspiAvailable() override { return false; }
    quint32 aspiSupportInfo() override { return 0; }
    AspiReply aspiHostAdapterInquiry(quint8) override { return {}; }
    AspiReply aspiDeviceType(quint8, quint8, quint8) override { return {}; }
    bool createCompletionEvent() override { return false; }
    void closeCompletionEvent() override {}
    AspiReply aspiExecInquiry(quint8, quint8, quint8, quint8) override { return {}; }
    AspiReply waitForCompletion() override { return {}; }
    std::optional<quint8> readPortByte(quint16) override { return std::nullopt; }
    std::optional<quint16> readPortWord(quint16) override { return std::nullopt; }
    bool writePortByte(quint16, quint8) override { return false; }
    void sleepMs(int ms) override;

private:
    struct Handle {
        QString disk; // empty for a SCSI host
        int host = -1;
        int fd = -1;                        // -1 when opened without rights
        std::optional<QByteArray> identify; // cached by smartGetVersion
    };
    Handle* find(int handle);

    LocalDisks m_disks;
    QMap<int, Handle> m_handles;
    int m_next = 1;
};
