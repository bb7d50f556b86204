// The computer identifier: the normalisation, the storage serial's decoding, the order of the
// sources with fake machine facts, and the Linux facts over a small fake /sys (the network adapter's
// stable address among them) and on this machine.
#include "FakeMachineFacts.h"
#include "KompId.h"
#include "KompIdSources.h"
#include "LinuxMachineFacts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An empty identifier fails too, since the pattern wants at least one letter. Nine is the full
// length: one source letter and up to eight from NormIdPart.
bool isIdentifier(const QString& id) {
    static const QRegularExpression re(QStringLiteral("^[A-Z]{1,9}$"));
    return re.match(id).hasMatch();
}

// ATA identify data whose serial field holds `serial` as a drive sends it.
QByteArray identifyWithSerial(const QByteArray& serial) {
    // The serial field is bytes 20 to 39, and ATA strings hold the two characters of each 16-bit
    // word in reverse. "KLMNOPQRST" is padded with blanks to 20 and stored as "LKNMPORQTS" plus
    // blanks. leftJustified() does not shorten, so a serial over 20 characters would lose its tail
    // in the loop.
    QByteArray data(512, '\0');
    const QByteArray padded = serial.leftJustified(20, ' ');
    for (int i = 0; i < 20; i += 2) {
        data[20 + i] = padded[i + 1];
        data[20 + i + 1] = padded[i];
    }
    return data;
}

// Runs the real GetCpuText on a machine that has nothing but CPUID leaf 1, so that the expected
// values in sources_data() follow the same text as the code under test.
QString cpuTextFor(quint32 signature) {
    FakeMachineFacts f;
    f.leaves[1] = CpuidRegs{signature, 0, 0, 0};
    return GetCpuText(f);
}

// Creates missing parent directories and replaces an existing file. The QFile closes at the end of
// the function, so the bytes are on disk before the facts are read. QVERIFY returns from this
// helper only: the test is marked as failed, but the caller goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Each slot with a _data partner runs once per row of it. The tests go from the pure text
// functions, through GetKompId on FakeMachineFacts, to LinuxMachineFacts on a temporary tree and
// finally on the real machine.
class TestKompId : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void normIdPart_data();
    void normIdPart();
    void digitsDependOnPosition();
    void storageSerial_data();
    void storageSerial();
    void sources_data();
    void sources();
    void storageSerialEndsTheSearch();
    void probeStepSeesTheCandidate_data();
    void probeStepSeesTheCandidate();
    void linuxFactsFromFakeTree();
    void stableAdapterAddress_data();
    void stableAdapterAddress();
    void realIdentifierIsStable();
};

void TestKompId::normIdPart_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addRow("empty") << QString() << QString();
    QTest::addRow("only blanks and controls") << QStringLiteral(" \t\x01\n ") << QString();
    // Blanks, the dash and the newline go, letters are raised, and the digit 4 is turned into a
    // letter, here I, instead of being dropped.
    QTest::addRow("lower case and punctuation") << QStringLiteral("  wd-wcc 4e\n") << QStringLiteral("WDWCCIE");
    QTest::addRow("keeps the last eight") << QStringLiteral("ABCDEFGHIJKL") << QStringLiteral("EFGHIJKL");
    // The ß has to vanish. QString::toUpper() would make SS of it, so raising the case before
    // filtering would give ABSS.
    QTest::addRow("non-Latin letters go") << QStringLiteral("ЖЁabß") << QStringLiteral("AB");
}

void TestKompId::normIdPart() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(NormIdPart(text), expected);
}

// The last letter of NormIdPart for the first n ones is the letter made from the nth digit.
// Cutting to the last eight does not disturb this, because the cut takes letters from the front.
void TestKompId::digitsDependOnPosition() {
    // The same digit at each of the first nine places gives nine letters that are not all the
    // same; from the tenth place on it gives one letter.
    const QString ones = QStringLiteral("1").repeated(12);
    QString letters;
    for (int n = 1; n <= 12; ++n)
        letters += NormIdPart(ones.left(n)).right(1);
    QVERIFY(isIdentifier(letters.left(9)));
    QVERIFY(letters.left(9).count(letters[0]) < 9);
    // Indexes 9, 10 and 11 are the tenth, eleventh and twelfth places.
    QCOMPARE(letters[10], letters[9]);
    QCOMPARE(letters[11], letters[9]);
    QCOMPARE(NormIdPart(ones).size(), 8);
    // Whatever the digit, fifteen of them must give capital letters only; a digit left unconverted
    // would fail the pattern.
    for (int d = 0; d <= 9; ++d)
        QVERIFY(isIdentifier(NormIdPart(QString::number(d).repeated(15))));
}

