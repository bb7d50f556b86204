// "lorvu-mail-tool lang check": what a translator sees for a good file and for the first bad line.
#include "LanguageTables.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Writes UTF-16 little-endian with a byte order mark and CRLF after each line, the last included.
// The low byte goes first: U+041E becomes 1E 04.
QString writeLang(const QTemporaryDir& dir, const QStringList& lines) {
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : lines.join("\r\n") + "\r\n") {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    const QString path = dir.filePath("test.lng");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}
} // namespace

class TestLangTool : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void check_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const QStringList ru = builtInTable(0);
        QStringList emptyLine = ru;
        emptyLine[5].clear();
        QStringList tooLong = ru;
        tooLong[35] = QString(21, 'x'); // the skin button holds 20
        // The two literals join into one line, and arg() puts the same number into both %1 places.
        const QString warn = QStringLiteral("Ошибка доступа к файлу. Строка %1               "
                                            "The error of the access to file. Line %1\n");
        QTest::addRow("the Russian table") << ru << 0 << "ok\n"
                                           << "";
        QTest::addRow("line 5 empty") << emptyLine << 1 << "" << warn.arg(6);
        // The expected number is not simply the first missing line: 50 lines are reported at 75,
        // while 89 lines are reported at 90.
        QTest::addRow("50 lines") << ru.mid(0, 50) << 1 << "" << warn.arg(75);
        QTest::addRow("over its place's limit") << tooLong << 1 << "" << warn.arg(36);
        QTest::addRow("89 lines") << ru.mid(0, 89) << 1 << "" << warn.arg(90);
    }
    void check() {
        QFETCH(QStringList, lines);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QTemporaryDir dir;
        QProcess p;
        p.start(LORVU_BIN_DIR "/lorvu-mail-tool", {"lang", "check", writeLang(dir, lines)});
        // Also false when the tool could not be started, so a missing program fails here and not
        // at the exit code.
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), exitCode);
        // Both streams are compared in full: a good file must leave the error stream empty, and a
        // bad one must not print "ok".
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), out);
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()), err);
    }

    void badArguments_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addRow("no file") << QStringList{"lang", "check"};
        QTest::addRow("missing file") << QStringList{"lang", "check", "/nonexistent/x.lng"};
        QTest::addRow("unknown subcommand") << QStringList{"lang", "fix", "x.lng"};
    }
    void badArguments() {
        QFETCH(QStringList, args);
        QProcess p;
        p.start(LORVU_BIN_DIR "/lorvu-mail-tool", args);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(p.readAllStandardOutput().isEmpty());
        // Exactly one line of complaint is required; its wording is left open.
        QCOMPARE(p.readAllStandardError().count('\n'), 1);
    }
};

QTEST_GUILESS_MAIN(TestLangTool)
#include "tst_langtool.moc"
