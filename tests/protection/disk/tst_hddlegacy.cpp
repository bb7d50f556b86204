// The disk probe's legacy paths on scripted devices: the ATA register probe with its bounded waits,
// the ASPI scan and INQUIRY, device numbers with and without canonical addressing, and the SCSI
// enumeration properties on both system families.
#include "DiskDevicesFake.h"
#include "IdentifyData.h"
#include "THDDInfo.h"

#include <QTest>

namespace {

template <class F> QString errorOf(F probe) {
    try {
        probe();
    } catch (const DiskProbeError& e) {
        return e.text();
    }
    return {};
}

// Splits the 512-byte identify buffer into the 256 little-endian words that the fake's data port
// hands out one by one. The length is not checked, so a shorter buffer would be read past its end.
QList<quint16> wordsOf(const QByteArray& identify) {
    QList<quint16> words;
    for (int w = 0; w < 256; ++w)
        words.append(qFromLittleEndian<quint16>(identify.constData() + w * 2));
    return words;
}

// Two adapters: adapter 0 has a disk at target 0 (luns 0 and 1) and a CD at target 2; adapter 1 a
// tape at target 1.
void scriptTwoAdapters(DiskDevicesFake& d) {
    // The whole script has to be in place before a THDDInfo is constructed, because the
    // constructor already runs the ASPI scan.
    d.aspi = true;
    // The high byte is the support status, where 1 means completed, and the low byte is the number
    // of adapters, here 2.
    d.supportInfo = 0x0102;
    d.adapterReplies.insert(0, AspiReply{1, 1, QByteArray(16, '\0')});
    // Byte 3 limits the scan of this adapter to targets 0 to 3. The length is given because the
    // literal starts with NULs.
    d.adapterReplies.insert(1, AspiReply{0, 1, QByteArray("\0\0\0\x03", 4)});
    d.deviceTypeReplies.insert(d.address(0, 0, 0), AspiReply{1, 1, QByteArray(1, 0)});
    d.deviceTypeReplies.insert(d.address(0, 0, 1), AspiReply{1, 1, QByteArray(1, 0)});
    d.deviceTypeReplies.insert(d.address(0, 2, 0), AspiReply{1, 1, QByteArray(1, 5)});
    d.deviceTypeReplies.insert(d.address(0, 2, 1), AspiReply{1, 1, QByteArray(1, 31)}); // above 10: ends target
    // A valid disk behind the unit that ended the target. It must not turn up in the found list,
    // which shows that the scan really stopped.
    d.deviceTypeReplies.insert(d.address(0, 2, 2), AspiReply{1, 1, QByteArray(1, 0)});
    d.deviceTypeReplies.insert(d.address(1, 1, 0), AspiReply{1, 4, {}}); // aborted: next unit
    d.deviceTypeReplies.insert(d.address(1, 1, 1), AspiReply{1, 1, QByteArray(1, 1)});
    // Unit 1:1:0 is not found by the scan, but canonical addressing reaches it directly, so it
    // needs a reply too. The serial encodes the address as ha * 100 + target * 10 + lun, so 1:1:1
    // reports SER111 and 0:0:1 reports SER1.
    for (auto [ha, t, l] : {std::tuple{0, 0, 0}, {0, 0, 1}, {0, 2, 0}, {1, 1, 1}, {1, 1, 0}})
        d.inquiryReplies.insert(
            d.address(ha, t, l),
            AspiReply{1, 1,
                      inquiryData(0, "VEND", QByteArray("UNIT ") + char('0' + ha) + char('0' + t) + char('0' + l), "R1",
                                  "SER" + QByteArray::number(ha * 100 + t * 10 + l))});
}

} // namespace

class TestHddLegacy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void portProbeReadsIdentify();
    void portProbeWaits_data();
    void portProbeWaits();
    void aspiScan();
    void aspiScanTargetBound_data();
    void aspiScanTargetBound();
    void aspiByDeviceNumber_data();
    void aspiByDeviceNumber();
    void aspiInquiry_data();
    void aspiInquiry();
    void autoOnOlderSystems();
    void scsiEnumerationNT();
    void scsiEnumerationAspi();
};

