// ErrorReport, the one way the window reports a failed step: a command's error reaches the error
// box with its text, a step the program goes on after leaves a warning on stderr, nothing escapes
// either way, and the real box is a critical message box captioned "Lorvu Mail".
#include "DataFile.h"
#include "ErrorReport.h"

#include <QApplication>
#include <QMessageBox>
#include <QtTest>

#include <stdexcept>

using Step = std::function<void()>;
Q_DECLARE_METATYPE(Step)

class TestErrorReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failures_data() {
        QTest::addColumn<Step>("step");
        QTest::addColumn<QString>("text");
        QTest::addRow("a standard exception") << Step([] { throw std::runtime_error("disk full"); }) << "disk full";
        QTest::addRow("a data file error: its own text")
            << Step([] { throw DataFileError(QStringLiteral("Cannot rename: Is a directory")); })
            << "Cannot rename: Is a directory";
        QTest::addRow("anything else") << Step([] { throw 42; }) << "unknown error";
    }
    void failures() {
        QFETCH(Step, step);
        QFETCH(QString, text);
        QStringList box;
        const ErrorReport report([&](const QString& t) { box << t; });

        QVERIFY(!report.shown(step));
        QCOMPARE(box, QStringList{text});

        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Lorvu Mail: the step failed: ") + text));
        QVERIFY(!report.logged("the step", step));
        QCOMPARE(box.size(), 1); // the log is not the box
    }

    void successIsSilent() {
        QStringList box;
        const ErrorReport report([&](const QString& t) { box << t; });
        int runs = 0;
        QVERIFY(report.shown([&] { ++runs; }));
        QVERIFY(report.logged("the step", [&] { ++runs; }));
        QCOMPARE(runs, 2);
        QVERIFY(box.isEmpty());
    }

    void theRealBox() {
        QString caption, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->accept();
        });
        ErrorReport::messageBox(nullptr, QStringLiteral("Read-only file system"));
        QCOMPARE(caption, QStringLiteral("Lorvu Mail"));
        QCOMPARE(text, QStringLiteral("Read-only file system"));
        QCOMPARE(icon, QMessageBox::Critical);
    }
};

QTEST_MAIN(TestErrorReport)
#include "tst_errorreport.moc"
