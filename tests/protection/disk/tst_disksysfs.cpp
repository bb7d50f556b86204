// This computer's disks over a sysfs and udev tree laid out on disk: which disks "PhysicalDrive<n>"
// names and in what order, where each fact comes from, the SCSI hosts' inquiry chains, the probe
// itself running on that layer, and the identifier's disk sources reading the same first disk as
// the probe whether or not a stick is plugged in.
#include "DiskDevicesLinux.h"
#include "LinuxMachineFacts.h"
#include "ProbeSerials.h"
#include "THDDInfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Makes the missing folders, then writes the file whole. Opening for writing empties an existing
// file, so a second put() on a path replaces the first; initTestCase relies on this to change
// single values after its loop. A failed QVERIFY leaves only this helper, not the test that called
// it.
void put(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A disk in /sys/block that is backed by a device, with its udev record.
void putDisk(const QString& root, const char* name, const char* dev, const QByteArray& serial, bool removable) {
    const QString b = root + "/sys/block/" + name;
    put(b + "/dev", QByteArray(dev) + "\n");
    put(b + "/removable", removable ? "1\n" : "0\n");
    QDir().mkpath(b + "/device");
    // The record is joined to its disk by device number, not by name: a disk whose dev file reads
    // 8:16 has the record b8:16.
    put(root + "/run/udev/data/b" + dev, "E:ID_SERIAL_SHORT=" + serial + "\n");
}

QString textOf(const WmiObject& object, const QString& name) {
    for (const WmiProperty& p : object)
        if (p.name == name)
            return p.value.toString();
    // A text no property holds, so a missing property is told apart from an empty one.
    return QStringLiteral("<none>");
}

} // namespace

// initTestCase lays out one tree that most tests read. Its fixed disks sort as nvme0n1, sda, sdb,
// vda, and the drive numbers 0 to 3 used throughout are places in that order, so a disk added to
// the tree can shift them. probeOnTheLayer adds a device file of its own, and the stick test
// builds a separate tree.
class TestDiskSysfs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void wholeDisksInStableOrder();
    void deviceNames_data();
    void deviceNames();
    void descriptors_data();
    void descriptors();
    void geometryAndManagementObjects();
    void scsiHosts();
    void probeOnTheLayer();
    void oneFirstDiskWithAndWithoutAStick_data();
    void oneFirstDiskWithAndWithoutAStick();

private:
    QTemporaryDir m_dir;
    QString sys() const { return m_dir.path() + "/sys"; }
    QString udev() const { return m_dir.path() + "/run/udev/data"; }
    // A new LocalDisks on each call, reading the tree under the temporary folder instead of the
    // real root.
    LocalDisks facts() const { return LocalDisks(m_dir.path()); }
};

