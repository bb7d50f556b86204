// Linux machine facts; see the header. Only the sources that Linux has are read: the Windows
// NetBIOS status becomes the sysfs address of the first physical adapter, the registry's BIOS date
// the DMI table's.
#include "LinuxMachineFacts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <fcntl.h>
#include <linux/hdreg.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

constexpr int kIdentifySize = 512;
constexpr int kSerialWord = 10, kSerialWords = 10; // words 10 to 19 of the identify data

QByteArray readSmall(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(4096);
}

QByteArray trimmedText(QByteArray bytes) {
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return bytes.trimmed();
}

// VPD page 0x80: a four-byte header whose bytes 2 and 3 hold the length of the serial behind it.
QByteArray vpdSerial(const QByteArray& page) {
    if (page.size() < 4 || quint8(page[1]) != 0x80)
        return {};
    const int length = (quint8(page[2]) << 8) | quint8(page[3]);
    return trimmedText(page.mid(4, length));
}

// Words 10 to 19 back into the drive's own byte order: libata hands them out in reading order.
void swapSerialWords(QByteArray& identify) {
    for (int i = kSerialWord * 2; i < (kSerialWord + kSerialWords) * 2; i += 2)
        std::swap(identify[i], identify[i + 1]);
}

QByteArray identifyThroughHdio(int fd) {
    QByteArray data(kIdentifySize, '\0');
    if (::ioctl(fd, HDIO_GET_IDENTITY, data.data()) != 0)
        return {};
    swapSerialWords(data);
    return data;
}

// ATA PASS-THROUGH (16) with IDENTIFY DEVICE, PIO data-in of one block (SAT-4, 12.2.2).
QByteArray identifyThroughSgIo(int fd) {
    unsigned char cdb[16] = {0x85, 4 << 1, 0x0E, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0xEC, 0};
    unsigned char sense[32] = {};
    QByteArray data(kIdentifySize, '\0');
    sg_io_hdr_t io = {};
    io.interface_id = 'S';
    io.dxfer_direction = SG_DXFER_FROM_DEV;
    io.cmd_len = sizeof cdb;
    io.cmdp = cdb;
    io.dxfer_len = kIdentifySize;
    io.dxferp = data.data();
    io.mx_sb_len = sizeof sense;
    io.sbp = sense;
    io.timeout = 2000;
    if (::ioctl(fd, SG_IO, &io) != 0 || (io.info & SG_INFO_OK_MASK) != SG_INFO_OK)
        return {};
    return data;
}

} // namespace

LinuxMachineFacts::LinuxMachineFacts(QString root) : m_root(std::move(root)) {
    if (!m_root.endsWith(QLatin1Char('/')))
        m_root += QLatin1Char('/');
}

QString LinuxMachineFacts::path(const QString& relative) const {
    return m_root + relative;
}

QStringList LinuxMachineFacts::wholeDisks() const {
    QStringList disks;
    const QDir block(path(QStringLiteral("sys/block")));
    for (const QString& name : block.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        const QString dir = block.filePath(name);
        if (!QFileInfo::exists(dir + QStringLiteral("/device")))
            continue;
        if (readSmall(dir + QStringLiteral("/removable")).trimmed() == "1")
            continue;
        disks.append(name);
    }
    return disks;
}

QByteArray LinuxMachineFacts::serialOf(const QString& disk) const {
    const QString dir = path(QStringLiteral("sys/block/") + disk);
    // udev's database holds what the disk reported, without privileges.
    const QByteArray dev = readSmall(dir + QStringLiteral("/dev")).trimmed();
    if (!dev.isEmpty()) {
        const QByteArray db = readSmall(path(QStringLiteral("run/udev/data/b") + QString::fromLatin1(dev)));
        for (const QByteArray& line : db.split('\n'))
            if (line.startsWith("E:ID_SERIAL_SHORT="))
                return trimmedText(line.mid(18));
    }
    for (const char* file : {"/device/serial", "/serial"}) {
        const QByteArray s = trimmedText(readSmall(dir + QLatin1String(file)));
        if (!s.isEmpty())
            return s;
    }
    return vpdSerial(readSmall(dir + QStringLiteral("/device/vpd_pg80")));
}

QByteArray LinuxMachineFacts::storageSerial() {
    const QStringList disks = wholeDisks();
    return disks.isEmpty() ? QByteArray() : serialOf(disks.first());
}

QByteArray LinuxMachineFacts::ataIdentify() {
    const QStringList disks = wholeDisks();
    if (disks.isEmpty())
        return {};
    const QByteArray dev = QFile::encodeName(path(QStringLiteral("dev/") + disks.first()));
    const int fd = ::open(dev.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray data = identifyThroughHdio(fd);
    if (data.isEmpty())
        data = identifyThroughSgIo(fd);
    ::close(fd);
    return data;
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

QString LinuxMachineFacts::firstAdapter() const {
    const QDir net(path(QStringLiteral("sys/class/net")));
    QString best;
    long bestIndex = 0;
    for (const QString& name : net.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const QString dir = net.filePath(name);
        // Bridges, veth pairs, tunnels, ifb and loopback live under /sys/devices/virtual; their
        // addresses are made up at each boot or container start.
        if (QFileInfo(dir).canonicalFilePath().contains(QStringLiteral("/devices/virtual/")))
            continue;
        if (readSmall(dir + QStringLiteral("/type")).trimmed() != "1") // ARPHRD_ETHER: 6-byte addresses
            continue;
        bool ok = false;
        const long index = readSmall(dir + QStringLiteral("/ifindex")).trimmed().toLong(&ok);
        if (ok && (best.isEmpty() || index < bestIndex)) {
            best = name;
            bestIndex = index;
        }
    }
    return best;
}

QByteArray LinuxMachineFacts::adapterAddress() {
    const QString name = firstAdapter();
    if (name.isEmpty())
        return {};
    const QByteArray text = readSmall(path(QStringLiteral("sys/class/net/") + name + QStringLiteral("/address")));
    const QByteArray bytes = QByteArray::fromHex(text.trimmed().replace(':', ""));
    if (bytes.size() != 6 || bytes.count('\0') == 6)
        return {};
    return bytes;
}

QString LinuxMachineFacts::biosDate() {
    return QString::fromLatin1(trimmedText(readSmall(path(QStringLiteral("sys/class/dmi/id/bios_date")))));
}
