// The disk identity probe on scripted devices: the results derived from the identify buffer, the
// serial decoding, when a probe runs, and the probe chains of the NT family with their errors.
#include "DiskDevicesFake.h"
#include "IdentifyBuffer.h"
#include "IdentifyData.h"
#include "THDDInfo.h"

#include <QTest>

namespace {

using Device = DiskDevicesFake::Device;

// Scripts a device that answers both steps of the SMART path, the version query and the identify
// request. The reply carries full identify data even when driverError is not zero, so a test for a
// driver error cannot pass merely because the data is missing.
Device smartDisk(const IdentifyFields& f, quint8 driverError = 0) {
    Device d;
    d.smartVersion = true;
    d.smart = SmartReply{driverError, rawIdentify(f)};
    return d;
}

// The common starting point that rows copy and then change in one field. Its LBA count lies far
// above 0xFC0000, so the size comes from that count: 1953525168 * 512 = 1000204886016 bytes. The
// config word keeps its default, which the tests expect to read as a fixed disk.
IdentifyFields modernDisk() {
    IdentifyFields f;
    f.model = "WDC WD10EZEX-08WN4A0";
    f.serial = "WD-WCC6Y0123456";
    f.revision = "01.01A01";
    f.lbaSectors = 1953525168;
    return f;
}

// The message of the DiskProbeError raised by `probe`, or "" when none.
template <class F> QString errorOf(F probe) {
    // An exception of another type is not caught here and fails the running test. An empty result
    // therefore means that the probe returned normally, as long as the probe's errors carry a
    // text.
    try {
        probe();
    } catch (const DiskProbeError& e) {
        return e.text();
    }
    return {};
}

} // namespace

// The data-driven tests carry these structs as table columns, which QTest stores through the meta
// type system. The macro has to stand outside the unnamed namespace above.
Q_DECLARE_METATYPE(IdentifyFields)
Q_DECLARE_METATYPE(StorageDescriptor)

class TestHddInfo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest calls the private slots as tests in the order declared here. A slot whose name ends in
    // _data is not a test itself but fills the table for the slot of the same name, so the two
    // names must change together.
    void derivesResultsFromIdentify_data();
    void derivesResultsFromIdentify();
    void swapIdentStringsTouchesOnlyTextWords();
    void decodeSerialText_data();
    void decodeSerialText();
    void trimBelowBlank();
    void probesOnDriveAndNameOnly();
    void failedProbeKeepsResults();
    void autoChain_data();
    void autoChain();
    void smartErrors_data();
    void smartErrors();
    void scsiMiniport_data();
    void scsiMiniport();
    void byName_data();
    void byName();
    void zeroRights_data();
    void zeroRights();
    void geometryWithoutSectorSize();
    void wmi_data();
    void wmi();
};