void TestDiskSysfs::initTestCase() {
    QVERIFY(m_dir.isValid());
    const QString b = sys() + "/block/";
    // These have a dev file but no device folder, unlike the disks below.
    for (const char* skipped : {"loop0", "ram0", "zram0", "dm-0", "sr0", "fd0", "nbd3"})
        put(b + skipped + "/dev", "7:0\n");
    struct Disk {
        const char* name;
        const char* dev;
        const char* sectors;
    };
    // Listed out of order on purpose of the order test: sdb comes before sda here, yet must follow
    // it in wholeDisks().
    for (const Disk& d :
         {Disk{"sdb", "8:16", "1953525168"}, Disk{"sda", "8:0", "976773168"}, Disk{"sdaa", "65:160", "2048"},
          Disk{"nvme0n1", "259:0", "1000215216"}, Disk{"vda", "254:0", "536870912"}}) {
        put(b + d.name + "/dev", QByteArray(d.dev) + "\n");
        put(b + d.name + "/size", QByteArray(d.sectors) + "\n");
        put(b + d.name + "/removable", "0\n");
        put(b + d.name + "/queue/logical_block_size", "512\n");
        QDir().mkpath(b + d.name + "/device");
    }
    // Replaces the 0 from the loop. sdaa is otherwise laid out like the fixed disks, so this flag
    // is what keeps it off the list.
    put(b + "sdaa/removable", "1\n");
    // A USB disk that says it is fixed, and a device filed under the virtual ones: neither is a disk
    // of this computer.
    const QString usb = sys() + "/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdc";
    // The flag says fixed, so it cannot be what rules this disk out.
    put(usb + "/removable", "0\n");
    QDir().mkpath(usb + "/device");
    // Entries of /sys/block are links into the device tree, and the link's target is where the bus
    // shows.
    QVERIFY(QFile::link(usb, b + "sdc"));
    const QString virt = sys() + "/devices/virtual/block/vdisk0";
    QDir().mkpath(virt + "/device");
    QVERIFY(QFile::link(virt, b + "vdisk0"));
    // Only the sector size changes; the size file keeps its count, so the geometry test can tell
    // the two units apart.
    put(b + "nvme0n1/queue/logical_block_size", "4096\n");
    put(udev() + "/b8:0",
        "S:disk/by-id/ata-x\nE:ID_MODEL=Samsung_SSD_860\nE:ID_MODEL_ENC=Samsung\\x20SSD\\x20860\\x20\n"
        "E:ID_REVISION=RVT0\nE:ID_SERIAL_SHORT=S3Z9NB0K123456X\n");
    put(b + "sda/device/model", "Samsung SSD 860\n");
    // Disagrees with the udev record, so the descriptor test shows which source wins.
    put(b + "sda/device/serial", "not this one\n");
    put(b + "sdb/device/model", "ST1000DM003-1CH1\n");
    put(b + "sdb/device/rev", "CC45\n");
    put(b + "sdb/device/type", "0\n");
    // Four header bytes, the last of them 0x0a for the ten that follow: two blanks and the eight
    // characters of the serial. The length 14 is given because a bare literal would end at its
    // first zero byte.
    put(b + "sdb/device/vpd_pg80", QByteArray("\x00\x80\x00\x0a  Z1E2ABCD", 14));
    put(b + "nvme0n1/device/model", "WDC WDS500G2B0C-00PXH0                  \n");
    put(b + "nvme0n1/device/serial", "2108A1801234        \n");
    put(b + "nvme0n1/device/firmware_rev", "211070WD\n");
    // This serial lies in the disk's own folder, not under device, and has no line end.
    put(b + "vda/serial", "926631774646960");
    put(b + "sdaa/device/type", "0\n");

    const QString scsi = sys() + "/class/scsi_device/";
    put(sys() + "/class/scsi_host/host0/proc_name", "ahci\n");
    put(scsi + "0:0:0:0/device/type", "0\n");
    put(scsi + "0:0:0:0/device/vendor", "ATA\n");
    put(scsi + "0:0:0:0/device/model", "Samsung SSD 860\n");
    put(scsi + "0:0:0:0/device/rev", "RVT0\n");
    // The driver folder marks the device as claimed; the optical drive below has none and must
    // come out unclaimed.
    QDir().mkpath(scsi + "0:0:0:0/device/driver");
    QDir().mkpath(scsi + "0:0:0:0/device/block/sda");
    QByteArray cd(36, '\0');
    cd[0] = 5;
    // 28 characters fill bytes 8 to 35: vendor 8, product 16, revision 4. This device has ready
    // inquiry data, while the disk above has only separate attributes to build it from.
    cd.replace(8, 28, "HL-DT-STDVDRAM GH24NSD1 LG00");
    put(scsi + "0:0:10:0/device/inquiry", cd);
    put(scsi + "0:1:0:0/device/type", "1\n");
    QDir().mkpath(scsi + "0:1:0:0/device/block/sdb");
    // A device on host 1 with no scsi_host entry for it: hostExists(1) must still be false.
    put(scsi + "1:0:0:0/device/type", "0\n");
}

void TestDiskSysfs::wholeDisksInStableOrder() {
    QCOMPARE(facts().wholeDisks(), (QStringList{"nvme0n1", "sda", "sdb", "vda"}));
}

void TestDiskSysfs::deviceNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("disk");
    QTest::addRow("PhysicalDrive0") << "PhysicalDrive0"
                                    << "nvme0n1";
    QTest::addRow("any case") << "physicaldrive3"
                              << "vda";
    // Four disks take the numbers 0 to 3, so 4 is the first one past the end.
    QTest::addRow("beyond the disks") << "PhysicalDrive4"
                                      << "";
    QTest::addRow("a removable disk is not among them") << "sdaa"
                                                        << "";
    QTest::addRow("nor a USB disk") << "/dev/sdc"
                                    << "";
    QTest::addRow("own name") << "sdb"
                              << "sdb";
    QTest::addRow("/dev path") << "/dev/vda"
                               << "vda";
    QTest::addRow("a loop device is no disk") << "loop0"
                                              << "";
    // Joined to the block folder this path would reach the real sda, so the name has to be refused
    // as it stands.
    QTest::addRow("no paths outside the disks") << "../block/sda"
                                                << "";
    QTest::addRow("empty") << ""
                           << "";
}