// A value made of hexadecimal digits alone is decoded, and anything else is taken as text; both
// then have the characters of each pair swapped. The number of digits decides the outcome for
// hexadecimal: a multiple of four decodes, an odd number gives an empty value, and an even number
// that is not a multiple of four raises KompIdError.
void TestKompId::storageSerial_data() {
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("throws");
    QTest::addRow("empty counts as hexadecimal") << QByteArray() << QString() << false;
    // The blanks come off before the swap: "WD-WCC4E12" is cut into WD, -W, CC, 4E, 12 and becomes
    // DW, W-, CC, E4, 21. Swapping first would pair the characters differently.
    QTest::addRow("text pairs swapped") << QByteArray(" WD-WCC4E12 ") << QStringLiteral("DWW-CCE421") << false;
    QTest::addRow("odd text loses its last character")
        << QByteArray("ABCDEFGHX") << QStringLiteral("BADCFEHG") << false;
    QTest::addRow("hex in groups of four, bytes swapped") << QByteArray("41424344") << QStringLiteral("BADC") << false;
    // 2020 decodes to two blanks and 415a to "AZ", swapped to "ZA". Here trimming has to come
    // after decoding, as the blanks are not visible in the digits.
    QTest::addRow("hex decoded then trimmed") << QByteArray("2020415a") << QStringLiteral("ZA") << false;
    QTest::addRow("odd hex gives nothing") << QByteArray("4142434") << QString() << false;
    QTest::addRow("hex of half a group fails") << QByteArray("414243") << QString() << true;
    // The explicit length 9 is needed to carry the zero byte and what follows it; without it
    // QByteArray would end at the zero and the row would not test the cut.
    QTest::addRow("zero ends the text") << QByteArray("WXYZ\0EFGH", 9) << QStringLiteral("XWZY") << false;
}

void TestKompId::storageSerial() {
    QFETCH(QByteArray, raw);
    QFETCH(QString, expected);
    QFETCH(bool, throws);
    // The call is made inside the macro and the test returns, because a second call below would
    // raise outside of any handler.
    if (throws) {
        QVERIFY_THROWS_EXCEPTION(KompIdError, StorageSerialValue(raw));
        return;
    }
    QCOMPARE(StorageSerialValue(raw), expected);
}