void TestHddInfo::derivesResultsFromIdentify_data() {
    QTest::addColumn<IdentifyFields>("fields");
    QTest::addColumn<int>("type");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("serial");

    IdentifyFields big = modernDisk();
    // This geometry gives 16383 * 16 * 63 = 16514064 sectors, 1008 fewer than 0xFC0000 = 16515072.
    // The two sources never agree in the next two rows, so the expected size shows which of them
    // was used.
    big.cylinders = 16383, big.heads = 16, big.sectorsPerTrack = 63;
    QTest::addRow("LBA count at 0xFC0000 gives the size") << [&] {
        auto f = big;
        // The bound itself still counts as a valid LBA count: 16515072 * 512 = 8455716864 bytes.
        f.lbaSectors = 0xFC0000;
        return f;
    }() << int(dtFixed) << qint64(0xFC0000) * 512 << "WD-WCC6Y0123456";
    QTest::addRow("LBA count below 0xFC0000 takes the geometry") << [&] {
        auto f = big;
        // One sector below the bound the count is ignored, and the size falls back to cylinders *
        // heads * sectors * 512 = 8455200768 bytes.
        f.lbaSectors = 0xFBFFFF;
        return f;
    }() << int(dtFixed) << qint64(16383) * 16 * 63 * 512 << "WD-WCC6Y0123456";
    QTest::addRow("packet device") <<
        [] {
            auto f = modernDisk();
            // 0x85C0 also contains bit 0x0080, which on its own gives dtRemovable in the next row.
            // The expected dtCDROM thus fixes the order of the checks: packet device before
            // removable media.
            f.config = 0x85C0;
            return f;
        }() << int(dtCDROM) << qint64(1953525168) * 512
                                   << "WD-WCC6Y0123456";
    QTest::addRow("removable media") <<
        [] {
            auto f = modernDisk();
            f.config = 0x0080;
            return f;
        }() << int(dtRemovable) << qint64(1953525168) * 512
                                     << "WD-WCC6Y0123456";
    QTest::addRow("no type flags") <<
        [] {
            auto f = modernDisk();
            // With no flag set the type stays unknown, but that is no failure: size and serial are
            // still derived as usual.
            f.config = 0;
            return f;
        }() << int(dtUnknown) << qint64(1953525168) * 512
                                   << "WD-WCC6Y0123456";
    IdentifyFields noSerial = modernDisk();
    // The field holds twenty NUL characters, not blanks. A QString can hold NULs and would then
    // differ from an empty one, so this row fails if the trimming stops removing them.
    noSerial.serial = QByteArray(20, '\0');
    QTest::addRow("empty serial field") << noSerial << int(dtFixed) << qint64(1953525168) * 512 << "";
}

void TestHddInfo::derivesResultsFromIdentify() {
    QFETCH(IdentifyFields, fields);
    QFETCH(int, type);
    QFETCH(qint64, size);
    QFETCH(QString, serial);
    // These words are the same in each row, so the checks on buffer size, ECC and sector and track
    // bytes below need no columns of their own. 32256 is 63 sectors of 512 bytes.
    fields.bufferUnits = 16, fields.ecc = 4, fields.bytesPerSector = 512, fields.bytesPerTrack = 32256;
    DiskDevicesFake devices;
    devices.devices.insert("PhysicalDrive0", smartDisk(fields));
    THDDInfo probe(devices);
    // The method must be set before the drive: setDrive starts the probe with whatever method is
    // current, while setMethod merely stores its value.
    probe.setMethod(gimNT);
    probe.setDrive(dPrimaryMaster);
    QCOMPARE(int(probe.HDDType()), type);
    QCOMPARE(probe.Size(), size);
    QCOMPARE(probe.Serial(), serial);
    QCOMPARE(probe.Model(), QString("WDC WD10EZEX-08WN4A0"));
    QCOMPARE(probe.Revision(), QString("01.01A01"));
    // The identify data counts the buffer in units of 512 bytes, so 16 units come out as 8192
    // bytes.
    QCOMPARE(probe.BufSize(), 16u * 512);
    QCOMPARE(probe.ECC(), quint16(4));
    QCOMPARE(probe.BPS(), quint16(512));
    QCOMPARE(probe.BPT(), quint16(32256));
    QCOMPARE(probe.CylsTotal(), fields.cylinders);
    QVERIFY(probe.isIDE());
    QVERIFY(probe.isNT());
}

void TestHddInfo::swapIdentStringsTouchesOnlyTextWords() {
    QByteArray d(512, '\0');
    // The value wraps after 255, but the two bytes of a word still differ, which is what makes a
    // swap visible. Word 10 holds 0x14 and 0x15, and its first byte must become 0x15.
    for (int i = 0; i < 512; ++i)
        d[i] = char(i);
    QByteArray swapped = d;
    SwapIdentStrings(reinterpret_cast<quint8*>(swapped.data()));
    for (int w = 0; w < 256; ++w) {
        // In the ATA identify layout words 10 to 19 hold the serial, 23 to 26 the firmware
        // revision and 27 to 46 the model. Words 20 to 22 between them are numbers, and swapping
        // those would corrupt values such as the buffer size.
        const bool text = (w >= 10 && w <= 19) || (w >= 23 && w <= 46);
        QCOMPARE(swapped.at(w * 2), d.at(w * 2 + (text ? 1 : 0)));
    }
}