void TestHddLegacy::portProbeReadsIdentify() {
    IdentifyFields f;
    f.model = "QUANTUM FIREBALL";
    f.serial = "123456789";
    // The LBA count is left at its default, and the expected size is that of the geometry: 1023 *
    // 16 * 63 * 512 = 527966208 bytes.
    f.cylinders = 1023, f.heads = 16, f.sectorsPerTrack = 63;
    DiskDevicesFake devices;
    devices.nt = false;
    // The values are read in order. The first wait takes 0x00 and then 0x50, which has the ready
    // bit 0x40; the next two waits take one 0x50 each; the last one needs the data request bit
    // 0x08, which 0x58 has.
    devices.portStatus.insert(0x177, {0x00, 0x50, 0x50, 0x50, 0x58});
    devices.dataWords = wordsOf(rawIdentify(f));
    THDDInfo probe(devices);
    probe.setMethod(gim9x);
    probe.setDrive(dSecondarySlave);
    QCOMPARE(probe.Model(), QString("QUANTUM FIREBALL"));
    QCOMPARE(probe.Serial(), QString("123456789"));
    QCOMPARE(probe.Size(), qint64(1023) * 16 * 63 * 512);
    QVERIFY(probe.isIDE());
    // Drive select, IDENTIFY DEVICE and IDENTIFY PACKET DEVICE, all before the 256 data words.
    const QStringList expected{"out 176=b0", "out 177=ec", "out 177=a1"};
    QCOMPARE(devices.log.mid(0, 3), expected);
    QCOMPARE(devices.log.mid(3).filter("inw 170").size(), 256);
    // The status reads are counted apart in statusReads, so the log holds three writes and 256
    // data words and nothing else.
    QCOMPARE(devices.log.size(), 3 + 256);
}

void TestHddLegacy::portProbeWaits_data() {
    QTest::addColumn<QList<quint8>>("status");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("reads");
    QTest::addColumn<int>("writes");
    // The probe makes four waits, each bounded to 100000 reads. The first comes before the drive
    // is selected, so when it runs out no port has been written.
    QTest::addRow("ports that cannot be read run out") << QList<quint8>{} << false << "No device!" << 100000 << 0;
    QTest::addRow("never ready runs out") << QList<quint8>{0x80} << true << "No device!" << 100000 << 0;
    // The last value of the list repeats, so the busy status 0x80 never changes and the wait ends
    // by its bound.
    QTest::addRow("error bit before select") << QList<quint8>{0x80, 0x81} << true << "No device!" << 2 << 0;
    // Read 1 passes the first wait. Reads 2 and 3 have the ready bit and go on in spite of the
    // error bit; read 4, the wait for data, fails on it at once instead of running to its bound.
    QTest::addRow("error bit after commands goes on, fails at the data request")
        << QList<quint8>{0x40, 0x41} << true << "No device!" << 4 << 3;
    // The first three waits need one read each because 0x40 is the ready bit. The fourth waits for
    // 0x08, which does not come.
    QTest::addRow("no data request runs out on the last wait")
        << QList<quint8>{0x40} << true << "No device!" << 3 + 100000 << 3;
    QTest::addRow("ready with data request") << QList<quint8>{0x48} << true << "" << 4 << 3;
}

void TestHddLegacy::portProbeWaits() {
    QFETCH(QList<quint8>, status);
    QFETCH(bool, readable);
    QFETCH(QString, error);
    QFETCH(int, reads);
    QFETCH(int, writes);
    DiskDevicesFake devices;
    devices.nt = false;
    if (readable)
        devices.portStatus.insert(0x1F7, status);
    THDDInfo probe(devices);
    probe.setMethod(gim9x);
    QCOMPARE(errorOf([&] { probe.setDrive(dPrimaryMaster); }), error);
    QCOMPARE(devices.statusReads, reads);
    QCOMPARE(devices.log.filter("out ").size(), writes);
}