// The first letter tells which source won: B storage serial, K serial from the identify data, O
// processor with adapter, P processor alone, M adapter alone, S BIOS date. Rows with a literal
// expected value pin the exact letters; the others build it from NormIdPart and so check the
// choice and the composition only.
void TestKompId::sources_data() {
    QTest::addColumn<QByteArray>("storage");
    QTest::addColumn<QByteArray>("smartSerial");
    QTest::addColumn<quint32>("signature"); // 0: no CPUID
    QTest::addColumn<QByteArray>("adapter");
    QTest::addColumn<QString>("bios");
    QTest::addColumn<QString>("expected");
    const QByteArray mac = QByteArray::fromHex("00163EABCDEF");
    // The address in hexadecimal, reversed character by character.
    const QString macValue = NormIdPart(QStringLiteral("FEDCBAE36100"));
    const QString cpuValue = NormIdPart(cpuTextFor(0x000906EA));
    // Swapping pairs turns ZYXWVUTS into YZWXUVST, and B in front makes nine. The processor and
    // adapter are present as well and must not matter.
    QTest::addRow("storage serial of eight")
        << QByteArray("ZYXWVUTS") << QByteArray() << 0x906EAu << mac << QString() << QStringLiteral("BYZWXUVST");
    // The odd seventh character has no partner and is dropped, so storage gives only B and six
    // letters. The search moves on, and the last eight letters of the identify serial, MNOPQRST,
    // follow K.
    QTest::addRow("seven-character serial goes on to K") << QByteArray("ABCDEFG") << QByteArray("KLMNOPQRST") << 0u
                                                         << QByteArray() << QString() << QStringLiteral("KMNOPQRST");
    QTest::addRow("hex serial multiple of four") << QByteArray("4241444346454847") << QByteArray() << 0u << QByteArray()
                                                 << QString() << QStringLiteral("BABCDEFGH");
    // Four letters from each part and the O make nine.
    QTest::addRow("O from processor and adapter") << QByteArray() << QByteArray() << 0x906EAu << mac << QString()
                                                  << QLatin1Char('O') + cpuValue.left(4) + macValue.left(4);
    QTest::addRow("P alone") << QByteArray() << QByteArray() << 0x906EAu << QByteArray() << QString()
                             << QLatin1Char('P') + cpuValue;
    QTest::addRow("M alone") << QByteArray() << QByteArray() << 0u << mac << QString() << QLatin1Char('M') + macValue;
    // For signature 0x123 the text is 321123, its digits backwards and then forwards. That is too
    // short alone, so kCpuPrefix goes in front before normalising.
    QTest::addRow("short processor text takes the prefix")
        << QByteArray() << QByteArray() << 0x123u << QByteArray() << QString()
        << QLatin1Char('P') + NormIdPart(kCpuPrefix + QStringLiteral("321123"));
    // The date is read as the number 6232017, the month's leading zero falling away, and its base
    // 26 form is written twice before normalising.
    QTest::addRow("S from the BIOS date")
        << QByteArray() << QByteArray() << 0u << QByteArray() << QStringLiteral("06/23/2017")
        << QLatin1Char('S') + NormIdPart(ToBase26(6232017) + ToBase26(6232017));
    // The signature is 1 and the adapter address has five bytes instead of six, yet the result
    // still comes from S: neither O, P nor M takes these values.
    QTest::addRow("S with signature") << QByteArray() << QByteArray() << 0x1u << QByteArray::fromHex("0000000000")
                                      << QStringLiteral("06/23/2017") << QStringLiteral("SYZBBHDXY");
    // No date can be read from "n/a", so a fixed number takes its place; its letters NSNZ appear
    // twice after the S.
    QTest::addRow("S fallback number") << QByteArray() << QByteArray() << 0u << QByteArray() << QStringLiteral("n/a")
                                       << QStringLiteral("SNSNZNSNZ");
}

void TestKompId::sources() {
    QFETCH(QByteArray, storage);
    QFETCH(QByteArray, smartSerial);
    QFETCH(quint32, signature);
    QFETCH(QByteArray, adapter);
    QFETCH(QString, bios);
    QFETCH(QString, expected);
    FakeMachineFacts f;
    f.storage = storage;
    if (!smartSerial.isEmpty())
        f.identify = identifyWithSerial(smartSerial);
    // Without leaf 1 the fake has no processor signature, which is how a row says that there is no
    // CPUID.
    if (signature != 0)
        f.leaves[1] = CpuidRegs{signature, 0, 0, 0};
    f.adapter = adapter;
    f.bios = bios;
    const QString id = GetKompId(f);
    QCOMPARE(id, expected);
    QVERIFY(isIdentifier(id));
}

// Fourteen characters remain after trimming, enough for B and eight letters. The counters prove
// that a full storage serial ends the search: neither the probe step nor the identify data is
// touched.
void TestKompId::storageSerialEndsTheSearch() {
    FakeMachineFacts f;
    f.storage = "S3Z9NB0K123456 ";
    f.identify = identifyWithSerial("OTHERSERIAL");
    int probes = 0;
    const QString id = GetKompId(f, [&](const QString& c) {
        ++probes;
        return c;
    });
    QCOMPARE(id.size(), 9);
    QVERIFY(id.startsWith(QLatin1Char('B')));
    QVERIFY(isIdentifier(id));
    QCOMPARE(probes, 0);
    QCOMPARE(f.identifyCalls, 0);
}

// The probe step runs when storage gives fewer than nine characters, and it receives what storage
// left. "BACDFEG" loses its G and swaps to ABDCEF, seen as BABDCEF. An empty value still leaves
// the letter B, whereas a step that raised leaves an empty candidate.
void TestKompId::probeStepSeesTheCandidate_data() {
    QTest::addColumn<QByteArray>("storage");
    QTest::addColumn<bool>("storageThrows");
    QTest::addColumn<QString>("seen");
    QTest::addRow("seven characters") << QByteArray("BACDFEG") << false << QStringLiteral("BABDCEF");
    QTest::addRow("odd hex: empty value") << QByteArray("12345") << false << QStringLiteral("B");
    QTest::addRow("half a group: step failed") << QByteArray("123456") << false << QString();
    QTest::addRow("query raised") << QByteArray("ABCDEFGHIJ") << true << QString();
}