void TestHddInfo::decodeSerialText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("field");
    // "4142" decodes to the bytes 0x41 0x42, the letters "AB", and the swap within the pair turns
    // them into "BA". The rest of the 20-byte field stays zero.
    QTest::addRow("hexadecimal, pairs swapped") << QByteArray("4142") << QByteArray("BA").leftJustified(20, '\0');
    // Forty digits make exactly 20 bytes, so the field is filled without padding. The first four
    // digits, 3130, decode to "10" and are swapped to "01".
    QTest::addRow("40 hexadecimal digits")
        << QByteArray("3130333332353435373639385a4157595842434d") << QByteArray("013352546789AZYWBXMC");
    QTest::addRow("lower-case hexadecimal") << QByteArray("6a6b") << QByteArray("kj").leftJustified(20, '\0');
    // The fifth digit has no partner and is dropped. It does not turn the text into a plain one,
    // or the result would be "41424".
    QTest::addRow("odd digit count drops the last") << QByteArray("41424") << QByteArray("BA").leftJustified(20, '\0');
    QTest::addRow("empty text is hexadecimal") << QByteArray() << QByteArray(20, '\0');
    // The G switches decoding off for the whole text, including the valid digits before it. A
    // plain text is also not swapped.
    QTest::addRow("one non-hexadecimal character: unchanged")
        << QByteArray("4142G") << QByteArray("4142G").leftJustified(20, '\0');
    // The first 20 characters end at "XYZ", and the tail "W-extra" is lost. The field has no room
    // for a terminating zero, so readers must go by its length.
    QTest::addRow("long text cut to 20") << QByteArray("S/N: ZA1234567890XYZW-extra")
                                         << QByteArray("S/N: ZA1234567890XYZ");
}

void TestHddInfo::decodeSerialText() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, field);
    // The buffer has exactly the size of the serial field, so a decoder that appended a terminator
    // to a full field would write past its end.
    quint8 out[20] = {};
    DecodeSerialText(text, out);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(out), 20), field.left(20).leftJustified(20, '\0'));
}

void TestHddInfo::trimBelowBlank() {
    // The length 10 is passed because the literal starts with NULs and would otherwise count as
    // empty. Blanks and control characters go at both ends, while the blank inside "AB C" stays.
    QCOMPARE(TrimBelowBlank(QString::fromLatin1("\0\0 \tAB C\x1f\0", 10)), QString("AB C"));
    QCOMPARE(TrimBelowBlank(QString::fromLatin1("\0\0\0", 3)), QString());
}

void TestHddInfo::probesOnDriveAndNameOnly() {
    DiskDevicesFake devices;
    devices.devices.insert("PhysicalDrive0", smartDisk(modernDisk()));
    devices.devices.insert("PhysicalDrive1", smartDisk(modernDisk()));
    THDDInfo probe(devices);
    probe.setMethod(gimNT);
    probe.setCanonicalScsiAddressing(true);
    // Method and addressing mode are stored without touching a device, so callers can set them in
    // either order before the drive.
    QCOMPARE(devices.opens(), 0);
    probe.setDrive(dPrimaryMaster);
    // Assigning the same drive again is a request for a fresh probe, not a change to be skipped:
    // two assignments give two opens.
    probe.setDrive(dPrimaryMaster);
    QCOMPARE(devices.opens(), 2);
    QCOMPARE(probe.DeviceName(), QString("PhysicalDrive0"));
    probe.setMethod(gimByName);
    // Switching the method leaves the earlier results in place and opens nothing; the new method
    // takes effect with the next probe.
    QCOMPARE(devices.opens(), 2);
    probe.setDeviceName("PhysicalDrive1");
    probe.setDeviceName("PhysicalDrive1");
    QCOMPARE(devices.log.filter("open PhysicalDrive1").size(), 2);
    // Drive and device name are separate settings in this direction: probing by name does not
    // alter the drive number, although setDrive did set the name above.
    QCOMPARE(probe.Drive(), dPrimaryMaster);
    QCOMPARE(devices.openHandles(), 0);
}

