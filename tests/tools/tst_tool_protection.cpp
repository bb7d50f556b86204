// lorvu-mail-tool kompid and sntp, run as the real executable: the identifier of this machine on
// two runs, each source with its raw value and candidate, the one disk every disk source reads in
// a tree of /sys with and without a stick, one SNTP query against a local server, and the usage
// errors.
#include "Clock.h"
#include "SntpResponder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

Run tool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(LORVU_BIN_DIR "/lorvu-mail-tool"), args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

void put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A whole disk backed by a device, with its serial in the udev database.
void putDisk(const QString& root, const QString& name, const QByteArray& dev, const QByteArray& serial,
             bool removable) {
    put(root + "/sys/block/" + name + "/dev", dev + '\n');
    put(root + "/sys/block/" + name + "/removable", removable ? "1\n" : "0\n");
    QDir().mkpath(root + "/sys/block/" + name + "/device");
    put(root + "/run/udev/data/b" + dev, "E:ID_SERIAL_SHORT=" + serial + '\n');
}

} // namespace

class TestToolProtection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kompidIsStable() {
        const Run a = tool({QStringLiteral("kompid")});
        const Run b = tool({QStringLiteral("kompid")});
        QCOMPARE(a.code, 0);
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Z]{1,9}\n$")).match(QString::fromLatin1(a.out)).hasMatch());
        QCOMPARE(b.out, a.out);
    }

    void kompidSources() {
        const Run r = tool({QStringLiteral("kompid"), QStringLiteral("--sources")});
        QCOMPARE(r.code, 0);
        const QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // B, the disk probe's eight methods C to J, then K, O, P, M, S, and the identifier.
        QCOMPARE(lines.size(), 15);
        const QStringList tags{QStringLiteral("B"), QStringLiteral("K"), QStringLiteral("O"),
                               QStringLiteral("P"), QStringLiteral("M"), QStringLiteral("S")};
        const QRegularExpression shape(
            QStringLiteral("^([A-Z]) [a-zA-Z ]+: (disk \"[a-z0-9]*\" )?raw \"[^\"]*\" candidate \"([A-Z]{0,9})\"$"));
        QStringList sourceLines = lines.mid(9, 5);
        sourceLines.prepend(lines[0]);
        for (int i = 0; i < tags.size(); ++i) {
            const QRegularExpressionMatch m = shape.match(sourceLines[i]);
            QVERIFY2(m.hasMatch(), qPrintable(sourceLines[i]));
            QCOMPARE(m.captured(1), tags[i]);
            QCOMPARE(m.captured(2).isEmpty(), tags[i] != QLatin1String("B") && tags[i] != QLatin1String("K"));
            if (!m.captured(3).isEmpty())
                QVERIFY(m.captured(3).startsWith(tags[i]));
        }
        // Each probe method by its name, with the serial it found or the error it raised.
        const QStringList methods{QStringLiteral("gimAuto"),       QStringLiteral("gimNT"),
                                  QStringLiteral("gimScsi"),       QStringLiteral("gim9x"),
                                  QStringLiteral("gimByName"),     QStringLiteral("gimASPI"),
                                  QStringLiteral("gimZeroRights"), QStringLiteral("gimWMI")};
        const QRegularExpression probeShape(
            QStringLiteral("^([C-J]) (gim[A-Za-z0-9]+): disk \"[a-z0-9]*\" (raw \"[^\"]*\" candidate "
                           "\"([A-Z]{1,9})\"|error \"[^\"]+\")$"));
        for (int i = 0; i < methods.size(); ++i) {
            const QRegularExpressionMatch m = probeShape.match(lines[1 + i]);
            QVERIFY2(m.hasMatch(), qPrintable(lines[1 + i]));
            QCOMPARE(m.captured(1), QString(QChar(char16_t(u'C' + i))));
            QCOMPARE(m.captured(2), methods[i]);
            if (!m.captured(4).isEmpty())
                QVERIFY(m.captured(4).startsWith(m.captured(1)));
        }
        // The identifier is the last line, the same as without --sources, and one of the candidates.
        QCOMPARE(lines.last() + QLatin1Char('\n'), QString::fromLatin1(tool({QStringLiteral("kompid")}).out));
        QVERIFY(r.out.contains("candidate \"" + lines.last().toLatin1() + "\""));
    }

    // Every disk source names the disk it read; all name the internal disk, and a stick that sorts
    // before it changes not one line.
    void kompidReadsOneDiskWhateverIsPluggedIn() {
        QTemporaryDir dir;
        const QString root = dir.path();
        putDisk(root, "sdb", "8:16", "WD-WCC4E1234567", false);
        const QStringList args{"kompid", "--sources", "--root", root};
        const Run without = tool(args);
        putDisk(root, "sda", "8:0", "STICK-0001", true);
        const Run with = tool(args);
        QCOMPARE(with.code, 0);
        QCOMPARE(with.out, without.out);

        static const QRegularExpression diskSource(
            QStringLiteral("^[B-K] [a-zA-Z0-9 ]+: disk \"([^\"]*)\" (raw \"([^\"]*)\"|error)"));
        const QStringList lines = QString::fromUtf8(with.out).split('\n', Qt::SkipEmptyParts);
        QStringList disks, serials;
        for (const QString& line : lines) {
            const QRegularExpressionMatch m = diskSource.match(line);
            if (!m.hasMatch())
                continue;
            disks.append(m.captured(1));
            if (!m.captured(3).isEmpty())
                serials.append(m.captured(3));
        }
        QCOMPARE(disks, QStringList(10, "sdb")); // B, the eight probe methods, K
        QVERIFY(serials.size() >= 2);            // the storage serial and the probe's storage query
        QCOMPARE(serials, QStringList(serials.size(), "WD-WCC4E1234567"));
        QVERIFY(lines.first().startsWith("B storage serial: disk \"sdb\" raw \"WD-WCC4E1234567\""));
    }

    void sntpAgainstLocalServer() {
        Responder good{Answer::Good};
        const Run r = tool({QStringLiteral("sntp"), QStringLiteral("127.0.0.1"), QString::number(good.port())});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QByteArray::number(DateToDayNumber(QDate(2026, 3, 10))) + '\n');

        Responder kod{Answer::KissOfDeath};
        const Run k = tool({QStringLiteral("sntp"), QStringLiteral("127.0.0.1"), QString::number(kod.port())});
        QCOMPARE(k.code, 0);
        QCOMPARE(k.out, QByteArray("0\n"));
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addRow("kompid with a stray argument") << QStringList{QStringLiteral("kompid"), QStringLiteral("-x")};
        QTest::addRow("kompid --root without a folder")
            << QStringList{QStringLiteral("kompid"), QStringLiteral("--root")};
        QTest::addRow("sntp without host") << QStringList{QStringLiteral("sntp")};
        QTest::addRow("sntp port 0") << QStringList{QStringLiteral("sntp"), QStringLiteral("localhost"),
                                                    QStringLiteral("0")};
        QTest::addRow("sntp port text") << QStringList{QStringLiteral("sntp"), QStringLiteral("localhost"),
                                                       QStringLiteral("ntp")};
    }
    void usageErrors() {
        QFETCH(QStringList, args);
        const Run r = tool(args);
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.isEmpty());
        QVERIFY(r.err.startsWith("usage: lorvu-mail-tool"));
    }
};

QTEST_GUILESS_MAIN(TestToolProtection)
#include "tst_tool_protection.moc"
