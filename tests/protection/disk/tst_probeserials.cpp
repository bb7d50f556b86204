// The identifier's disk-probe step and the per-method listing of the tool: on scripted devices for
// the order, the skipping and the stop at nine characters; on this machine's real devices for a
// result that ends quickly, is the same twice, and holds without privileges.
#include "DiskDevicesFake.h"
#include "DiskDevicesLinux.h"
#include "IdentifyData.h"
#include "ProbeSerials.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

namespace {

// Stands in for the identifier's normaliser: capital letters only, the last eight.
QString lettersOnly(const QString& text) {
    // "WD-WCC6Y0AB1234" leaves WDWCCYAB, exactly eight letters; the method's letter in front makes
    // the nine characters at which probing stops.
    QString out;
    for (QChar c : text.toUpper())
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            out += c;
    return out.right(8);
}

// gimNT and gimScsi cannot open this drive, while gimZeroRights still reads its serial from the
// descriptor. The cast to qint64 comes first because 1000 * 255 * 63 * 512 is 8,225,280,000, which
// does not fit in 32 bits.
DiskDevicesFake::Device noRightsDisk(const QByteArray& serial) {
    DiskDevicesFake::Device d;
    d.readWrite = false;
    d.descriptor = StorageDescriptor{0, "Disk", "1.0", serial};
    d.geometry = DriveGeometry{1000, 12, 255, 63, 512, qint64(1000) * 255 * 63 * 512};
    return d;
}

// Serials decoded from hexadecimal may hold any byte; shown as \xNN.
QString printable(const QString& text) {
    // A newline in a serial comes out as \x0a, so it cannot add a line to describe(), whose
    // newlines realDevicesTwice counts.
    QString out;
    for (QChar c : text)
        out += c.unicode() >= 0x20 && c.unicode() < 0x7F ? QString(c)
                                                         : QString("\\x%1").arg(c.unicode(), 2, 16, QChar('0'));
    return out;
}

QString describe(const QList<ProbeMethodResult>& results) {
    QStringList lines;
    for (const ProbeMethodResult& r : results)
        lines.append(r.method + '=' + printable(r.serial) + '|' + r.error);
    return lines.join('\n');
}

} // namespace

// QtTest runs the private slots as test cases and feeds step() from step_data(). The name
// realDevicesTwice is also passed as a command-line argument by realDevicesWithoutPrivileges, so
// both must change together.
class TestProbeSerials : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void step_data();
    void step();
    void eachMethod();
    void realDevicesTwice();
    void realDevicesWithoutPrivileges();
};

// An expected value is a letter that depends on the method that answered, then the serial through
// lettersOnly: "MEDIA-SERIAL-9" shortens to IASERIAL and follows J. IZABC has only five
// characters, so it does not stop the search and all eight methods run.
void TestProbeSerials::step_data() {
    QTest::addColumn<int>("setup");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("methods"); // how many methods probed the drive
    QTest::addRow("SMART serial of eight letters ends at C") << 0 << "BABC"
                                                             << "CWDWCCYAB" << 1;
    QTest::addRow("short serial: every method, the last that answered") << 1 << "BABC"
                                                                        << "IZABC" << 8;
    QTest::addRow("only the management service answers in full") << 2 << "BABC"
                                                                 << "JIASERIAL" << 8;
    QTest::addRow("nothing answers: candidate kept") << 3 << "BABCDEFG"
                                                     << "BABCDEFG" << 8;
}