void TestHddInfo::failedProbeKeepsResults() {
    DiskDevicesFake devices;
    devices.devices.insert("PhysicalDrive0", smartDisk(modernDisk()));
    THDDInfo probe(devices);
    probe.setMethod(gimNT);
    probe.setDrive(dPrimaryMaster);
    // The version query still answers, so the second probe gets as far as the identify request
    // before it fails.
    devices.devices["PhysicalDrive0"].smart.reset();
    // GetInfo repeats the probe with the stored method and drive. The message is compared letter
    // by letter, so its exact spelling is part of what callers see.
    QCOMPARE(errorOf([&] { probe.GetInfo(); }), QString("DeviceIoControl filed!"));
    // The results of the first probe must survive the failed one, which means that a probe may
    // replace them only after its data has arrived.
    QCOMPARE(probe.Serial(), QString("WD-WCC6Y0123456"));
    QCOMPARE(probe.Size(), qint64(1953525168) * 512);
}

void TestHddInfo::autoChain_data() {
    QTest::addColumn<bool>("smart");
    QTest::addColumn<bool>("miniport");
    QTest::addColumn<bool>("descriptor");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("lastOpen");
    // All three sources would answer here. That the last open is still the drive itself shows that
    // the chain stops at the first success and does not go on to the miniport.
    QTest::addRow("SMART answers") << true << true << true << "WD-WCC6Y0123456"
                                   << ""
                                   << "open PhysicalDrive0 rw";
    // With smart false the drive exists but refuses to be opened for reading and writing. The
    // SMART step fails on that, and the chain moves on to the adapter device.
    QTest::addRow("miniport after SMART") << false << true << true << "MINIPORT-SERIAL"
                                          << ""
                                          << "open Scsi0: rw";
    QTest::addRow("no rights: storage query") << false << false << true << "Z1E2ABCD"
                                              << ""
                                              << "open PhysicalDrive0 none";
    // The error comes from the last step tried, not the first. The empty lastOpen tells the test
    // to skip the check of the open log.
    QTest::addRow("nothing answers: last error") << false << false << false << ""
                                                 << "Can't create device handle!"
                                                 << "";
}

void TestHddInfo::autoChain() {
    QFETCH(bool, smart);
    QFETCH(bool, miniport);
    QFETCH(bool, descriptor);
    QFETCH(QString, serial);
    QFETCH(QString, error);
    QFETCH(QString, lastOpen);
    DiskDevicesFake devices;
    if (smart)
        devices.devices.insert("PhysicalDrive0", smartDisk(modernDisk()));
    if (descriptor) {
        // The lookup returns the disk inserted above, or a blank device when there is none, so a
        // scripted SMART reply is kept while the descriptor is added.
        Device d = devices.devices.value("PhysicalDrive0");
        d.readWrite = smart; // without rights only the storage query opens it
        d.descriptor = StorageDescriptor{0, "ST1000DM003", "CC45", "Z1E2ABCD"};
        d.geometry = DriveGeometry{121601, 12, 255, 63, 512, 1000204886016};
        devices.devices.insert("PhysicalDrive0", d);
    }
    if (miniport) {
        IdentifyFields f = modernDisk();
        // The miniport reports a serial of its own, since the other identify fields equal those of
        // the SMART disk and could not show which source answered.
        f.serial = "MINIPORT-SERIAL";
        Device host;
        host.miniport = rawIdentify(f);
        devices.devices.insert("Scsi0:", host);
    }
    THDDInfo probe(devices);
    // No method is set, so this runs the default one, the automatic chain.
    QCOMPARE(errorOf([&] { probe.setDrive(dPrimaryMaster); }), error);
    QCOMPARE(probe.Serial(), serial);
    if (!lastOpen.isEmpty())
        QCOMPARE(devices.log.filter("open ").last(), lastOpen);
    QCOMPARE(devices.openHandles(), 0);
}

