// The machine facts on Linux, read without privileges where the kernel allows it: the disk serial
// from the udev database or sysfs, the ATA identify data through HDIO_GET_IDENTITY or an SG_IO
// ATA pass-through (root or the disk group only), CPUID on x86, the adapter address from
// /sys/class/net and the BIOS date from the DMI table. Every path hangs off one root folder, so
// tests can build a small /sys, /run and /dev of their own.
#pragma once

#include "MachineFacts.h"

#include <QStringList>

class LinuxMachineFacts : public MachineFacts {
public:
    explicit LinuxMachineFacts(QString root = QStringLiteral("/"));

    QByteArray storageSerial() override;
    QByteArray ataIdentify() override;
    std::optional<CpuidRegs> cpuid(quint32 leaf) override;
    QByteArray adapterAddress() override;
    QString biosDate() override;

    // The whole disks backed by a device (no loop, RAM, zram, device-mapper or md volumes) that
    // are not removable, by name; the first of them stands for the Windows "physical drive 0".
    QStringList wholeDisks() const;
    // The network interface whose address adapterAddress() gives, or empty.
    QString firstAdapter() const;

private:
    QString path(const QString& relative) const;
    QByteArray serialOf(const QString& disk) const;

    QString m_root;
};
