// The Linux device layer of the disk probe (see the header).
#include "DiskDevicesLinux.h"

#include <QRegularExpression>
#include <QThread>

#include <unistd.h>

// Maps the probe's Windows-style device names onto local disks and SCSI hosts. open() records a
// Handle under a number, and later requests look it up and answer with nothing when it lacks what
// they need: a descriptor for SMART and INQUIRY, a disk name for descriptor and geometry, a host
// number for miniport and bus data. Descriptors in the table belong to this object and are closed
// by close() or, for handles still open, by the destructor.
DiskDevicesLinux::DiskDevicesLinux(LocalDisks disks) : m_disks(std::move(disks)) {}

DiskDevicesLinux::~DiskDevicesLinux() {
    for (const Handle& h : m_handles)
        if (h.fd >= 0)
            ::close(h.fd);
}

// "Scsi2:" gives a handle for host 2 with no descriptor, whatever the access; other names are
// looked up as disks. A disk is opened only for ReadWrite, so with Access::None the handle serves
// just the requests that work from the disk's name. Nothing is recorded on failure.
int DiskDevicesLinux::open(const QString& name, Access access) {
    static const QRegularExpression kScsiHost(QStringLiteral("^scsi(\\d{1,4}):$"),
                                              QRegularExpression::CaseInsensitiveOption);
    Handle h;
    if (const auto m = kScsiHost.match(name); m.hasMatch()) {
        h.host = m.captured(1).toInt();
        if (!m_disks.hostExists(h.host))
            return kNoHandle;
    } else {
        h.disk = m_disks.diskForName(name);
        if (h.disk.isEmpty())
            return kNoHandle;
        if (access == Access::ReadWrite && (h.fd = m_disks.openDisk(h.disk)) < 0)
            return kNoHandle;
    }
    m_handles.insert(m_next, h);
    // Numbers are not reused, so a closed handle cannot come to mean another device.
    return m_next++;
}

void DiskDevicesLinux::close(int handle) {
    const Handle h = m_handles.take(handle);
    if (h.fd >= 0)
        ::close(h.fd);
}

// The pointer leads into the table: use it before the next open() or close().
DiskDevicesLinux::Handle* DiskDevicesLinux::find(int handle) {
    auto it = m_handles.find(handle);
    return it == m_handles.end() ? nullptr : &*it;
}

bool DiskDevicesLinux::smartGetVersion(int handle) {
    Handle* h = find(handle);
    if (!h || h->fd < 0)
        return false;
    // The identify data is kept with the handle, so smartIdentify() after this call sends no
    // second command. A failure is not remembered and the next call tries again.
    if (!h->identify)
        h->identify = Ata::identify(h->fd);
    return h->identify.has_value();
}

std::optional<SmartReply> DiskDevicesLinux::smartIdentify(int handle, const AtaCommand& command) {
    if (command.command != Ata::kIdentifyDevice || !smartGetVersion(handle))
        return std::nullopt;
    // smartGetVersion() has just succeeded, so both the handle and its identify data exist here.
    return SmartReply{0, *find(handle)->identify};
}

std::optional<QByteArray> DiskDevicesLinux::miniportIdentify(int handle, const AtaCommand& command) {
    const Handle* h = find(handle);
    if (!h || h->host < 0 || command.command != Ata::kIdentifyDevice || command.driveNumber > 1)
        return std::nullopt;
    // Each host stands for two consecutive whole disks: host 1 with drive 1 is index 3. Past the
    // end of the list value() gives an empty name.
    const QString disk = m_disks.wholeDisks().value(h->host * 2 + command.driveNumber);
    const int fd = m_disks.openDisk(disk);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> identify = Ata::identify(fd);
    ::close(fd);
    return identify;
}

std::optional<ScsiAdapterBusInfo> DiskDevicesLinux::scsiInquiryData(int handle) {
    const Handle* h = find(handle);
    if (!h || h->host < 0)
        return std::nullopt;
    return m_disks.hostInquiry(h->host);
}

std::optional<QByteArray> DiskDevicesLinux::scsiInquiry(int handle, quint8 allocationLength) {
    const Handle* h = find(handle);
    if (!h || h->fd < 0)
        return std::nullopt;
    // The allocation length in byte 4 is also the buffer size given to scsiDataIn(), so the two
    // must stay equal.
    const unsigned char cdb[6] = {Inquiry::kCommand, 0, 0, 0, allocationLength, 0};
    return Ata::scsiDataIn(h->fd, cdb, sizeof cdb, allocationLength);
}

std::optional<StorageDescriptor> DiskDevicesLinux::storageDescriptor(int handle) {
    const Handle* h = find(handle);
    if (!h || h->disk.isEmpty())
        return std::nullopt;
    return m_disks.descriptor(h->disk);
}

std::optional<DriveGeometry> DiskDevicesLinux::driveGeometry(int handle) {
    const Handle* h = find(handle);
    if (!h || h->disk.isEmpty())
        return std::nullopt;
    return m_disks.geometry(h->disk);
}

std::optional<QList<WmiObject>> DiskDevicesLinux::wmiQuery(const QString& wql) {
    // Only the two queries of the disk probe are understood: a class and a physical drive number.
    static const QRegularExpression kQuery(QStringLiteral("\\bFROM\\s+(Win32_\\w+)\\s+WHERE\\s+\\w+\\s*=\\s*'[\\\\.]*"
                                                          "PHYSICALDRIVE(\\d{1,4})'\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto m = kQuery.match(wql);
    if (!m.hasMatch())
        return std::nullopt;
    const int n = m.captured(2).toInt();
    const QString cls = m.captured(1).toLower();
    if (cls == QLatin1String("win32_diskdrive"))
        return m_disks.diskDriveObjects(n);
    if (cls == QLatin1String("win32_physicalmedia"))
        return m_disks.physicalMediaObjects(n);
    // Another Win32_ class in a query of the right form gives an empty list, meaning no objects,
    // whereas a query that does not match gives nothing, meaning failure.
    return QList<WmiObject>();
}

void DiskDevicesLinux::sleepMs(int ms) {
    QThread::msleep(ms);
}