void TestHddInfo::smartErrors_data() {
    QTest::addColumn<int>("step"); // 0 no device, 1 no version, 2 request fails, 3 driver error
    QTest::addColumn<QString>("error");
    QTest::addRow("no device") << 0 << "Can't create device handle!";
    QTest::addRow("no SMART version") << 1 << "DeviceIoControl filed!";
    QTest::addRow("identify request fails") << 2 << "DeviceIoControl filed!";
    QTest::addRow("driver error") << 3 << "DeviceIoControl returned error!";
}

void TestHddInfo::smartErrors() {
    QFETCH(int, step);
    QFETCH(QString, error);
    DiskDevicesFake devices;
    Device d = smartDisk(modernDisk(), step == 3 ? 1 : 0);
    d.smartVersion = step != 1;
    if (step == 2)
        d.smart.reset();
    // Step 0 leaves the fake without a device, so the open itself fails.
    if (step != 0)
        devices.devices.insert("PhysicalDrive1", d);
    THDDInfo probe(devices);
    probe.setMethod(gimNT);
    QCOMPARE(errorOf([&] { probe.setDrive(dPrimarySlave); }), error);
    QCOMPARE(devices.openHandles(), 0);
    // Steps 0 and 1 end before an identify command is sent, and calling last() on the empty
    // command list would be invalid.
    if (step >= 2) { // the slave of its channel
        // Drive number 1 is odd and so the slave: 0xB0 is the base value 0xA0 with the slave bit
        // 0x10 set. The command 0xEC checked below is IDENTIFY DEVICE.
        QCOMPARE(devices.ataCommands.last().driveHead, quint8(0xB0));
        QCOMPARE(devices.ataCommands.last().driveNumber, quint8(1));
        QCOMPARE(devices.ataCommands.last().command, quint8(0xEC));
    }
}

void TestHddInfo::scsiMiniport_data() {
    QTest::addColumn<bool>("miniport");
    // The number of units scripted on bus 0. With 0 the bus exists but is empty; with -1 there is
    // no inquiry data and the request for it fails.
    QTest::addColumn<int>("units");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("error");
    QTest::addRow("miniport identify") << true << 0 << "WDC WD10EZEX-08WN4A0"
                                       << "";
    QTest::addRow("inquiry chain, second unit") << false << 2 << "SEAGATE ST3300657SS"
                                                << "";
    QTest::addRow("bus 0 too short") << false << 1 << ""
                                     << "SCSI_GET_INQUIRY_DATA failed!";
    QTest::addRow("inquiry data fails") << false << -1 << ""
                                        << "DeviceIoControl filed!";
}

void TestHddInfo::scsiMiniport() {
    QFETCH(bool, miniport);
    QFETCH(int, units);
    QFETCH(QString, model);
    QFETCH(QString, error);
    DiskDevicesFake devices;
    Device host;
    if (miniport)
        host.miniport = rawIdentify(modernDisk());
    // The bus list is scripted even when the miniport answers, so the first row also shows that
    // the inquiry chain is left alone after a successful identify.
    if (units >= 0) {
        ScsiAdapterBusInfo info;
        info.buses.append(QList<ScsiInquiryEntry>());
        // Unit 0 is of type 5 and unit 1 a type 0 disk with another model, so picking the wrong
        // entry shows in both model and type.
        for (int u = 0; u < units; ++u)
            info.buses[0].append(
                {0, quint8(u), 0, true,
                 inquiryData(u ? 0 : 5, u ? "SEAGATE" : "TSSTcorp", u ? "ST3300657SS" : "DVD-ROM", "0006")});
        host.inquiryData = info;
    }
    devices.devices.insert("Scsi1:", host);
    THDDInfo probe(devices);
    probe.setMethod(gimScsi);
    // Drive 3 is split into port 3 / 2 = 1 and unit 3 % 2 = 1. It therefore opens "Scsi1:" and, in
    // the inquiry chain, needs a second entry on bus 0.
    QCOMPARE(errorOf([&] { probe.setDrive(dSecondarySlave); }), error);
    // The identify command goes out first in each row, also where it fails, so the command list is
    // not empty here.
    QCOMPARE(devices.ataCommands.last().driveNumber, quint8(1));
    QCOMPARE(devices.ataCommands.last().driveHead, quint8(0xB0));
    if (error.isEmpty()) {
        QCOMPARE(probe.Model(), model);
        QCOMPARE(int(probe.HDDType()), int(dtFixed));
        QVERIFY(probe.isIDE());
    }
    QCOMPARE(devices.openHandles(), 0);
}

