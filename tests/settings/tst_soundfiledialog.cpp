// The sound file dialog as a real widget on the offscreen platform: title, filters, the play
// button playing the selected file, the remembered size and view, and a whole VyborZvuka run
// through it.
#include "FileChoice.h"
#include "SoundFileDialog.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The content is only a placeholder, since the tests compare paths and the play callback just
// records them. A failed QVERIFY leaves this helper alone: the failure is recorded, but the caller
// goes on.
void touch(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
}

// Runs `act` on the modal dialog once it is shown.
template <typename F> void whenShown(F act) {
    // The timer has to be queued before the dialog's blocking call, because it fires from inside
    // that call's modal event loop. `act` is captured by value, as this function has returned by
    // then; what `act` itself refers to are locals of the test, which outlive the blocking call.
    // `act` must also end the dialog, or that call would not return.
    QTimer::singleShot(0, [act] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        act(dlg);
    });
}

} // namespace

class TestSoundFileDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        // Runs before each test function and each data row. Replacing the pointer deletes the
        // previous folder with its files, so no row sees what an earlier one left.
        m_dir.reset(new QTemporaryDir);
        touch(m_dir->filePath(QStringLiteral("ding.wav")));
        touch(m_dir->filePath(QStringLiteral("notes.txt")));
    }

    void playsTheSelectionAndReportsSizeAndView() {
        FileDialogStart start;
        start.folder = m_dir->path() + QLatin1Char('/');
        start.fileName = QStringLiteral("ding.wav");
        start.width = 700;
        start.height = 520;
        start.detailView = true;
        QStringList played;
        QString title, filter;
        QStringList filters;
        bool detailAtStart = false;
        // The lambda only collects values and the comparisons follow after run() returns. A
        // failing QCOMPARE in here would leave the lambda before the accept and keep the dialog
        // open.
        whenShown([&](QFileDialog* dlg) {
            title = dlg->windowTitle();
            filters = dlg->nameFilters();
            filter = dlg->selectedNameFilter();
            detailAtStart = dlg->viewMode() == QFileDialog::Detail;
            auto* sd = static_cast<SoundFileDialog*>(dlg);
            sd->playButton()->click();
            // Switched after the starting view was read: the dialog opens in Detail and closes in
            // List, so `out.detailView` has to report the view at closing, not the one passed in.
            dlg->setViewMode(QFileDialog::List);
            // QFileDialog::accept() is protected, so it is called by name through the meta-object.
            QMetaObject::invokeMethod(dlg, "accept");
        });
        const FileDialogOutcome out = SoundFileDialog::run(nullptr, start, [&](const QString& p) { played.append(p); });
        QCOMPARE(title, QStringLiteral("Открыть фаил звука"));
        QCOMPARE(filters, QStringList({"Звук (*.wav)", "All files (*)"}));
        QCOMPARE(filter, QStringLiteral("Звук (*.wav)"));
        QVERIFY(detailAtStart);
        QCOMPARE(played, QStringList{m_dir->filePath(QStringLiteral("ding.wav"))});
        QVERIFY(out.chosen);
        QCOMPARE(out.path, m_dir->filePath(QStringLiteral("ding.wav")));
        QCOMPARE(out.width, 700);
        QCOMPARE(out.height, 520);
        QVERIFY(!out.detailView);
    }

    void playWithoutAFileDoesNothing() {
        FileDialogStart start;
        start.folder = m_dir->path() + QLatin1Char('/');
        int plays = 0;
        // No file name is set in `start`, so the button is pressed with nothing selected and the
        // callback must stay uncalled.
        whenShown([&](QFileDialog* dlg) {
            static_cast<SoundFileDialog*>(dlg)->playButton()->click();
            dlg->reject();
        });
        const FileDialogOutcome out = SoundFileDialog::run(nullptr, start, [&](const QString&) { ++plays; });
        QCOMPARE(plays, 0);
        QVERIFY(!out.chosen);
    }

    void vyborZvukaThroughTheDialog_data() {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("expected");
        QTest::addRow("file of the program folder by name") << true << "ding.wav";
        QTest::addRow("cancel empties the field") << false << "";
    }
    void vyborZvukaThroughTheDialog() {
        QFETCH(bool, accept);
        QFETCH(QString, expected);
        AppState st;
        st.PapkaProg = m_dir->path();
        whenShown([accept](QFileDialog* dlg) {
            dlg->resize(640, 480);
            dlg->setViewMode(QFileDialog::Detail);
            dlg->selectFile(QStringLiteral("ding.wav"));
            accept ? QMetaObject::invokeMethod(dlg, "accept") : QMetaObject::invokeMethod(dlg, "reject");
        });
        // The old field value goes in and the new one comes out. Accepting the file in PapkaProg
        // gives the bare "ding.wav" instead of its full path; cancelling gives an empty string,
        // not the old "prishol_mail.wav".
        const QString field = VyborZvuka(QStringLiteral("prishol_mail.wav"), st,
                                         [](const FileDialogStart& s) { return SoundFileDialog::run(nullptr, s, {}); });
        QCOMPARE(field, expected);
        // The dialog is resized to 640 and set to Detail in both rows, yet after a cancel the
        // width is 0 and the view 2: only an accepted dialog stores them.
        QCOMPARE(st.Nastr.ShirOknaZvuk, accept ? 640 : 0);
        QCOMPARE(int(st.Nastr.VidOknaZvuk), accept ? 3 : 2);
    }

    void languageDialog() {
        // init() makes no .lng file, so this test adds the one it selects.
        touch(m_dir->filePath(QStringLiteral("de.lng")));
        FileDialogStart start;
        start.folder = m_dir->path() + QLatin1Char('/');
        start.fileName = QStringLiteral("de.lng");
        QString title, filter;
        whenShown([&](QFileDialog* dlg) {
            title = dlg->windowTitle();
            filter = dlg->selectedNameFilter();
            QMetaObject::invokeMethod(dlg, "accept");
        });
        const FileDialogOutcome out = runLanguageDialog(nullptr, start, QStringLiteral("Открыть файл языка"));
        QCOMPARE(title, QStringLiteral("Открыть файл языка"));
        QCOMPARE(filter, QStringLiteral("Language (*.lng)"));
        QVERIFY(out.chosen);
        QCOMPARE(out.path, m_dir->filePath(QStringLiteral("de.lng")));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_MAIN(TestSoundFileDialog)
#include "tst_soundfiledialog.moc"