void TestDiskSysfs::deviceNames() {
    QFETCH(QString, name);
    QFETCH(QString, disk);
    QCOMPARE(facts().diskForName(name), disk);
}

void TestDiskSysfs::descriptors_data() {
    QTest::addColumn<QString>("disk");
    QTest::addColumn<QByteArray>("product");
    QTest::addColumn<QByteArray>("revision");
    QTest::addColumn<QByteArray>("serial");
    QTest::addRow("udev database first") << "sda" << QByteArray("Samsung SSD 860") << QByteArray("RVT0")
                                         << QByteArray("S3Z9NB0K123456X");
    QTest::addRow("SCSI attributes and the serial page")
        << "sdb" << QByteArray("ST1000DM003-1CH1") << QByteArray("CC45") << QByteArray("Z1E2ABCD");
    QTest::addRow("NVMe controller") << "nvme0n1" << QByteArray("WDC WDS500G2B0C-00PXH0") << QByteArray("211070WD")
                                     << QByteArray("2108A1801234");
    // vda has no model or revision anywhere in the tree, so both stay empty while the serial is
    // still found.
    QTest::addRow("virtio serial") << "vda" << QByteArray() << QByteArray() << QByteArray("926631774646960");
}

void TestDiskSysfs::descriptors() {
    QFETCH(QString, disk);
    QFETCH(QByteArray, product);
    QFETCH(QByteArray, revision);
    QFETCH(QByteArray, serial);
    const StorageDescriptor d = facts().descriptor(disk);
    QCOMPARE(d.productId, product);
    QCOMPARE(d.productRevision, revision);
    QCOMPARE(d.serialNumber, serial);
    // Holds for nvme0n1 and vda too, which have no type file: the type falls back to 0.
    QCOMPARE(d.deviceType, quint8(0));
}

void TestDiskSysfs::geometryAndManagementObjects() {
    const DriveGeometry g = facts().geometry("sdb");
    QCOMPARE(g.diskSize, qint64(1953525168) * 512);
    // A cylinder is 255 * 63 = 16065 sectors; 1953525168 / 16065 is 121601 and a rest of 5103,
    // which is dropped.
    QCOMPARE(g.cylinders, qint64(121601));
    QCOMPARE(g.mediaType, 12u);
    // sdaa is not among the numbered disks, yet its geometry can be asked for by name.
    QCOMPARE(facts().geometry("sdaa").mediaType, 11u);
    const DriveGeometry nvme = facts().geometry("nvme0n1");
    QCOMPARE(nvme.bytesPerSector, 4096u);
    QCOMPARE(nvme.diskSize, qint64(1000215216) * 512); // sysfs counts 512-byte units whatever the sector

    const QList<WmiObject> drive = facts().diskDriveObjects(2);
    QCOMPARE(drive.size(), 1);
    QCOMPARE(textOf(drive.first(), "SerialNumber"), QString("Z1E2ABCD"));
    QCOMPARE(textOf(drive.first(), "TotalCylinders"), QString("121601"));
    QCOMPARE(textOf(drive.first(), "DeviceID"), QString("\\\\.\\PHYSICALDRIVE2"));
    QVERIFY(facts().diskDriveObjects(4).isEmpty());
    QCOMPARE(textOf(facts().physicalMediaObjects(1).first(), "SerialNumber"), QString("S3Z9NB0K123456X"));
}

void TestDiskSysfs::scsiHosts() {
    QVERIFY(facts().hostExists(0));
    QVERIFY(!facts().hostExists(1));
    const ScsiAdapterBusInfo info = facts().hostInquiry(0);
    QCOMPARE(info.buses.size(), 2);
    QCOMPARE(info.buses.at(0).size(), 2);
    const ScsiInquiryEntry disk = info.buses.at(0).at(0);
    QVERIFY(disk.deviceClaimed);
    // The vendor is padded to 8 bytes and the 15 characters of the model to 16, as in real inquiry
    // data.
    QCOMPARE(disk.inquiryData.mid(8, 24), QByteArray("ATA     Samsung SSD 860 "));
    const ScsiInquiryEntry cd = info.buses.at(0).at(1); // target 10 after target 0
    QCOMPARE(cd.targetId, quint8(10));
    QCOMPARE(cd.inquiryData.at(0), char(5));
    QVERIFY(!cd.deviceClaimed);
    QCOMPARE(info.buses.at(1).first().pathId, quint8(1));
}