void TestHddInfo::byName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inquiry");
    QTest::addColumn<bool>("smart");
    QTest::addColumn<bool>("descriptor");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<bool>("ide");
    QTest::addColumn<QString>("error");
    QTest::addRow("PhysicalDrive0: SMART replaces INQUIRY")
        << "PhysicalDrive0" << true << true << false << "WD-WCC6Y0123456" << true << "";
    QTest::addRow("PhysicalDrive0 without SMART keeps INQUIRY")
        << "PhysicalDrive0" << true << false << false << "INQ-SERIAL-7" << false << "";
    // SMART would answer on this device too, but it is not asked: that step is reserved for
    // physical drive names.
    QTest::addRow("other name: INQUIRY only") << "Tape0" << true << true << false << "INQ-SERIAL-7" << false << "";
    QTest::addRow("other name, no INQUIRY: storage query")
        << "Tape0" << false << true << true << "DESC-SERIAL" << false << "";
    QTest::addRow("other name, nothing") << "Tape0" << false << false << false << "" << false
                                         << "GetDevInfoZeroRights filed!";
    // The lower-case spelling must still count as a physical drive. The same descriptor gives
    // isIDE false under the name Tape0 and true here.
    QTest::addRow("PhysicalDrive0 without INQUIRY or SMART: storage query")
        << "physicaldrive0" << false << false << true << "DESC-SERIAL" << true << "";
}

void TestHddInfo::byName() {
    QFETCH(QString, name);
    QFETCH(bool, inquiry);
    QFETCH(bool, smart);
    QFETCH(bool, descriptor);
    QFETCH(QString, serial);
    QFETCH(bool, ide);
    QFETCH(QString, error);
    DiskDevicesFake devices;
    Device d = smartDisk(modernDisk());
    // Only the version query is switched off while the identify reply stays scripted, so the SMART
    // step has to stop at the missing version.
    d.smartVersion = smart;
    if (inquiry)
        d.inquiry = inquiryData(0, "ATA", "WDC WD10EZEX", "1A01", "INQ-SERIAL-7", 192);
    if (descriptor) {
        d.descriptor = StorageDescriptor{0, "Disk", "1", "DESC-SERIAL"};
        d.geometry = DriveGeometry{1, 12, 255, 63, 512, 8225280};
    }
    devices.devices.insert(name, d);
    THDDInfo probe(devices);
    probe.setMethod(gimByName);
    QCOMPARE(errorOf([&] { probe.setDeviceName(name); }), error);
    QCOMPARE(probe.Serial(), serial);
    if (!error.isEmpty())
        return;
    QCOMPARE(probe.isIDE(), ide);
    // Selects the rows in which the INQUIRY result stands: SMART is silent, or the name is not
    // that of a physical drive.
    if (inquiry && !(smart && name.startsWith("Phys"))) {
        // The vendor is padded to its 8 characters and one more blank separates it from the
        // product, hence 3 letters and 6 blanks.
        QCOMPARE(probe.Model(), QString("ATA") + QString(6, ' ') + "WDC WD10EZEX");
        QCOMPARE(probe.Revision(), QString("1A01"));
        QCOMPARE(int(probe.HDDType()), int(dtFixed));
    }
    // INQUIRY is tried first in each answered row, even where it fails and another source supplies
    // the result.
    QVERIFY(devices.log.contains("inquiry 192"));
    if (!name.startsWith("Phys", Qt::CaseInsensitive))
        QVERIFY(devices.ataCommands.isEmpty());
    QCOMPARE(devices.openHandles(), 0);
}