void TestKompId::probeStepSeesTheCandidate() {
    QFETCH(QByteArray, storage);
    QFETCH(bool, storageThrows);
    QFETCH(QString, seen);
    FakeMachineFacts f;
    f.storage = storage;
    f.storageThrows = storageThrows;
    // With identify data raising, no K value can take the place of the storage candidate in this
    // test.
    f.identifyThrows = true;
    // A start value that no row expects, so that a probe that was never called cannot pass as one
    // that got an empty candidate.
    QString given = QStringLiteral("not called");
    const QString id = GetKompId(f, [&](const QString& c) {
        given = c;
        return QStringLiteral("DPROBEONE");
    });
    QCOMPARE(given, seen);
    QCOMPARE(id, QStringLiteral("DPROBEONE"));

    // A probe that raises leaves the candidate; the search goes on to the later sources.
    f.adapter = QByteArray::fromHex("00163EABCDEF");
    const QString after = GetKompId(f, [](const QString&) -> QString { throw std::runtime_error("probe"); });
    QVERIFY(after.startsWith(QLatin1Char('M')));
}

void TestKompId::linuxFactsFromFakeTree() {
    QTemporaryDir root;
    const QString r = root.path() + QLatin1Char('/');
    // loop0 has no device behind it; sda is removable (a card reader); sdb is the first real disk.
    QDir().mkpath(r + QStringLiteral("sys/block/loop0"));
    writeFile(r + QStringLiteral("sys/block/sda/device/model"), "reader");
    writeFile(r + QStringLiteral("sys/block/sda/removable"), "1\n");
    writeFile(r + QStringLiteral("sys/block/sdb/device/serial"), "SYSFS-SERIAL\n");
    writeFile(r + QStringLiteral("sys/block/sdb/removable"), "0\n");
    writeFile(r + QStringLiteral("sys/block/sdb/dev"), "8:16\n");
    // Unit serial number page: a four-byte header whose last byte is the length, 5, then the
    // serial. The size 9 is given because the data starts with a zero byte. A serial beginning
    // with a hexadecimal digit would be swallowed by the \x05 escape.
    writeFile(r + QStringLiteral("sys/block/vdz/device/vpd_pg80"), QByteArray("\x00\x80\x00\x05VPD01", 9));
    LinuxMachineFacts facts(root.path());
    // vdz has no "removable" file at all and still counts as a fixed disk.
    QCOMPARE(facts.disks().wholeDisks(), (QStringList{QStringLiteral("sdb"), QStringLiteral("vdz")}));
    QCOMPARE(facts.diskName(), QStringLiteral("sdb"));
    QCOMPARE(facts.storageSerial(), QByteArray("SYSFS-SERIAL"));
    // The file name comes from the 8:16 in sdb's "dev" file. The same facts object must see the
    // new file, so the serial is read again on each call, and udev's value goes before the one in
    // sysfs.
    writeFile(r + QStringLiteral("run/udev/data/b8:16"), "S:disk/by-id/x\nE:ID_SERIAL_SHORT=UDEV123\nE:ID_TYPE=disk\n");
    QCOMPARE(facts.storageSerial(), QByteArray("UDEV123"));
    // With sdb gone vdz is the first disk, and its serial comes from the page 80 data.
    QDir(r + QStringLiteral("sys/block/sdb")).removeRecursively();
    QCOMPARE(facts.storageSerial(), QByteArray("VPD01"));
    QVERIFY(facts.ataIdentify().isEmpty()); // no device node in the tree

    // A bridge (virtual) with the lowest index is skipped; of the two physical adapters the lower
    // index wins whatever the names.
    auto adapter = [&](const QString& where, const QString& name, const char* index, const char* mac) {
        // The files live under sys/devices and sys/class/net holds a link to them, as in the real
        // sysfs; the "virtual" in br0's path is there to be found through that link. The class
        // directory must exist before the first call, since QFile::link() does not create parents.
        const QString dir = r + where + name;
        writeFile(dir + QStringLiteral("/ifindex"), index);
        writeFile(dir + QStringLiteral("/type"), "1\n");
        writeFile(dir + QStringLiteral("/address"), mac);
        QFile::link(dir, r + QStringLiteral("sys/class/net/") + name);
    };
    QDir().mkpath(r + QStringLiteral("sys/class/net"));
    adapter(QStringLiteral("sys/devices/virtual/net/"), QStringLiteral("br0"), "2\n", "aa:bb:cc:dd:ee:ff\n");
    // By name enp5s0 would come before eth9, so eth9 can win only by its index, 3 against 7.
    adapter(QStringLiteral("sys/devices/pci0/net/"), QStringLiteral("eth9"), "3\n", "00:16:3e:ab:cd:ef\n");
    adapter(QStringLiteral("sys/devices/pci1/net/"), QStringLiteral("enp5s0"), "7\n", "00:16:3e:00:00:01\n");
    QCOMPARE(facts.adapters().firstAdapter(), QStringLiteral("eth9"));
    QCOMPARE(facts.adapterAddress(), QByteArray::fromHex("00163EABCDEF"));

    writeFile(r + QStringLiteral("sys/class/dmi/id/bios_date"), "06/23/2017\n");
    QCOMPARE(facts.biosDate(), QStringLiteral("06/23/2017"));
}