void TestDiskSysfs::probeOnTheLayer() {
    // /dev of the tree holds plain files: they open, but no disk request succeeds on them.
    put(m_dir.path() + "/dev/sda", QByteArray(512, '\0'));
    DiskDevicesLinux devices(facts());
    THDDInfo probe(devices);
    probe.setDrive(dPrimaryMaster); // SMART and the miniport fail: host 0's inquiry chain answers
    QCOMPARE(probe.Model(), QString("ATA     Samsung SSD 860"));
    // The inquiry data put together from the attributes brings a model but no serial.
    QCOMPARE(probe.Serial(), QString());
    // The method is set first because setDrive() does the reading with it; changing the method
    // afterwards needs another setDrive().
    probe.setMethod(gimZeroRights);
    probe.setDrive(dPrimarySlave);
    QCOMPARE(probe.Serial(), QString("S3Z9NB0K123456X"));
    QCOMPARE(probe.Model(), QString("Samsung SSD 860"));
    QCOMPARE(probe.Size(), qint64(976773168) * 512);
    probe.setMethod(gimWMI);
    probe.setDrive(dSecondaryMaster);
    QCOMPARE(probe.Serial(), QString("Z1E2ABCD"));
    // Counted back from whole cylinders: 121601 * 16065 = 1953520065, which is 5103 sectors fewer
    // than the size file gives.
    QCOMPARE(probe.LBASectors(), 121601u * 255 * 63);
    probe.setMethod(gimNT);
    try {
        // Only /dev/sda was put in the tree, so opening the third disk fails and must surface as a
        // DiskProbeError.
        probe.setDrive(dSecondaryMaster); // no /dev/sdb
        QFAIL("no device to open");
    } catch (const DiskProbeError& e) {
        QCOMPARE(e.text(), QString("Can't create device handle!"));
    }
    probe.setScsiPort(0);
    QCOMPARE(probe.ScsiBusCount(), quint16(2));
}

void TestDiskSysfs::oneFirstDiskWithAndWithoutAStick_data() {
    QTest::addColumn<QString>("stick");
    QTest::addRow("no stick") << QString();
    // sda sorts before the internal sdb, so a list that let the stick in would make it the first
    // disk.
    QTest::addRow("a stick that sorts first") << "sda";
    QTest::addRow("a stick after the disk") << "sdc";
}

// The identifier's storage source and every probe method that reaches a disk read the same one,
// the internal disk, and a removable stick changes nothing.
void TestDiskSysfs::oneFirstDiskWithAndWithoutAStick() {
    QFETCH(QString, stick);
    QTemporaryDir dir;
    const QString root = dir.path();
    putDisk(root, "sdb", "8:16", "WD-WCC4E1234567", false);
    if (!stick.isEmpty())
        putDisk(root, qPrintable(stick), stick == "sda" ? "8:0" : "8:32", "STICK-0001", true);

    // This local object hides the member function facts(), so the shared tree plays no part here.
    LinuxMachineFacts facts(root);
    QCOMPARE(facts.diskName(), QString("sdb"));
    QCOMPARE(facts.storageSerial(), QByteArray("WD-WCC4E1234567"));
    // The probe works on the same disk layer as the identifier, which is what lets the two serials
    // be compared.
    DiskDevicesLinux devices(facts.disks());
    QStringList serials;
    for (const ProbeMethodResult& r : ProbeEachMethod(devices))
        if (r.error.isEmpty())
            serials.append(r.method + '=' + r.serial);
    // Methods that end in an error are left out above, so the exact list checks which methods
    // answer as well as what they read. It is the same for all three rows.
    QCOMPARE(serials, (QStringList{"gimAuto=WD-WCC4E1234567", "gimByName=WD-WCC4E1234567",
                                   "gimZeroRights=WD-WCC4E1234567", "gimWMI=WD-WCC4E1234567"}));
}

QTEST_GUILESS_MAIN(TestDiskSysfs)
#include "tst_disksysfs.moc"
