// Disk facts from sysfs and the udev database (see the header).
#include "DiskDevicesSysfs.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Devices that are not disks of their own: memory and loop devices, device-mapper volumes, optical
// and floppy drives, network block devices.
bool isVirtualOrOptical(const QString& name) {
    // Matching is by prefix, so "loop" covers loop0 and loop12, and "dm-" covers dm-3. A name that
    // matches no entry counts as a disk.
    static const char* const prefixes[] = {"loop", "ram", "zram", "dm-", "sr", "fd", "nbd"};
    return std::any_of(std::begin(prefixes), std::end(prefixes),
                       [&](const char* p) { return name.startsWith(QLatin1String(p)); });
}

// "sdb" before "sdaa", "nvme0n2" before "nvme0n10": runs of digits compare by value, and a shorter
// name comes first, as the kernel hands the names out.
bool naturalLess(const QString& a, const QString& b) {
    // The key pads each run of digits to ten places, so nvme0n2 ends in n0000000002 and nvme0n10
    // in n0000000010, and plain string comparison then orders them by value.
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
    const QString ka = key(a), kb = key(b);
    // Key length is compared before content, which puts "sdb" (3 characters) ahead of "sdaa" (4).
    // Digit padding keeps numbers of different width from upsetting this, since 2 and 10 both take
    // ten places.
    return ka.size() != kb.size() ? ka.size() < kb.size() : ka < kb;
}

// udev writes blanks and other unsafe bytes of a model as \xNN.
QString decodeUdevText(const QString& text) {
    // Decoding works on bytes and converts to text only at the end, so a UTF-8 character written
    // as several escapes comes out whole.
    QByteArray out;
    const QByteArray in = text.toUtf8();
    for (qsizetype i = 0; i < in.size(); ++i) {
        // The bound makes sure both hex digits lie inside the text; a cut-off escape at the end is
        // copied as it stands.
        if (in.at(i) == '\\' && i + 3 < in.size() && in.at(i + 1) == 'x') {
            bool ok = false;
            const int value = in.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(value));
                // Together with the loop's own step this passes the four characters of the escape,
                // so "A\x20B" becomes "A B".
                i += 3;
                continue;
            }
        }
        out.append(in.at(i));
    }
    return QString::fromUtf8(out);
}

WmiProperty text(const char* name, const QString& value) {
    // An empty value becomes a null QVariant, so a fact that could not be read shows as a property
    // without a value, not as an empty string.
    return {QString::fromLatin1(name), value.isEmpty() ? QVariant() : QVariant(value), 8};
}
WmiProperty uint32(const char* name, quint32 value) {
    return {QString::fromLatin1(name), QVariant(value), 19};
}
WmiProperty uint64(const char* name, quint64 value) {
    // 64-bit numbers travel as decimal text, while the 32-bit helper keeps a numeric QVariant.
    return {QString::fromLatin1(name), QVariant(QString::number(value)), 21};
}

} // namespace

DiskDevicesSysfs::DiskDevicesSysfs(QString sysRoot, QString udevRoot)
    : m_sys(std::move(sysRoot)), m_udev(std::move(udevRoot)) {}

// A file that cannot be opened gives the same empty string as an empty one, and the callers take
// either as "not known" and move on to their next source. The trim drops the newline that ends
// sysfs values.
QString DiskDevicesSysfs::readText(const QString& path) const {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.read(4096)).trimmed();
}

