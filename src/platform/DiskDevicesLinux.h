// The disk probe's device layer on Linux. "PhysicalDrive<n>" is the n-th whole disk of /sys/block
// and "Scsi<n>:" the SCSI host n. Opening without rights touches only sysfs, as the storage query on
// other systems needs none; opening for requests opens /dev/<disk> read-only and non-blocking, so a
// user without access gets a failure at once. IDENTIFY goes through SG_IO ATA pass-through or
// HDIO_GET_IDENTITY, INQUIRY through SG_IO; the storage descriptor, geometry, management objects and
// inquiry-data chains come from DiskDevicesSysfs. ASPI and the ATA I/O ports do not exist here: they
// report themselves missing, so their probes end in their own errors.
#pragma once

#include "DiskDevices.h"
#include "DiskDevicesSysfs.h"

#include <QMap>

class DiskDevicesLinux : public DiskDevices {
public:
    explicit DiskDevicesLinux(DiskDevicesSysfs sysfs = DiskDevicesSysfs(), QString devRoot = QStringLiteral("/dev"));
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
    int openDisk(const QString& disk) const;

    DiskDevicesSysfs m_sysfs;
    QString m_dev;
    QMap<int, Handle> m_handles;
    int m_next = 1;
};
