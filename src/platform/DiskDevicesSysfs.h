// What the kernel tells every user about the whole disks and SCSI hosts, read from sysfs and the udev
// database: the stable list of disks behind "PhysicalDrive<n>", each disk's storage descriptor and
// geometry, the disk-drive and physical-media objects standing in for the management service, and
// each SCSI host's inquiry-data chain. Nothing here needs privileges or opens a device. The roots
// are parameters so tests can lay out a tree of their own.
#pragma once

#include "DiskDevices.h"

#include <QMap>
#include <QStringList>

class DiskDevicesSysfs {
public:
    explicit DiskDevicesSysfs(QString sysRoot = QStringLiteral("/sys"),
                              QString udevRoot = QStringLiteral("/run/udev/data"));

    // The whole disks in /sys/block in a stable (natural) order, without virtual and optical devices.
    QStringList wholeDisks() const;
    // The disk a device name stands for: "PhysicalDrive<n>" (any case), or a whole disk's own name with
    // or without "/dev/"; empty when there is none.
    QString diskForName(const QString& name) const;

    QMap<QString, QString> udevProperties(const QString& disk) const;
    StorageDescriptor descriptor(const QString& disk) const;
    // Geometry as the disk drivers of other systems report it: 255 heads of 63 sectors.
    DriveGeometry geometry(const QString& disk) const;
    // The management objects of drive n: Win32_DiskDrive and Win32_PhysicalMedia.
    QList<WmiObject> diskDriveObjects(int n) const;
    QList<WmiObject> physicalMediaObjects(int n) const;

    bool hostExists(int host) const;
    ScsiAdapterBusInfo hostInquiry(int host) const;
    // The unit-th disk on a SCSI host, in (bus, target, lun) order; empty when there is none.
    QString hostDisk(int host, int unit) const;

private:
    QString readText(const QString& path) const;
    QString model(const QString& disk) const;
    QString revision(const QString& disk) const;
    QString serial(const QString& disk) const;
    QStringList hostUnits(int host) const; // "H:C:T:L" names, sorted

    QString m_sys;
    QString m_udev;
};