void TestHddLegacy::aspiScan() {
    DiskDevicesFake devices;
    scriptTwoAdapters(devices);
    THDDInfo probe(devices);
    QList<QString> found;
    // The found list is static and belongs to the class, not to the probe object; constructing a
    // probe fills it.
    for (const TScsiAddr& a : THDDInfo::AspiAddresses())
        found.append(QString("%1:%2:%3").arg(a.Ha).arg(a.Target).arg(a.Lun));
    QCOMPARE(found, (QList<QString>{"0:0:0", "0:0:1", "0:2:0", "1:1:1"}));
    QCOMPARE(devices.sleeps, QList<int>{200}); // adapter 1's inquiry returned 0 (pending)
    // No device ends a target; a type above 10 ends it too; another status goes on with the next unit.
    QVERIFY(devices.log.contains("aspi type 0:0:2"));
    QVERIFY(!devices.log.contains("aspi type 0:0:3"));
    QVERIFY(!devices.log.contains("aspi type 0:2:2"));
    QVERIFY(devices.log.contains("aspi type 1:1:1"));

    DiskDevicesFake without;
    without.aspi = true;
    without.supportInfo = 0x0402; // not SS_COMP
    THDDInfo other(without);
    // Constructing the second probe has to replace the shared list, or the four addresses of the
    // first scan would still be here.
    QVERIFY(THDDInfo::AspiAddresses().isEmpty());
    QVERIFY(without.log.isEmpty());
}

void TestHddLegacy::aspiScanTargetBound_data() {
    QTest::addColumn<int>("maxTargets");
    QTest::addColumn<int>("lastTarget");
    QTest::addRow("byte 3 zero scans 0 to 8") << 0 << 8;
    QTest::addRow("byte 3 of 15 scans 0 to 15") << 15 << 15;
    QTest::addRow("byte 3 of 2 scans 0 to 2") << 2 << 2;
}

void TestHddLegacy::aspiScanTargetBound() {
    QFETCH(int, maxTargets);
    QFETCH(int, lastTarget);
    DiskDevicesFake devices;
    devices.aspi = true;
    devices.supportInfo = 0x0101;
    QByteArray unique(16, '\0');
    // Byte 3 of the adapter's reply gives the highest target to scan; zero means that the adapter
    // reports none, and the scan then uses 8.
    unique[3] = char(maxTargets);
    devices.adapterReplies.insert(0, AspiReply{1, 1, unique});
    THDDInfo probe(devices);
    const QStringList asked = devices.log.filter("aspi type");
    QCOMPARE(asked.size(), lastTarget + 1); // every target ends at its first unit (no device)
    QCOMPARE(asked.last(), QString("aspi type 0:%1:0").arg(lastTarget));
}

void TestHddLegacy::aspiByDeviceNumber_data() {
    QTest::addColumn<bool>("canonical");
    QTest::addColumn<int>("drive");
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QString>("error");
    // Canonical addressing computes the address without the list: drive 3 gives adapter 3 / 2 = 1
    // and target 3 % 2 = 1, with lun 0.
    QTest::addRow("canonical dSecondarySlave") << true << int(dSecondarySlave) << "aspi exec 1:1:0 len 59"
                                               << "";
    // Here the drive number is an index into the found list 0:0:0, 0:0:1, 0:2:0, 1:1:1, so index 3
    // is the tape.
    QTest::addRow("found list, fourth device") << false << int(dSecondarySlave) << "aspi exec 1:1:1 len 59"
                                               << "";
    QTest::addRow("found list, second device") << false << int(dPrimarySlave) << "aspi exec 0:0:1 len 59"
                                               << "";
    // Index 4 lies behind the four entries, and the error is raised before an INQUIRY is sent.
    QTest::addRow("beyond the list") << false << int(dTertiaryMaster) << ""
                                     << "Wrong devno!";
}

void TestHddLegacy::aspiByDeviceNumber() {
    QFETCH(bool, canonical);
    QFETCH(int, drive);
    QFETCH(QString, exec);
    QFETCH(QString, error);
    DiskDevicesFake devices;
    scriptTwoAdapters(devices);
    THDDInfo probe(devices);
    probe.setMethod(gimASPI);
    probe.setCanonicalScsiAddressing(canonical);
    QCOMPARE(errorOf([&] { probe.setDrive(TDrive(drive)); }), error);
    const QStringList execs = devices.log.filter("aspi exec");
    QCOMPARE(execs.isEmpty() ? QString() : execs.last(), exec);
    // The completion event has to be closed on each path, also when the probe raises an error.
    QCOMPARE(devices.eventsCreated, devices.eventsClosed);
}