void TestHddInfo::zeroRights_data() {
    QTest::addColumn<StorageDescriptor>("descriptor");
    QTest::addColumn<bool>("geometry");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<int>("type");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("error");
    const StorageDescriptor disk{0, "Samsung SSD 860", "RVT0", "S3Z9NB0K123456X"};
    QTest::addRow("descriptor and geometry")
        << disk << true << "S3Z9NB0K123456X" << int(dtFixed) << qint64(976773168) * 512 << "";
    // The digits decode to six blanks and "Z1E2"; swapping each pair gives "1Z2E" behind the
    // blanks, which are then trimmed.
    QTest::addRow("hexadecimal serial decoded in swapped pairs")
        << StorageDescriptor{0, "ST1000DM003", "CC45", "2020202020205a314532"} << true << "1Z2E" << int(dtFixed)
        << qint64(976773168) * 512 << "";
    // Without a geometry the type comes from the descriptor's device type 5, the size stays 0, and
    // the device does not count as IDE.
    QTest::addRow("no geometry, model known: SCSI-style result")
        << StorageDescriptor{5, "DVD+-RW GH24NSD1", "LG00", "K1234"} << false << "K1234" << int(dtCDROM) << qint64(0)
        << "";
    // A serial alone is not enough: with neither geometry nor model the probe fails, and the
    // serial it had read is not published.
    QTest::addRow("no geometry, no model")
        << StorageDescriptor{0, "", "", "K1234"} << false << "" << 0 << qint64(0) << "GetDevInfoZeroRights filed!";
}

void TestHddInfo::zeroRights() {
    QFETCH(StorageDescriptor, descriptor);
    QFETCH(bool, geometry);
    QFETCH(QString, serial);
    QFETCH(int, type);
    QFETCH(qint64, size);
    QFETCH(QString, error);
    DiskDevicesFake devices;
    Device d;
    d.readWrite = false;
    d.descriptor = descriptor;
    // The size must come from the length in the last field. The product 60801 * 255 * 63 is
    // 976768065 sectors, 5103 fewer than the 976773168 expected.
    if (geometry)
        d.geometry = DriveGeometry{60801, 12, 255, 63, 512, qint64(976773168) * 512};
    devices.devices.insert("PhysicalDrive0", d);
    THDDInfo probe(devices);
    probe.setMethod(gimZeroRights);
    QCOMPARE(errorOf([&] { probe.setDrive(dPrimaryMaster); }), error);
    QCOMPARE(probe.Serial(), serial);
    if (error.isEmpty()) {
        QCOMPARE(int(probe.HDDType()), type);
        QCOMPARE(probe.Size(), size);
        QCOMPARE(probe.isIDE(), geometry);
    }
    if (geometry) {
        QCOMPARE(probe.HeadTotal(), quint16(255));
        QCOMPARE(probe.SPT(), quint16(63));
        QCOMPARE(probe.BPT(), quint16(512 * 63));
    }
}

// A device that reports a geometry without a sector size (an empty card reader) has no sector count.
void TestHddInfo::geometryWithoutSectorSize() {
    DiskDevicesFake devices;
    Device d;
    d.readWrite = false;
    d.descriptor = StorageDescriptor{0, "Card Reader", "1.00", "000000000819"};
    // Length and sector size are both 0, so deriving the sector count by division would divide by
    // zero; the expected count is 0.
    d.geometry = DriveGeometry{0, 11, 0, 0, 0, 0};
    devices.devices.insert("PhysicalDrive1", d);
    THDDInfo probe(devices);
    probe.setMethod(gimZeroRights);
    probe.setDrive(dPrimarySlave);
    QCOMPARE(probe.LBASectors(), 0u);
    QCOMPARE(probe.Size(), qint64(0));
    // The descriptor's device type is 0, as for the fixed disks above, so the geometry's media
    // type decides: 11 gives removable, 12 gives fixed.
    QCOMPARE(int(probe.HDDType()), int(dtRemovable));
    QCOMPARE(probe.Model(), QString("Card Reader"));
}

