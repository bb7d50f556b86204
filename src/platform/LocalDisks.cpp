// This computer's disks from sysfs, the udev database and the device nodes (see the header).
#include "LocalDisks.h"

#include "AtaIdentify.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Default read limit, enough for the one-value files of sysfs; udevProperties passes a larger one
// for udev's records.
constexpr int kSmallFile = 4096;
constexpr quint8 kUnitSerialPage = 0x80;
// One cylinder is 255 * 63 = 16065 sectors. Geometry and the sizes in diskDriveObjects all rest on
// this pair.
constexpr quint32 kHeads = 255, kSectorsPerTrack = 63;

// Kernel names of devices that are never disks of their own: memory and loop devices, device-mapper
// and software RAID volumes, optical and floppy drives, network block devices. Trees without the
// /sys/devices/virtual links still leave them out.
bool isVirtualName(const QString& name) {
    // Matching is by prefix, so "md" covers md0 and md127, and "sr" covers sr0. SCSI and SATA
    // disks start with "sd" and NVMe ones with "nvme", so neither is caught.
    static const char* const kPrefixes[] = {"loop", "ram", "zram", "dm-", "md", "sr", "fd", "nbd"};
    return std::any_of(std::begin(kPrefixes), std::end(kPrefixes),
                       [&](const char* p) { return name.startsWith(QLatin1String(p)); });
}

// "0:0:2:0" before "0:0:10:0": runs of digits compare by value.
bool naturalLess(const QString& a, const QString& b) {
    // Each run of digits is padded to ten places, so 2 becomes 0000000002 and 10 becomes
    // 0000000010, and the keys can then be compared as plain strings.
    auto key = [](const QString& s) {
        QString padded;
        for (qsizetype i = 0; i < s.size();) {
            qsizetype j = i;
            while (j < s.size() && s.at(j).isDigit())
                ++j;
            if (j > i) {
                padded += s.mid(i, j - i).rightJustified(10, QLatin1Char('0'));
                i = j;
            } else {
                padded += s.at(i++);
            }
        }
        return padded;
    };
    return key(a) < key(b);
}

// Returns the raw bytes, since inquiry data and serial pages are binary and must not be trimmed or
// decoded. A file that cannot be opened looks the same as an empty one.
QByteArray readSmall(const QString& path, int limit = kSmallFile) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(limit);
}

// Text up to its first zero byte, without blanks at the ends.
QByteArray trimmedText(QByteArray bytes) {
    // The cut comes before the trim, so blanks in front of the zero byte go too: "AB12 " followed
    // by zeros gives "AB12".
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return bytes.trimmed();
}

// The unit serial number page: a four-byte header whose bytes 2 and 3 hold the length behind it.
QByteArray vpdSerial(const QByteArray& page) {
    // The size test must come first, as it makes the header bytes below safe to index.
    if (page.size() < 4 || quint8(page[1]) != kUnitSerialPage)
        return {};
    // The length is big-endian: bytes 00 14 mean 20 and 01 04 mean 260. If the page holds fewer
    // bytes than that, mid returns the ones there are.
    const int length = (quint8(page[2]) << 8) | quint8(page[3]);
    return trimmedText(page.mid(4, length));
}

// udev writes blanks and other unsafe bytes of a model as \xNN.
QByteArray decodeUdevText(const QByteArray& in) {
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        // Both hex digits must lie inside the input; a backslash that starts no complete escape is
        // copied unchanged.
        if (in.at(i) == '\\' && i + 3 < in.size() && in.at(i + 1) == 'x') {
            bool ok = false;
            const int value = in.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(value));
                // The loop's own step adds one more, which passes the whole four-byte escape:
                // "A\x20B" becomes "A B".
                i += 3;
                continue;
            }
        }
        out.append(in.at(i));
    }
    return out;
}

WmiProperty text(const char* name, const QString& value) {
    // An empty text becomes a null QVariant, so an unknown serial or model is a property without a
    // value.
    return {QString::fromLatin1(name), value.isEmpty() ? QVariant() : QVariant(value), Cim::kString};
}
WmiProperty uint32(const char* name, quint32 value) {
    return {QString::fromLatin1(name), QVariant(value), Cim::kUint32};
}
WmiProperty uint64(const char* name, quint64 value) {
    // The number is stored as decimal text although its type says 64-bit integer, so a reader has
    // to convert it.
    return {QString::fromLatin1(name), QVariant(QString::number(value)), Cim::kUint64};
}

} // namespace