void TestHddLegacy::aspiInquiry_data() {
    QTest::addColumn<quint8>("status");     // of the send
    QTest::addColumn<quint8>("completion"); // of the wait, when pending
    QTest::addColumn<bool>("event");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("model");
    QTest::addRow("completes at once") << quint8(1) << quint8(0) << true << ""
                                       << "VEND    UNIT 111";
    QTest::addRow("pending, then complete") << quint8(0) << quint8(1) << true << ""
                                            << "VEND    UNIT 111";
    QTest::addRow("pending, then error") << quint8(0) << quint8(4) << true << "ASPI error!"
                                         << "";
    QTest::addRow("error status") << quint8(4) << quint8(0) << true << "ASPI error!"
                                  << "";
    // Without an event the probe ends quietly: no error is raised and the results stay empty, so
    // callers cannot tell this case by an exception.
    QTest::addRow("no completion event: nothing") << quint8(1) << quint8(0) << false << ""
                                                  << "";
}

void TestHddLegacy::aspiInquiry() {
    QFETCH(quint8, status);
    QFETCH(quint8, completion);
    QFETCH(bool, event);
    QFETCH(QString, error);
    QFETCH(QString, model);
    DiskDevicesFake devices;
    scriptTwoAdapters(devices);
    devices.eventCreates = event;
    const quint32 at = devices.address(1, 1, 1);
    // The data is copied before it is cleared below, since the completion has to deliver it.
    const QByteArray inquiry = devices.inquiryReplies.value(at).data;
    devices.inquiryReplies[at].status = status;
    devices.completion = AspiReply{0, completion, inquiry};
    // A pending request has no data yet. Emptying the first reply makes sure that the model can
    // come only from the completion that follows the wait.
    if (status == 0)
        devices.inquiryReplies[at].data.clear();
    THDDInfo probe(devices);
    probe.setMethod(gimASPI);
    QCOMPARE(errorOf([&] { probe.setDrive(dSecondarySlave); }), error);
    QCOMPARE(probe.Model(), model);
    // The probe waits just for a pending request; a send that completes or fails at once must not
    // touch the event.
    QCOMPARE(devices.log.contains("aspi wait"), status == 0 && event);
    if (!model.isEmpty()) {
        QCOMPARE(probe.Serial(), QString("SER111"));
        QCOMPARE(probe.Revision(), QString("R1"));
        // The scripted INQUIRY data says type 0 for this unit, so the type must come from the
        // device type request, which answered 1.
        QCOMPARE(int(probe.HDDType()), int(dtRemovable)); // a tape (type 1)
    }
    QCOMPARE(devices.eventsClosed, devices.eventsCreated);

    DiskDevicesFake noAspi;
    THDDInfo plain(noAspi);
    plain.setMethod(gimASPI);
    // Without ASPI the found list is empty, and going through it would end in the error for a
    // wrong device number. Canonical addressing gets past the list to the support check.
    plain.setCanonicalScsiAddressing(true);
    QCOMPARE(errorOf([&] { plain.setDrive(dPrimaryMaster); }), QString("ASPI not Supported!"));
}

void TestHddLegacy::autoOnOlderSystems() {
    DiskDevicesFake devices;
    devices.nt = false;
    scriptTwoAdapters(devices);
    THDDInfo probe(devices);
    QVERIFY(!probe.isNT());
    probe.setDrive(dPrimaryMaster); // no ports: the register probe fails, ASPI answers
    QCOMPARE(probe.Serial(), QString("SER0"));
    // The register probe gave up after a single full wait, and the automatic chain then went on to
    // ASPI, whose first found unit is 0:0:0 with SER0.
    QCOMPARE(devices.statusReads, 100000);
}

