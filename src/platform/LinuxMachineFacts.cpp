// Linux machine facts; see the header. Only the sources that Linux has are read: the Windows
// NetBIOS status becomes the stable address of the first physical adapter, the registry's BIOS date
// the DMI table's.
#include "LinuxMachineFacts.h"

#include <QFile>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

LinuxMachineFacts::LinuxMachineFacts(const QString& root, NetworkAdapters::PermanentAddress permanent)
    : m_root(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/')), m_disks(root),
      m_adapters(root, std::move(permanent)) {}

QByteArray LinuxMachineFacts::storageSerial() {
    const QString disk = m_disks.firstDisk();
    return disk.isEmpty() ? QByteArray() : m_disks.serial(disk);
}

QByteArray LinuxMachineFacts::ataIdentify() {
    const QString disk = m_disks.firstDisk();
    return disk.isEmpty() ? QByteArray() : m_disks.identify(disk);
}

std::optional<CpuidRegs> LinuxMachineFacts::cpuid([[maybe_unused]] quint32 leaf) {
#if defined(__x86_64__) || defined(__i386__)
    // The instruction itself, as the identifier has always used it: a leaf past the highest one
    // answers with that leaf's registers, not with an error.
    CpuidRegs r;
    __cpuid(leaf, r.eax, r.ebx, r.ecx, r.edx);
    return r;
#else
    return std::nullopt;
#endif
}

QString LinuxMachineFacts::biosDate() {
    QFile f(m_root + QStringLiteral("sys/class/dmi/id/bios_date"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = f.read(4096);
    const qsizetype zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    return QString::fromLatin1(text.trimmed());
}