// wlan0 has the lower index, so eth1 is expected only where wlan0's address is unusable. A known
// permanent address makes wlan0 usable again and is returned in place of the current one.
void TestKompId::stableAdapterAddress_data() {
    QTest::addColumn<QByteArray>("wlanAssigned"); // addr_assign_type of wlan0
    QTest::addColumn<QByteArray>("wlanPermanent");
    QTest::addColumn<QString>("adapter");
    QTest::addColumn<QByteArray>("address");
    const QByteArray burnedIn = QByteArray::fromHex("00216A112233");
    const QByteArray wlanCurrent = QByteArray::fromHex("00216A445566");
    const QByteArray ethCurrent = QByteArray::fromHex("00163E000005");
    QTest::addRow("the hardware's own address") << QByteArray("0") << QByteArray() << "wlan0" << wlanCurrent;
    QTest::addRow("randomised by user space: skipped") << QByteArray("3") << QByteArray() << "eth1" << ethCurrent;
    QTest::addRow("random from the kernel: skipped") << QByteArray("1") << QByteArray() << "eth1" << ethCurrent;
    QTest::addRow("randomised, but the permanent one is known") << QByteArray("3") << burnedIn << "wlan0" << burnedIn;
    QTest::addRow("the permanent address before the current one") << QByteArray("0") << burnedIn << "wlan0" << burnedIn;
    // Six zero bytes are not an empty array, so a check for emptiness alone would take them as an
    // address.
    QTest::addRow("an all-zero permanent address is none")
        << QByteArray("3") << QByteArray(6, '\0') << "eth1" << ethCurrent;
}

void TestKompId::stableAdapterAddress() {
    QFETCH(QByteArray, wlanAssigned);
    QFETCH(QByteArray, wlanPermanent);
    QFETCH(QString, adapter);
    QFETCH(QByteArray, address);
    QTemporaryDir root;
    const QString net = root.path() + QStringLiteral("/sys/class/net/");
    auto put = [&](const char* name, const char* index, const QByteArray& assigned, const char* current) {
        writeFile(net + name + QStringLiteral("/ifindex"), index);
        writeFile(net + name + QStringLiteral("/type"), "1\n");
        writeFile(net + name + QStringLiteral("/addr_assign_type"), assigned + '\n');
        writeFile(net + name + QStringLiteral("/address"), current);
    };
    put("wlan0", "2\n", wlanAssigned, "00:21:6a:44:55:66\n");
    put("eth1", "5\n", "0", "00:16:3e:00:00:05\n");
    QStringList asked;
    // Stands in for asking the system for the permanent address; an empty array means that none is
    // known. The names are recorded to show that wlan0 was really asked.
    LinuxMachineFacts facts(root.path(), [&](const QString& interface) {
        asked.append(interface);
        return interface == QLatin1String("wlan0") ? wlanPermanent : QByteArray();
    });
    QCOMPARE(facts.adapters().firstAdapter(), adapter);
    QCOMPARE(facts.adapterAddress(), address);
    QVERIFY(asked.contains(QStringLiteral("wlan0")));
}

// Two separate objects, so the second identifier cannot come from anything the first one kept.
void TestKompId::realIdentifierIsStable() {
    LinuxMachineFacts a, b;
    const QString first = GetKompId(a);
    const QString second = GetKompId(b);
    qInfo() << "identifier of this machine:" << first;
    QVERIFY(isIdentifier(first));
    QCOMPARE(second, first);
}

QTEST_GUILESS_MAIN(TestKompId)
#include "tst_kompid.moc"