void TestHddLegacy::scsiEnumerationNT() {
    DiskDevicesFake devices;
    DiskDevicesFake::Device host;
    ScsiAdapterBusInfo info;
    // Bus 0 holds a claimed disk and an unclaimed type 5 device. The entry on bus 1 is a raw
    // 17-byte reply whose text starts at byte 8 and has a NUL after "TAPE".
    info.buses = {
        QList<ScsiInquiryEntry>{{0, 0, 0, true, inquiryData(0, "ATA", "ST1000DM003", "CC45")},
                                {0, 1, 0, false, inquiryData(5, "HL-DT-ST", "DVDRAM GH24NSD1", "LG00", {}, 36)}},
        QList<ScsiInquiryEntry>{{1, 3, 2, true, QByteArray("\x01\0\0\0\0\0\0\0TAPE\0junk", 17)}}};
    host.inquiryData = info;
    devices.devices.insert("Scsi2:", host);
    THDDInfo probe(devices);
    // No port has been chosen yet, so there are no buses and even number 0 is out of range.
    QCOMPARE(errorOf([&] { probe.setScsiBus(0); }), QString("Wrong bus number!"));
    QCOMPARE(errorOf([&] { probe.setScsiPort(3); }), QString("Can't create device handle!"));
    probe.setScsiPort(2);
    QCOMPARE(probe.ScsiBusCount(), quint16(2));
    // Choosing a port reads the bus count but selects no bus; -1 stands for no selection.
    QCOMPARE(probe.ScsiBus(), -1);
    QCOMPARE(errorOf([&] { probe.setScsiBus(2); }), QString("Wrong bus number!"));
    probe.setScsiBus(0);
    QCOMPARE(probe.ScsiDevCount(), quint16(2));
    QCOMPARE(errorOf([&] { probe.setScsiDevice(2); }), QString("Wrong device number!"));
    probe.setScsiDevice(1);
    QCOMPARE(probe.ScsiInfo().TargetId, quint8(1));
    QCOMPARE(probe.ScsiInfo().HDDType, dtCDROM);
    // The model here is the run of vendor, product and revision as they lie in the reply, 8 + 16 +
    // 4 characters, with no blank added between them.
    QCOMPARE(probe.ScsiInfo().Model, QString("HL-DT-STDVDRAM GH24NSD1 LG00"));
    QVERIFY(!probe.ScsiInfo().DeviceClaimed);
    probe.setScsiBus(1);
    // A new bus drops the device selection, because the old index belongs to another list.
    QCOMPARE(probe.ScsiDevice(), -1);
    probe.setScsiDevice(0);
    // The text ends at the NUL, so the bytes behind it do not reach the model.
    QCOMPARE(probe.ScsiInfo().Model, QString("TAPE"));
    // Type 1 is reported as a tape in the enumeration, whereas the ASPI probe above gives
    // dtRemovable for it.
    QCOMPARE(probe.ScsiInfo().HDDType, dtTape);
    QCOMPARE(probe.ScsiInfo().Lun, quint8(2));
    const int opens = devices.opens();
    probe.setScsiDevice(0); // the current value: nothing happens
    probe.setScsiPort(-1);
    QCOMPARE(devices.opens(), opens);
    // Selecting another bus asks the adapter again instead of using the data read before, so the
    // lost reply shows up as an error.
    devices.devices["Scsi2:"].inquiryData.reset();
    QCOMPARE(errorOf([&] { probe.setScsiBus(0); }), QString("DeviceIoControl filed!"));
    QCOMPARE(devices.openHandles(), 0);
}

void TestHddLegacy::scsiEnumerationAspi() {
    DiskDevicesFake devices;
    devices.nt = false;
    scriptTwoAdapters(devices);
    THDDInfo probe(devices);
    // The support info announces two adapters, so ports 0 and 1 are valid and 2 is the first one
    // out of range.
    QCOMPARE(errorOf([&] { probe.setScsiPort(2); }), QString("Wrong port number!"));
    probe.setScsiPort(0);
    QCOMPARE(probe.ScsiBusCount(), quint16(2)); // targets 0 and 2
    // On this system family the port is the ASPI adapter and the bus number is matched against the
    // target, so bus 0 lists luns 0 and 1 of target 0.
    probe.setScsiBus(0);
    QCOMPARE(probe.ScsiDevCount(), quint16(2));
    probe.setScsiDevice(1);
    QCOMPARE(probe.ScsiInfo().Model, QString("VEND    UNIT 001"));
    QCOMPARE(probe.ScsiInfo().Serial, QString("SER1"));
    QCOMPARE(probe.ScsiInfo().HDDType, dtFixed);
    QCOMPARE(probe.ScsiInfo().Lun, quint8(1));
    probe.setScsiBus(1); // adapter 0 has no entry at target 1
    QCOMPARE(probe.ScsiDevCount(), quint16(0));
    // An empty device list is no error in itself; it is the selection of a device from it that
    // fails.
    QCOMPARE(errorOf([&] { probe.setScsiDevice(0); }), QString("Wrong device number!"));
}

QTEST_GUILESS_MAIN(TestHddLegacy)
#include "tst_hddlegacy.moc"
