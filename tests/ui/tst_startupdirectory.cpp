// The start-up download of the server directory does not hold up the window: with a directory
// host that accepts the connection and never answers, the window paints and finishes its first
// paint at once; the domain box fills from the shipped file when the download fails, and a
// window closed while the download still hangs goes away without waiting for it.
#include "AccountsGroup.h"
#include "SilentListener.h"
#include "WindowRig.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct SilentHostStart : WindowRig {
    SilentListener host;

    SilentHostStart() {
        QFile::copy(QStringLiteral(LORVU_SOURCE_DIR "/resources/files/lorvumailimap.txt"),
                    prog.filePath(QStringLiteral("lorvumailimap.txt")));
        HttpsRequest r;
        r.url = QStringLiteral("https://127.0.0.1:%1/download/lorvumailimap.txt").arg(host.port);
        r.connectTimeoutMs = 30000;
        r.totalTimeoutMs = 30000;
        services.directoryRequest = r;
        create();
    }
    ~SilentHostStart() { form.reset(); } // before the host goes away
    QComboBox* domains() { return parts().GroupBox_NastrEm->Combo_PNDomain; }
};

int shippedLines() {
    QFile f(QStringLiteral(LORVU_SOURCE_DIR "/resources/files/lorvumailimap.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
}

} // namespace

class TstStartupDirectory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void windowDoesNotWaitForASilentHost() {
        SilentHostStart start;
        QSignalSpy painted(start.form.get(), &TAAForm1::firstPaint);
        QElapsedTimer t;
        t.start();
        start.form->show();
        QVERIFY(painted.wait(5000));
        QVERIFY2(t.elapsed() < 5000, qPrintable(QStringLiteral("first paint took %1 ms").arg(t.elapsed())));
        QVERIFY(start.form->isVisible());
        QCOMPARE(start.domains()->count(), 0); // the download still hangs

        // The host goes away: the download fails and the shipped directory fills the box.
        start.host.close();
        QTRY_COMPARE_WITH_TIMEOUT(start.domains()->count(), shippedLines(), 10000);
        QCOMPARE(int(start.form->state().ListImap.size()), shippedLines());
        QCOMPARE(start.domains()->itemText(0), start.form->state().ListImap.front()->Url);
        QCOMPARE(start.domains()->currentText(), QString()); // nothing typed into the field
    }

    void closingWhileTheDownloadHangsDoesNotWait() {
        auto start = std::make_unique<SilentHostStart>();
        QSignalSpy painted(start->form.get(), &TAAForm1::firstPaint);
        start->form->show();
        QVERIFY(painted.wait(5000));
        QElapsedTimer t;
        t.start();
        start->form.reset();
        QVERIFY(t.elapsed() < 2000);
        start.reset(); // the host closes; the orphaned download ends with nobody to tell
        QTest::qWait(300);
    }
};

QTEST_MAIN(TstStartupDirectory)
#include "tst_startupdirectory.moc"