void TestHddInfo::wmi_data() {
    QTest::addColumn<QString>("driveSerial");
    QTest::addColumn<QString>("mediaSerial");
    QTest::addColumn<int>("mediaType");
    QTest::addColumn<QString>("serial");
    QTest::addRow("drive object's serial") << "WD-WCC6Y0123456"
                                           << "" << 8 << "WD-WCC6Y0123456";
    // The digits decode to "WDW-CC", and swapping each pair gives "DW-WCC".
    QTest::addRow("hexadecimal drive serial") << "5744572d4343"
                                              << "" << 8 << "DW-WCC";
    QTest::addRow("serial from the physical media") << ""
                                                    << "MEDIA123" << 8 << "MEDIA123";
    // The type tag decides, not the content. Text properties carry 8 here and 19 marks unsigned
    // numbers, so this value is ignored and the serial stays empty.
    QTest::addRow("physical media serial not a string") << ""
                                                        << "MEDIA123" << 19 << "";
}

void TestHddInfo::wmi() {
    QFETCH(QString, driveSerial);
    QFETCH(QString, mediaSerial);
    QFETCH(int, mediaType);
    QFETCH(QString, serial);
    // The fake finds objects by the exact query text, so letter case and the double blank in the
    // second query must match the probe's. The backslashes are escaped twice, once for C++ and
    // once for WQL, and stand for \\.\PHYSICALDRIVE2.
    const QString driveQuery = "SELECT * FROM Win32_DIskDrive WHERE DeviceID = '\\\\\\\\.\\\\PHYSICALDRIVE2'";
    const QString mediaQuery =
        "SELECT SerialNumber FROM Win32_PhysicalMedia  WHERE Tag = '\\\\\\\\.\\\\PHYSICALDRIVE2'";
    DiskDevicesFake devices;
    // WMI hands over 64-bit values as strings, so cylinders and sectors are scripted as text with
    // tag 21. A null SerialNumber is what sends the probe to the physical media query.
    devices.wmiObjects.insert(driveQuery,
                              {WmiObject{{"Model", "WDC WD10EZEX-08WN4A0", 8},
                                         {"SerialNumber", driveSerial.isEmpty() ? QVariant() : driveSerial, 8},
                                         {"FirmwareRevision", "01.01A01XYZ", 8},
                                         {"TotalCylinders", QString("121601"), 21},
                                         {"TotalHeads", 255u, 19},
                                         {"SectorsPerTrack", 63u, 19},
                                         {"BytesPerSector", 512u, 19},
                                         {"TotalSectors", QString("1953520065"), 21},
                                         {"Capabilities", QVariantList{3, 4}, 18}}});
    devices.wmiObjects.insert(mediaQuery, {WmiObject{{"SerialNumber", mediaSerial, mediaType}}});
    THDDInfo probe(devices);
    probe.setMethod(gimWMI);
    probe.setDrive(dSecondaryMaster);
    QCOMPARE(devices.queries.first(), driveQuery);
    // The media object is scripted in each row, so the count proves that the second query is sent
    // only when the drive object has no serial.
    QCOMPARE(devices.queries.size(), driveSerial.isEmpty() ? 2 : 1);
    QCOMPARE(probe.Serial(), serial);
    QCOMPARE(probe.Model(), QString("WDC WD10EZEX-08WN4A0"));
    // The revision is cut to 8 characters, the length of the identify field, so "XYZ" is lost.
    QCOMPARE(probe.Revision(), QString("01.01A01"));
    // The cylinder count is kept in 16 bits: 121601 becomes 56065. Code that needs the capacity
    // must use the sector count instead.
    QCOMPARE(probe.CylsTotal(), quint16(121601 & 0xFFFF));
    QCOMPARE(probe.BPT(), quint16(63 * 512));
    QCOMPARE(probe.LBASectors(), 1953520065u);
    QCOMPARE(int(probe.HDDType()), int(dtFixed));

    DiskDevicesFake none;
    THDDInfo missing(none);
    missing.setMethod(gimWMI);
    QCOMPARE(errorOf([&] { missing.setDrive(dPrimaryMaster); }), QString("GetDevInfoWMI filed!"));
    // An unavailable WMI service and a query without a matching object give callers the same
    // error.
    none.wmiAvailable = false;
    QCOMPARE(errorOf([&] { missing.GetInfo(); }), QString("GetDevInfoWMI filed!"));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestHddInfo)
#include "tst_hddinfo.moc"
