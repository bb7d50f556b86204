// The machine facts on Linux, read without privileges where the kernel allows it: the first whole
// disk's serial and ATA identify data from LocalDisks (the one reader of this computer's disks,
// which the disk probe's device layer uses too), CPUID on x86, the first physical adapter's stable
// address from NetworkAdapters and the BIOS date from the DMI table. Every path hangs off one root
// folder, so tests and the maintenance tool can lay out a small /sys, /run and /dev of their own.
#pragma once

#include "LocalDisks.h"
#include "MachineFacts.h"
#include "NetworkAdapters.h"

class LinuxMachineFacts : public MachineFacts {
public:
    explicit LinuxMachineFacts(const QString& root = QStringLiteral("/"),
                               NetworkAdapters::PermanentAddress permanent = {});

    QString diskName() override { return m_disks.firstDisk(); }
    QByteArray storageSerial() override;
    QByteArray ataIdentify() override;
    std::optional<CpuidRegs> cpuid(quint32 leaf) override;
    QByteArray adapterAddress() override { return m_adapters.address(); }
    QString biosDate() override;

    const LocalDisks& disks() const { return m_disks; }
    const NetworkAdapters& adapters() const { return m_adapters; }

private:
    QString m_root;
    LocalDisks m_disks;
    NetworkAdapters m_adapters;
};