// The root is kept with a slash at its end because the paths are built by appending "sys/", "run/"
// and "dev/" directly: "/tmp/t" leads to "/tmp/t/sys/block".
LocalDisks::LocalDisks(QString root) : m_root(std::move(root)) {
    if (!m_root.endsWith(QLatin1Char('/')))
        m_root += QLatin1Char('/');
}

QString LocalDisks::sysPath(const QString& relative) const {
    return m_root + QStringLiteral("sys/") + relative;
}

QString LocalDisks::readText(const QString& path) const {
    return QString::fromUtf8(readSmall(path)).trimmed();
}

// The name test needs no file access and comes first. A disk must then have a device link, lie
// neither under the virtual devices nor on a USB bus, and not be marked removable.
bool LocalDisks::isWholeDisk(const QString& name) const {
    if (isVirtualName(name))
        return false;
    const QString dir = sysPath(QStringLiteral("block/") + name);
    // Only a disk backed by a device of its own; the kernel files every other one under
    // /sys/devices/virtual.
    if (!QFileInfo::exists(dir + QStringLiteral("/device")))
        return false;
    static const QRegularExpression kUsbBus(QStringLiteral("/usb\\d+/"));
    // Entries in /sys/block are links, and only the resolved path shows where the device is
    // attached: a USB disk's contains a part such as "/usb2/". This catches USB disks that report
    // themselves as not removable.
    const QString where = QFileInfo(dir).canonicalFilePath();
    if (where.contains(QStringLiteral("/devices/virtual/")) || where.contains(kUsbBus))
        return false;
    // A missing or unreadable flag counts as not removable, so the disk stays in the list.
    return readSmall(dir + QStringLiteral("/removable")).trimmed() != "1";
}

QStringList LocalDisks::wholeDisks() const {
    QStringList disks;
    const QDir block(sysPath(QStringLiteral("block")));
    for (const QString& name : block.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System))
        if (isWholeDisk(name))
            disks.append(name);
    // Position in this list is the drive number used by diskForName, diskDriveObjects and
    // physicalMediaObjects. A change to the order or to isWholeDisk therefore renumbers the
    // drives.
    std::sort(disks.begin(), disks.end());
    return disks;
}