// Setup 3 has no branch below: the fake stays without drives, and the candidate must come back
// untouched.
void TestProbeSerials::step() {
    QFETCH(int, setup);
    QFETCH(QString, candidate);
    QFETCH(QString, result);
    QFETCH(int, methods);
    DiskDevicesFake devices;
    if (setup == 0) {
        IdentifyFields f;
        f.serial = "WD-WCC6Y0AB1234";
        DiskDevicesFake::Device d;
        d.smartVersion = true;
        d.smart = SmartReply{0, rawIdentify(f)};
        devices.devices.insert("PhysicalDrive0", d);
    } else if (setup == 1) {
        devices.devices.insert("PhysicalDrive0", noRightsDisk("Z-A-B-C 123"));
    } else if (setup == 2) {
        // Once C++ has read the escapes the path is \\\\.\\PHYSICALDRIVE0, because WQL wants each
        // backslash of \\.\PHYSICALDRIVE0 doubled. The whole query text is the key of the scripted
        // answer.
        devices.wmiObjects.insert("SELECT * FROM Win32_DIskDrive WHERE DeviceID = '\\\\\\\\.\\\\PHYSICALDRIVE0'",
                                  {WmiObject{{"SerialNumber", "MEDIA-SERIAL-9", 8}}});
    }
    QCOMPARE(ProbeSerialsCandidate(devices, candidate, lettersOnly), result);
    QCOMPARE(devices.openHandles(), 0);
    // gim9x asks the ports, every other method but WMI opens something or asks ASPI.
    const int portProbes = devices.statusReads / 100000;
    // Integer division counts full rounds of 100000 status reads and drops any remainder.
    QCOMPARE(portProbes, methods > 3 ? 1 : 0);
    QCOMPARE(devices.queries.size() > 0, methods == 8);
}

void TestProbeSerials::eachMethod() {
    DiskDevicesFake devices;
    devices.devices.insert("PhysicalDrive0", noRightsDisk("S3Z9NB0K123456X"));
    const QList<ProbeMethodResult> results = ProbeEachMethod(devices);
    // The listing neither normalises nor stops early: the serial keeps its digits, and the methods
    // after gimAuto are listed although it succeeded.
    QCOMPARE(describe(results), QString("gimAuto=S3Z9NB0K123456X|\n"
                                        "gimNT=|Can't create device handle!\n"
                                        "gimScsi=|Can't create device handle!\n"
                                        "gim9x=|No device!\n"
                                        "gimByName=S3Z9NB0K123456X|\n"
                                        "gimASPI=|Wrong devno!\n"
                                        "gimZeroRights=S3Z9NB0K123456X|\n"
                                        "gimWMI=|GetDevInfoWMI filed!"));
    QCOMPARE(devices.openHandles(), 0);
}

void TestProbeSerials::realDevicesTwice() {
    QElapsedTimer timer;
    timer.start();
    DiskDevicesLinux first;
    const QString once = describe(ProbeEachMethod(first));
    // A second object, so that no state kept by the first can make the listings agree.
    DiskDevicesLinux second;
    const QString twice = describe(ProbeEachMethod(second));
    // The time is reported but not limited. The uid text is what realDevicesWithoutPrivileges
    // looks for in the child's output.
    qInfo("%s\n(two runs in %lld ms, running as uid %d)", qPrintable(once), timer.elapsed(), int(geteuid()));
    QCOMPARE(twice, once);
    QCOMPARE(once.count('\n'), 7);
    DiskDevicesLinux third;
    QCOMPARE(ProbeSerialsCandidate(third, "B", lettersOnly), ProbeSerialsCandidate(third, "B", lettersOnly));
}

// Runs realDevicesTwice again as "nobody": every probe must end in a result or its error.
void TestProbeSerials::realDevicesWithoutPrivileges() {
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    const QString self = QCoreApplication::applicationFilePath();
    if (geteuid() != 0 || setpriv.isEmpty())
        QSKIP("needs root and setpriv to drop to an unprivileged user");
    if (!(QFileInfo(self).permissions() & QFile::ExeOther))
        QSKIP("the test binary cannot be run by other users here");
    QProcess p;
    // Naming the slot makes the child run that test alone, so it does not start itself again.
    // --clear-groups drops root's supplementary groups, which could still grant access to devices.
    p.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", self, "realDevicesTwice"});
    QVERIFY(p.waitForFinished(60000));
    const QByteArray out = p.readAllStandardOutput() + p.readAllStandardError();
    qInfo("%s", out.constData());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    // Shows that the child really ran without root's rights; a pass as root would prove nothing
    // here.
    QVERIFY(out.contains("running as uid 65534"));
}

QTEST_GUILESS_MAIN(TestProbeSerials)
#include "tst_probeserials.moc"
