// The Linux device layer of the disk probe (see the header).
#include "DiskDevicesLinux.h"

#include <QRegularExpression>
#include <QThread>

#include <fcntl.h>
#include <linux/hdreg.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr unsigned SgTimeoutMs = 2000;

// One SG_IO data-in command; the data, or nothing when the kernel or the device refused it.
std::optional<QByteArray> sgDataIn(int fd, const unsigned char* cdb, int cdbLength, int length) {
    QByteArray data(length, '\0');
    unsigned char sense[32] = {};
    sg_io_hdr_t io{};
    io.interface_id = 'S';
    io.dxfer_direction = SG_DXFER_FROM_DEV;
    io.cmd_len = static_cast<unsigned char>(cdbLength);
    io.cmdp = const_cast<unsigned char*>(cdb);
    io.dxfer_len = static_cast<unsigned>(length);
    io.dxferp = data.data();
    io.mx_sb_len = sizeof sense;
    io.sbp = sense;
    io.timeout = SgTimeoutMs;
    if (ioctl(fd, SG_IO, &io) != 0 || (io.info & SG_INFO_OK_MASK) != SG_INFO_OK)
        return std::nullopt;
    data.truncate(length - io.resid);
    return data;
}

// ATA IDENTIFY DEVICE as the drive sends it (text words swapped).
std::optional<QByteArray> ataIdentify(int fd) {
    // ATA PASS-THROUGH (16): PIO data-in, transfer length in the sector count, one 512-byte block.
    const unsigned char cdb[16] = {0x85, 4 << 1, 0x0E, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0xA0, 0xEC, 0};
    if (auto data = sgDataIn(fd, cdb, sizeof cdb, 512); data && data->size() == 512 && data->count('\0') < 512)
        return data;
    // The ATA driver's copy has its texts already in reading order; swap them back to the raw form.
    unsigned short id[256] = {};
    if (ioctl(fd, HDIO_GET_IDENTITY, id) != 0)
        return std::nullopt;
    QByteArray raw(reinterpret_cast<const char*>(id), 512);
    for (auto [first, last] : {std::pair{10, 19}, std::pair{23, 46}})
        for (int w = first; w <= last; ++w)
            std::swap(raw[w * 2], raw[w * 2 + 1]);
    return raw;
}

} // namespace

DiskDevicesLinux::DiskDevicesLinux(DiskDevicesSysfs sysfs, QString devRoot)
    : m_sysfs(std::move(sysfs)), m_dev(std::move(devRoot)) {}

DiskDevicesLinux::~DiskDevicesLinux() {
    for (const Handle& h : m_handles)
        if (h.fd >= 0)
            ::close(h.fd);
}

int DiskDevicesLinux::openDisk(const QString& disk) const {
    const QByteArray path = QString(m_dev + QLatin1Char('/') + disk).toLocal8Bit();
    return ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

int DiskDevicesLinux::open(const QString& name, Access access) {
    static const QRegularExpression scsiHost(QStringLiteral("^scsi(\\d{1,4}):$"),
                                             QRegularExpression::CaseInsensitiveOption);
    Handle h;
    if (const auto m = scsiHost.match(name); m.hasMatch()) {
        h.host = m.captured(1).toInt();
        if (!m_sysfs.hostExists(h.host))
            return NoHandle;
    } else {
        h.disk = m_sysfs.diskForName(name);
        if (h.disk.isEmpty())
            return NoHandle;
        if (access == Access::ReadWrite && (h.fd = openDisk(h.disk)) < 0)
            return NoHandle;
    }
    m_handles.insert(m_next, h);
    return m_next++;
}

void DiskDevicesLinux::close(int handle) {
    const Handle h = m_handles.take(handle);
    if (h.fd >= 0)
        ::close(h.fd);
}

DiskDevicesLinux::Handle* DiskDevicesLinux::find(int handle) {
    auto it = m_handles.find(handle);
    return it == m_handles.end() ? nullptr : &*it;
}

bool DiskDevicesLinux::smartGetVersion(int handle) {
    Handle* h = find(handle);
    if (!h || h->fd < 0)
        return false;
    if (!h->identify)
        h->identify = ataIdentify(h->fd);
    return h->identify.has_value();
}

std::optional<SmartReply> DiskDevicesLinux::smartIdentify(int handle, const AtaCommand& command) {
    if (command.command != 0xEC || !smartGetVersion(handle))
        return std::nullopt;
    return SmartReply{0, *find(handle)->identify};
}

std::optional<QByteArray> DiskDevicesLinux::miniportIdentify(int handle, const AtaCommand& command) {
    const Handle* h = find(handle);
    if (!h || h->host < 0 || command.command != 0xEC)
        return std::nullopt;
    const QString disk = m_sysfs.hostDisk(h->host, command.driveNumber);
    if (disk.isEmpty())
        return std::nullopt;
    const int fd = openDisk(disk);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> identify = ataIdentify(fd);
    ::close(fd);
    return identify;
}

std::optional<ScsiAdapterBusInfo> DiskDevicesLinux::scsiInquiryData(int handle) {
    const Handle* h = find(handle);
    if (!h || h->host < 0)
        return std::nullopt;
    return m_sysfs.hostInquiry(h->host);
}

std::optional<QByteArray> DiskDevicesLinux::scsiInquiry(int handle, quint8 allocationLength) {
    const Handle* h = find(handle);
    if (!h || h->fd < 0)
        return std::nullopt;
    const unsigned char cdb[6] = {0x12, 0, 0, 0, allocationLength, 0};
    return sgDataIn(h->fd, cdb, sizeof cdb, allocationLength);
}

std::optional<StorageDescriptor> DiskDevicesLinux::storageDescriptor(int handle) {
    const Handle* h = find(handle);
    if (!h || h->disk.isEmpty())
        return std::nullopt;
    return m_sysfs.descriptor(h->disk);
}

std::optional<DriveGeometry> DiskDevicesLinux::driveGeometry(int handle) {
    const Handle* h = find(handle);
    if (!h || h->disk.isEmpty())
        return std::nullopt;
    return m_sysfs.geometry(h->disk);
}

std::optional<QList<WmiObject>> DiskDevicesLinux::wmiQuery(const QString& wql) {
    // Only the two queries of the disk probe are understood: a class and a physical drive number.
    static const QRegularExpression query(QStringLiteral("\\bFROM\\s+(Win32_\\w+)\\s+WHERE\\s+\\w+\\s*=\\s*'[\\\\.]*"
                                                         "PHYSICALDRIVE(\\d{1,4})'\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto m = query.match(wql);
    if (!m.hasMatch())
        return std::nullopt;
    const int n = m.captured(2).toInt();
    const QString cls = m.captured(1).toLower();
    if (cls == QLatin1String("win32_diskdrive"))
        return m_sysfs.diskDriveObjects(n);
    if (cls == QLatin1String("win32_physicalmedia"))
        return m_sysfs.physicalMediaObjects(n);
    return QList<WmiObject>();
}

void DiskDevicesLinux::sleepMs(int ms) {
    QThread::msleep(ms);
}
