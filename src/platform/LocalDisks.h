// This computer's disks, read in one place for everything that needs them: the computer
// identifier's disk sources and the disk probe's device layer. The whole disks form one list in one
// stable order (by kernel name), and removable, USB-attached and virtual devices never enter it, so
// plugging in a stick or an external disk changes neither which disk is the first nor the number of
// any other. What the kernel tells every user about a disk comes from sysfs and the udev database
// without privileges; IDENTIFY opens the disk's device node. Everything hangs off one root folder
// (sys, run/udev/data and dev under it), so tests and the maintenance tool can lay out a tree of
// their own.
#pragma once

#include "DiskDevices.h"

#include <QMap>
#include <QStringList>

class LocalDisks {
public:
    explicit LocalDisks(QString root = QStringLiteral("/"));

    // The whole disks in their stable order; the first stands for "physical drive 0".
    QStringList wholeDisks() const;
    QString firstDisk() const { return wholeDisks().value(0); }
    // The disk a device name stands for: "PhysicalDrive<n>" (any case), or a whole disk's own name with
    // or without "/dev/"; empty when there is none.
    QString diskForName(const QString& name) const;

    // The disk's serial as it reported it: the udev database, the sysfs attributes, the unit serial
    // number page; single-byte text, empty when it has none.
    QByteArray serial(const QString& disk) const;
    StorageDescriptor descriptor(const QString& disk) const;
    // Geometry as the disk drivers of other systems report it: 255 heads of 63 sectors.
    DriveGeometry geometry(const QString& disk) const;
    // The management objects of drive n: Win32_DiskDrive and Win32_PhysicalMedia.
    QList<WmiObject> diskDriveObjects(int n) const;
    QList<WmiObject> physicalMediaObjects(int n) const;

    // The disk's device node opened read-only and non-blocking, or -1 (no node, no rights).
    int openDisk(const QString& disk) const;
    // The disk's ATA identify data as the drive sends it; empty without rights or ATA disk.
    QByteArray identify(const QString& disk) const;

    bool hostExists(int host) const;
    ScsiAdapterBusInfo hostInquiry(int host) const;

private:
    QString sysPath(const QString& relative) const;
    bool isWholeDisk(const QString& name) const;
    QMap<QString, QByteArray> udevProperties(const QString& disk) const;
    QString readText(const QString& path) const;
    QString model(const QString& disk) const;
    QString revision(const QString& disk) const;
    QStringList hostUnits(int host) const; // "H:C:T:L" names, sorted

    QString m_root;
};