QString LocalDisks::diskForName(const QString& name) const {
    static const QRegularExpression kDrive(QStringLiteral("^physicaldrive(\\d{1,4})$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QStringList disks = wholeDisks();
    // An index past the end yields an empty name, and the limit of four digits keeps the
    // conversion from overflowing.
    if (const auto m = kDrive.match(name); m.hasMatch())
        return disks.value(m.captured(1).toInt());
    QString own = name;
    if (own.startsWith(QLatin1String("/dev/")))
        own = own.mid(5);
    // The name must be in the list, which turns away partitions such as "/dev/sda1" and disks that
    // isWholeDisk leaves out.
    return disks.contains(own) ? own : QString();
}

QMap<QString, QByteArray> LocalDisks::udevProperties(const QString& disk) const {
    QMap<QString, QByteArray> properties;
    // The major and minor number in this file, such as "8:0", name udev's record of the disk, here
    // "b8:0". Without them there is nothing to look up, and the map stays empty.
    const QByteArray dev = readSmall(sysPath(QStringLiteral("block/%1/dev").arg(disk))).trimmed();
    if (dev.isEmpty())
        return properties;
    const QByteArray db = readSmall(m_root + QStringLiteral("run/udev/data/b") + QString::fromLatin1(dev), 65536);
    for (const QByteArray& line : db.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        // Only "E:" lines hold properties. The key lies between position 2 and the first equals
        // sign and must not be empty; the value runs to the end of the line as raw bytes, further
        // equals signs included.
        if (line.startsWith("E:") && eq > 2)
            properties.insert(QString::fromLatin1(line.mid(2, eq - 2)), line.mid(eq + 1));
    }
    return properties;
}

QString LocalDisks::model(const QString& disk) const {
    // The encoded name is preferred because udev puts underscores for blanks in plain ID_MODEL. A
    // key that is present decides the result even when its value is empty.
    const auto udev = udevProperties(disk);
    if (udev.contains(QStringLiteral("ID_MODEL_ENC")))
        return QString::fromUtf8(decodeUdevText(udev.value(QStringLiteral("ID_MODEL_ENC")))).trimmed();
    if (udev.contains(QStringLiteral("ID_MODEL")))
        return QString::fromUtf8(udev.value(QStringLiteral("ID_MODEL")));
    return readText(sysPath(QStringLiteral("block/%1/device/model").arg(disk)));
}

QString LocalDisks::revision(const QString& disk) const {
    const auto udev = udevProperties(disk);
    if (udev.contains(QStringLiteral("ID_REVISION")))
        return QString::fromUtf8(udev.value(QStringLiteral("ID_REVISION")));
    const QString device = sysPath(QStringLiteral("block/%1/device/").arg(disk));
    const QString rev = readText(device + QStringLiteral("rev"));
    // NVMe drives have "firmware_rev" where SCSI disks have "rev".
    return rev.isEmpty() ? readText(device + QStringLiteral("firmware_rev")) : rev;
}

// The first non-empty source wins: udev, then the two sysfs text files, then the binary serial
// page. An empty result means that no source had a serial, and callers have to expect that.
QByteArray LocalDisks::serial(const QString& disk) const {
    // udev's database holds what the disk reported, without privileges.
    const QByteArray udevSerial = trimmedText(udevProperties(disk).value(QStringLiteral("ID_SERIAL_SHORT")));
    if (!udevSerial.isEmpty())
        return udevSerial;
    const QString block = sysPath(QStringLiteral("block/%1/").arg(disk));
    for (const char* file : {"device/serial", "serial"}) {
        const QByteArray s = trimmedText(readSmall(block + QLatin1String(file)));
        if (!s.isEmpty())
            return s;
    }
    return vpdSerial(readSmall(block + QStringLiteral("device/vpd_pg80")));
}

StorageDescriptor LocalDisks::descriptor(const QString& disk) const {
    StorageDescriptor d;
    bool ok = false;
    const int type = readText(sysPath(QStringLiteral("block/%1/device/type").arg(disk))).toInt(&ok);
    // A missing or non-numeric type falls back to 0, which is a direct-access disk in SCSI terms.
    d.deviceType = ok ? quint8(type) : 0;
    d.productId = model(disk).toLatin1();
    d.productRevision = revision(disk).toLatin1();
    d.serialNumber = serial(disk);
    return d;
}

DriveGeometry LocalDisks::geometry(const QString& disk) const {
    const QString block = sysPath(QStringLiteral("block/%1/").arg(disk));
    DriveGeometry g;
    g.bytesPerSector = readText(block + QStringLiteral("queue/logical_block_size")).toUInt();
    // Without this fallback a missing block size would make the cylinder division below divide by
    // zero.
    if (g.bytesPerSector == 0)
        g.bytesPerSector = 512;
    g.diskSize = readText(block + QStringLiteral("size")).toLongLong() * 512; // always 512-byte units
    g.tracksPerCylinder = kHeads;
    g.sectorsPerTrack = kSectorsPerTrack;
    // The division drops an incomplete last cylinder. With 4096-byte sectors a cylinder is
    // 65802240 bytes, so a disk of 100000000000 bytes has 1519 cylinders.
    g.cylinders = g.diskSize / (qint64(kHeads) * kSectorsPerTrack * g.bytesPerSector);
    g.mediaType = readText(block + QStringLiteral("removable")) == QLatin1String("1") ? DriveGeometry::kMediaRemovable
                                                                                      : DriveGeometry::kMediaFixed;
    return g;
}

QList<WmiObject> LocalDisks::diskDriveObjects(int n) const {
    // Looking up by value gives an empty name for a negative or too large n, so one test covers
    // both, and the caller gets an empty list.
    const QString disk = wholeDisks().value(n);
    if (disk.isEmpty())
        return {};
    const DriveGeometry g = geometry(disk);
    // The 64-bit type carries through the products below, which would pass 32 bits on large disks.
    // TotalSectors and Size cover whole cylinders only and so can be smaller than diskSize.
    const quint64 cylinders = quint64(g.cylinders);
    return {WmiObject{
        text("DeviceID", QStringLiteral("\\\\.\\PHYSICALDRIVE%1").arg(n)),
        uint32("Index", quint32(n)),
        text("Model", model(disk)),
        text("SerialNumber", QString::fromLatin1(serial(disk))),
        text("FirmwareRevision", revision(disk)),
        text("MediaType", g.mediaType == DriveGeometry::kMediaRemovable ? QStringLiteral("Removable Media")
                                                                        : QStringLiteral("Fixed hard disk media")),
        uint32("BytesPerSector", g.bytesPerSector),
        uint32("SectorsPerTrack", g.sectorsPerTrack),
        uint32("TracksPerCylinder", g.tracksPerCylinder),
        uint32("TotalHeads", g.tracksPerCylinder),
        uint64("TotalCylinders", cylinders),
        uint64("TotalSectors", cylinders * g.tracksPerCylinder * g.sectorsPerTrack),
        uint64("Size", cylinders * g.tracksPerCylinder * g.sectorsPerTrack * g.bytesPerSector),
    }};
}

QList<WmiObject> LocalDisks::physicalMediaObjects(int n) const {
    const QString disk = wholeDisks().value(n);
    if (disk.isEmpty())
        return {};
    // The Tag repeats the DeviceID that diskDriveObjects gives the same n, which lets a reader
    // join the two objects.
    return {WmiObject{text("SerialNumber", QString::fromLatin1(serial(disk))),
                      text("Tag", QStringLiteral("\\\\.\\PHYSICALDRIVE%1").arg(n))}};
}

// The caller owns the returned descriptor and must close it; -1 means failure.
int LocalDisks::openDisk(const QString& disk) const {
    // With an empty name the path would be the dev folder itself, which can be opened for reading
    // and would pass for a disk.
    if (disk.isEmpty())
        return -1;
    const QByteArray path = QFile::encodeName(m_root + QStringLiteral("dev/") + disk);
    // O_NONBLOCK keeps the open from waiting on the device, and O_CLOEXEC keeps the descriptor out
    // of programs this process starts.
    return ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

// Needs read access to the device node. A failed open and a failed request both end in an empty
// array, so the caller cannot tell them apart.
QByteArray LocalDisks::identify(const QString& disk) const {
    const int fd = openDisk(disk);
    if (fd < 0)
        return {};
    const std::optional<QByteArray> data = Ata::identify(fd);
    ::close(fd);
    return data.value_or(QByteArray());
}

bool LocalDisks::hostExists(int host) const {
    return QDir(sysPath(QStringLiteral("class/scsi_host/host%1").arg(host))).exists();
}

QStringList LocalDisks::hostUnits(int host) const {
    QStringList units;
    // With the colon in the prefix, host 1 does not match "10:0:0:0".
    const QString prefix = QStringLiteral("%1:").arg(host);
    for (const QString& name :
         QDir(sysPath(QStringLiteral("class/scsi_device"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (name.startsWith(prefix) && name.count(QLatin1Char(':')) == 3)
            units.append(name);
    // Sorting by number fixes the order in which hostInquiry lists the units of each bus.
    std::sort(units.begin(), units.end(), naturalLess);
    return units;
}

ScsiAdapterBusInfo LocalDisks::hostInquiry(int host) const {
    ScsiAdapterBusInfo info;
    for (const QString& unit : hostUnits(host)) {
        const QStringList hctl = unit.split(QLatin1Char(':'));
        const int bus = hctl.at(1).toInt();
        // The bus number goes into a one-byte pathId; the limit also bounds the filling loop
        // below.
        if (bus < 0 || bus > 255)
            continue;
        // Buses are addressed by their number, so missing ones are added as empty lists. This also
        // makes the append at the end of the loop a valid index.
        while (info.buses.size() <= bus)
            info.buses.append(QList<ScsiInquiryEntry>());
        const QString device = sysPath(QStringLiteral("class/scsi_device/%1/device/").arg(unit));
        ScsiInquiryEntry e;
        e.pathId = quint8(bus);
        e.targetId = quint8(hctl.at(2).toInt());
        e.lun = quint8(hctl.at(3).toInt());
        e.deviceClaimed = QFile::exists(device + QStringLiteral("driver"));
        e.inquiryData = readSmall(device + QStringLiteral("inquiry"), 256);
        // A file that is missing, unreadable or too short leads here, and the partial data is
        // replaced as a whole.
        if (e.inquiryData.size() < Inquiry::kStandardLen) { // older kernels: rebuild the standard fields
            e.inquiryData = QByteArray(Inquiry::kStandardLen, '\0');
            e.inquiryData[0] = char(readText(device + QStringLiteral("type")).toInt());
            auto field = [&](int at, int len, const char* file) {
                const QByteArray value = readText(device + QLatin1String(file)).toLatin1();
                // Padding with blanks or cutting to exactly len replaces as many bytes as it
                // removes, so the block keeps its size and the other fields their offsets.
                e.inquiryData.replace(at, len, value.leftJustified(len, ' ', true));
            };
            field(Inquiry::kVendorAt, Inquiry::kVendorLen, "vendor");
            field(Inquiry::kProductAt, Inquiry::kProductLen, "model");
            field(Inquiry::kRevisionAt, Inquiry::kRevisionLen, "rev");
        }
        info.buses[bus].append(e);
    }
    return info;
}