QStringList DiskDevicesSysfs::wholeDisks() const {
    QStringList disks;
    for (const QString& name : QDir(m_sys + QStringLiteral("/block")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (!isVirtualOrOptical(name))
            disks.append(name);
    // A disk's position in this sorted list is its drive number everywhere in the class, so a
    // change to the order or to the filter renumbers the drives.
    std::sort(disks.begin(), disks.end(), naturalLess);
    return disks;
}

QString DiskDevicesSysfs::diskForName(const QString& name) const {
    // At most four digits are accepted, so the conversion to int below cannot overflow.
    static const QRegularExpression drive(QStringLiteral("^physicaldrive(\\d{1,4})$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QStringList disks = wholeDisks();
    if (const auto m = drive.match(name); m.hasMatch()) {
        const int n = m.captured(1).toInt();
        // With disks sda and sdb, "PhysicalDrive1" gives sdb and "PhysicalDrive2" gives an empty
        // name.
        return n < disks.size() ? disks.at(n) : QString();
    }
    QString own = name;
    if (own.startsWith(QLatin1String("/dev/")))
        own = own.mid(5);
    // Only names in the list pass, so a partition such as "/dev/sda1" gives an empty name.
    return disks.contains(own) ? own : QString();
}

QMap<QString, QString> DiskDevicesSysfs::udevProperties(const QString& disk) const {
    QMap<QString, QString> properties;
    // The dev file holds the device's major and minor number, and udev names its record after
    // them: "8:0" leads to the file "b8:0".
    const QString dev = readText(m_sys + QStringLiteral("/block/%1/dev").arg(disk));
    if (dev.isEmpty())
        return properties;
    QFile f(m_udev + QStringLiteral("/b") + dev);
    if (!f.open(QIODevice::ReadOnly))
        return properties;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (!line.startsWith("E:"))
            continue;
        const qsizetype eq = line.indexOf('=');
        // The key starts after "E:", so an equals sign at position 2 would mean an empty key.
        // Splitting at the first equals sign leaves later ones in the value.
        if (eq > 2)
            properties.insert(QString::fromUtf8(line.mid(2, eq - 2)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return properties;
}

// The encoded model comes first because udev replaces blanks with underscores in plain ID_MODEL.
// Sysfs is read only when udev has neither key.
QString DiskDevicesSysfs::model(const QString& disk) const {
    const auto udev = udevProperties(disk);
    if (udev.contains(QStringLiteral("ID_MODEL_ENC")))
        return decodeUdevText(udev.value(QStringLiteral("ID_MODEL_ENC"))).trimmed();
    if (udev.contains(QStringLiteral("ID_MODEL")))
        return udev.value(QStringLiteral("ID_MODEL"));
    return readText(m_sys + QStringLiteral("/block/%1/device/model").arg(disk));
}

QString DiskDevicesSysfs::revision(const QString& disk) const {
    const auto udev = udevProperties(disk);
    if (udev.contains(QStringLiteral("ID_REVISION")))
        return udev.value(QStringLiteral("ID_REVISION"));
    const QString device = m_sys + QStringLiteral("/block/%1/device/").arg(disk);
    const QString rev = readText(device + QStringLiteral("rev"));
    // SCSI disks offer "rev" and NVMe drives "firmware_rev"; the second is tried when the first is
    // missing or empty.
    return rev.isEmpty() ? readText(device + QStringLiteral("firmware_rev")) : rev;
}

// Sources are tried from udev through the sysfs text files to the raw serial page, and the first
// non-empty one wins. An empty result means that none of them had a serial.
QString DiskDevicesSysfs::serial(const QString& disk) const {
    const QString udevSerial = udevProperties(disk).value(QStringLiteral("ID_SERIAL_SHORT"));
    if (!udevSerial.isEmpty())
        return udevSerial;
    const QString block = m_sys + QStringLiteral("/block/%1/").arg(disk);
    for (const char* file : {"device/serial", "serial"}) {
        const QString s = readText(block + QLatin1String(file));
        if (!s.isEmpty())
            return s;
    }
    // The unit serial number page: a four-byte header, then the serial.
    QFile page(block + QStringLiteral("device/vpd_pg80"));
    if (page.open(QIODevice::ReadOnly)) {
        const QByteArray vpd = page.read(260);
        // Byte 1 must carry the page code, and byte 3 gives the length: a value of 20 takes bytes
        // 4 to 23. If the page is shorter than it claims, mid returns what there is.
        if (vpd.size() > 4 && quint8(vpd.at(1)) == 0x80)
            return QString::fromLatin1(vpd.mid(4, quint8(vpd.at(3)))).trimmed();
    }
    return {};
}

StorageDescriptor DiskDevicesSysfs::descriptor(const QString& disk) const {
    StorageDescriptor d;
    bool ok = false;
    const int type = readText(m_sys + QStringLiteral("/block/%1/device/type").arg(disk)).toInt(&ok);
    // Type 0 is a direct-access disk in SCSI terms, the fallback for disks whose sysfs folder has
    // no readable type.
    d.deviceType = ok ? quint8(type) : 0;
    d.productId = model(disk).toLatin1();
    d.productRevision = revision(disk).toLatin1();
    d.serialNumber = serial(disk).toLatin1();
    return d;
}

DriveGeometry DiskDevicesSysfs::geometry(const QString& disk) const {
    const QString block = m_sys + QStringLiteral("/block/%1/").arg(disk);
    DriveGeometry g;
    g.bytesPerSector = readText(block + QStringLiteral("queue/logical_block_size")).toUInt();
    // The fallback also keeps the cylinder division below from dividing by zero.
    if (g.bytesPerSector == 0)
        g.bytesPerSector = 512;
    g.diskSize = readText(block + QStringLiteral("size")).toLongLong() * 512; // always 512-byte units
    g.tracksPerCylinder = 255;
    g.sectorsPerTrack = 63;
    // Whole cylinders only: with 512-byte sectors a cylinder is 8225280 bytes, so a disk of
    // 1953525168 sectors has 121601 cylinders, and the rest is dropped.
    g.cylinders = g.diskSize / (qint64(255) * 63 * g.bytesPerSector);
    g.mediaType = readText(block + QStringLiteral("removable")) == QLatin1String("1") ? 11 : 12;
    return g;
}

QList<WmiObject> DiskDevicesSysfs::diskDriveObjects(int n) const {
    const QStringList disks = wholeDisks();
    if (n < 0 || n >= disks.size())
        return {};
    const QString disk = disks.at(n);
    const DriveGeometry g = geometry(disk);
    // Widening here makes the products for TotalSectors and Size run in 64 bits. Both count whole
    // cylinders, so Size can be below diskSize: 121601 cylinders of 512-byte sectors give
    // 1000202273280 bytes for a disk of 1000204886016.
    const quint64 cylinders = quint64(g.cylinders);
    return {WmiObject{
        text("DeviceID", QStringLiteral("\\\\.\\PHYSICALDRIVE%1").arg(n)),
        uint32("Index", quint32(n)),
        text("Model", model(disk)),
        text("SerialNumber", serial(disk)),
        text("FirmwareRevision", revision(disk)),
        text("MediaType",
             g.mediaType == 11 ? QStringLiteral("Removable Media") : QStringLiteral("Fixed hard disk media")),
        uint32("BytesPerSector", g.bytesPerSector),
        uint32("SectorsPerTrack", g.sectorsPerTrack),
        uint32("TracksPerCylinder", g.tracksPerCylinder),
        uint32("TotalHeads", g.tracksPerCylinder),
        uint64("TotalCylinders", cylinders),
        uint64("TotalSectors", cylinders * g.tracksPerCylinder * g.sectorsPerTrack),
        uint64("Size", cylinders * g.tracksPerCylinder * g.sectorsPerTrack * g.bytesPerSector),
    }};
}

QList<WmiObject> DiskDevicesSysfs::physicalMediaObjects(int n) const {
    const QStringList disks = wholeDisks();
    if (n < 0 || n >= disks.size())
        return {};
    // Tag is spelled exactly like DeviceID in diskDriveObjects, so the two objects of one drive
    // can be matched by it.
    return {WmiObject{text("SerialNumber", serial(disks.at(n))),
                      text("Tag", QStringLiteral("\\\\.\\PHYSICALDRIVE%1").arg(n))}};
}

bool DiskDevicesSysfs::hostExists(int host) const {
    return QDir(m_sys + QStringLiteral("/class/scsi_host/host%1").arg(host)).exists();
}

QStringList DiskDevicesSysfs::hostUnits(int host) const {
    QStringList units;
    // The colon belongs to the prefix, so that host 1 does not pick up units of host 10.
    const QString prefix = QStringLiteral("%1:").arg(host);
    for (const QString& name :
         QDir(m_sys + QStringLiteral("/class/scsi_device")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (name.startsWith(prefix) && name.count(QLatin1Char(':')) == 3)
            units.append(name);
    // Names of this form have keys of equal length, so they sort by channel, target and lun as
    // numbers; hostDisk counts its units in this order.
    std::sort(units.begin(), units.end(), naturalLess);
    return units;
}

ScsiAdapterBusInfo DiskDevicesSysfs::hostInquiry(int host) const {
    ScsiAdapterBusInfo info;
    for (const QString& unit : hostUnits(host)) {
        const QStringList hctl = unit.split(QLatin1Char(':'));
        const int bus = hctl.at(1).toInt();
        // The bus number must fit the one-byte pathId, and the limit also bounds how far the list
        // below grows.
        if (bus < 0 || bus > 255)
            continue;
        // The list is indexed by bus number, so gaps are filled with empty buses: a lone unit on
        // bus 2 gives three entries, the first two empty.
        while (info.buses.size() <= bus)
            info.buses.append(QList<ScsiInquiryEntry>());
        const QString device = m_sys + QStringLiteral("/class/scsi_device/%1/device/").arg(unit);
        ScsiInquiryEntry e;
        e.pathId = quint8(bus);
        e.targetId = quint8(hctl.at(2).toInt());
        e.lun = quint8(hctl.at(3).toInt());
        // The kernel adds a "driver" link once a driver is bound to the device, and that stands
        // for a claimed device.
        e.deviceClaimed = QFile::exists(device + QStringLiteral("driver"));
        QFile inquiry(device + QStringLiteral("inquiry"));
        if (inquiry.open(QIODevice::ReadOnly))
            e.inquiryData = inquiry.read(256);
        if (e.inquiryData.size() < 36) { // older kernels: rebuild the standard fields
            // The rebuilt block is zeroed first, then gets the device type in byte 0, vendor at 8,
            // product at 16 and revision at 32. Each text is padded with blanks or cut to its
            // field's width, so the length stays 36 and the later fields keep their places.
            e.inquiryData = QByteArray(36, '\0');
            e.inquiryData[0] = char(readText(device + QStringLiteral("type")).toInt());
            e.inquiryData.replace(8, 8,
                                  readText(device + QStringLiteral("vendor")).toLatin1().leftJustified(8, ' ', true));
            e.inquiryData.replace(16, 16,
                                  readText(device + QStringLiteral("model")).toLatin1().leftJustified(16, ' ', true));
            e.inquiryData.replace(32, 4,
                                  readText(device + QStringLiteral("rev")).toLatin1().leftJustified(4, ' ', true));
        }
        info.buses[bus].append(e);
    }
    return info;
}

// Units without a block device are passed over, so the unit number counts block devices and not
// targets: if targets 0 and 2 have one and target 1 has none, unit 1 is target 2's.
QString DiskDevicesSysfs::hostDisk(int host, int unit) const {
    QStringList disks;
    for (const QString& u : hostUnits(host)) {
        const QStringList block = QDir(m_sys + QStringLiteral("/class/scsi_device/%1/device/block").arg(u))
                                      .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (!block.isEmpty())
            disks.append(block.first());
    }
    return unit >= 0 && unit < disks.size() ? disks.at(unit) : QString();
}
