// The sound and language file choices over real files in a temporary program folder: where the
// dialog opens, what is stored for files inside and outside the program's folder, what a cancel or
// a vanished file does, and the remembered size and view of the sound dialog.
#include "Fakes.h"
#include "FileChoice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates missing parent folders first, so a row can name a file in a folder that does not exist
// yet. A failed QVERIFY leaves just this helper: the test is marked as failed, but the caller runs
// on.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
}

// A dialog that records where it opened and answers as told.
struct ScriptedDialog {
    FileDialogStart seen;
    FileDialogOutcome answer;
    // The returned function keeps a pointer to this object, so the dialog must outlive the runner.
    // The answer is read when the runner is called, so a test may fill it in at any time before
    // that.
    FileDialogRunner runner() {
        return [this](const FileDialogStart& s) {
            seen = s;
            return answer;
        };
    }
};

} // namespace

class TestFileChoice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this before each data row too, so no row sees files left by another. The reset
    // deletes the previous temporary folder, and m_prog has no trailing slash.
    void init() {
        m_root.reset(new QTemporaryDir);
        m_prog = m_root->path() + QStringLiteral("/Lorvu");
        QDir().mkpath(m_prog);
    }

    void soundDialogOpensWhereTheFieldPoints_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("folder"); // "<prog>/" stands for the program folder
        QTest::addColumn<QString>("name");
        QTest::addRow("bare name: program folder") << "prishol_mail.wav"
                                                   << "<prog>/"
                                                   << "prishol_mail.wav";
        // Just the outer blanks go: "  /snd/my ding.wav " splits into "/snd/" and "my ding.wav".
        // The folder keeps its trailing slash.
        QTest::addRow("full path, blanks trimmed") << "  /snd/my ding.wav "
                                                   << "/snd/"
                                                   << "my ding.wav";
        QTest::addRow("empty field") << ""
                                     << "<prog>/"
                                     << "";
        // With nothing after the last slash the whole text is the folder and the name stays empty.
        QTest::addRow("folder only") << "/snd/"
                                     << "/snd/"
                                     << "";
    }
    void soundDialogOpensWhereTheFieldPoints() {
        QFETCH(QString, field);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        AppState st;
        st.PapkaProg = m_prog;
        // Values unlike the defaults, so the checks below prove that the remembered size and view
        // are handed to the dialog. Style 3 is one that opens the detailed view.
        st.Nastr.ShirOknaZvuk = 640;
        st.Nastr.VisOknaZvuk = 480;
        st.Nastr.VidOknaZvuk = 3;
        ScriptedDialog dlg;
        VyborZvuka(field, st, dlg.runner());
        // The test does not create /snd, so the start folder has to come from the field's text and
        // not from a look at the disk.
        QCOMPARE(dlg.seen.folder, folder.replace(QStringLiteral("<prog>"), m_prog));
        QCOMPARE(dlg.seen.fileName, name);
        QCOMPARE(dlg.seen.width, 640);
        QCOMPARE(dlg.seen.height, 480);
        QVERIFY(dlg.seen.detailView);
    }

    void soundChoiceStoredForm_data() {
        QTest::addColumn<QString>("chosen");   // relative to the temporary root; "" = cancelled
        QTest::addColumn<bool>("create");      // whether the chosen file exists
        QTest::addColumn<QString>("expected"); // "<root>" stands for the temporary root
        QTest::addRow("program folder: name alone") << "Lorvu/ding.wav" << true << "ding.wav";
        QTest::addRow("another folder: full path") << "sounds/ding.wav" << true << "<root>/sounds/ding.wav";
        // Being below the program folder is not enough for the short form; the file must lie
        // directly in it. Otherwise the subfolder would be lost from the stored name.
        QTest::addRow("subfolder of the program: full path")
            << "Lorvu/snd/ding.wav" << true << "<root>/Lorvu/snd/ding.wav";
        // On a case-sensitive file system lorvu and Lorvu are two folders. Storing just ding.wav
        // would later point to Lorvu/ding.wav, which is another file.
        QTest::addRow("folder differing in case: full path") << "lorvu/ding.wav" << true << "<root>/lorvu/ding.wav";
        QTest::addRow("cancelled: field emptied") << "" << false << "";
        // The dialog answers with a path, but no file is created for it, so the choice counts as a
        // cancel.
        QTest::addRow("file vanished: field emptied") << "Lorvu/gone.wav" << false << "";
    }
    void soundChoiceStoredForm() {
        QFETCH(QString, chosen);
        QFETCH(bool, create);
        QFETCH(QString, expected);
        const QString root = m_root->path();
        AppState st;
        st.PapkaProg = m_prog;
        touch(m_prog + QStringLiteral("/prishol_mail.wav")); // the cancel must not fall back to it
        ScriptedDialog dlg;
        dlg.answer.chosen = !chosen.isEmpty();
        dlg.answer.path = chosen.isEmpty() ? QString() : root + QLatin1Char('/') + chosen;
        // Size and view are filled in for a cancelled dialog too, so the checks at the end can
        // show that they are then ignored.
        dlg.answer.width = 700;
        dlg.answer.height = 500;
        dlg.answer.detailView = true;
        if (create)
            touch(dlg.answer.path);
        const QString result = VyborZvuka(QStringLiteral("prishol_mail.wav"), st, dlg.runner());
        QCOMPARE(result, expected.replace(QStringLiteral("<root>"), root));
        // Size and view are remembered exactly when a file was taken.
        const bool taken = !result.isEmpty();
        QCOMPARE(st.Nastr.ShirOknaZvuk, taken ? 700 : 0);
        QCOMPARE(st.Nastr.VisOknaZvuk, taken ? 500 : 0);
        // The state is fresh, so 0, 0 and 2 are the untouched starting values. The answer asks for
        // the detailed view, which would have turned style 2 into 3 had it been taken over.
        QCOMPARE(int(st.Nastr.VidOknaZvuk), taken ? 3 : 2);
    }

    // The stored style is finer than the dialog's two views. When the view at the close matches
    // the one the style opened in, the stored number is kept; when it was switched, the result is
    // 3 for details or 2 for list.
    void viewStyles_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("detail");
        QTest::addColumn<bool>("dialogDetail");
        QTest::addColumn<int>("after");
        QTest::addRow("list stays list") << 2 << false << false << 2;
        QTest::addRow("icons shown as list, kept") << 0 << false << false << 0;
        QTest::addRow("thumbnails shown as list, kept") << 4 << false << false << 4;
        QTest::addRow("details stays details") << 3 << true << true << 3;
        // Style 6 opens as details and closes as details, so it stays 6 and is not flattened to 3.
        QTest::addRow("content shown as details, kept") << 6 << true << true << 6;
        QTest::addRow("list switched to details") << 2 << false << true << 3;
        QTest::addRow("details switched to list") << 3 << true << false << 2;
        QTest::addRow("out of range counts as 0") << 9 << false << false << 0;
        // 200 is out of range and counts as 0, a list style; the dialog ends in details, which is
        // a switch, so the result is 3.
        QTest::addRow("out of range then details") << 200 << false << true << 3;
    }
    void viewStyles() {
        QFETCH(int, style);
        QFETCH(bool, detail);
        QFETCH(bool, dialogDetail);
        QFETCH(int, after);
        QCOMPARE(isDetailStyle(style), detail);
        // The cast to int lets QCOMPARE compare with the column's type.
        QCOMPARE(int(styleFromView(dialogDetail, quint8(style))), after);
    }

    void languageFileChoice_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("chosen"); // relative to the root; "" = cancelled
        QTest::addColumn<bool>("create");
        QTest::addColumn<QString>("startFolder");
        QTest::addColumn<QString>("expected"); // "-" for no change
        QTest::addRow("file in the program folder: name alone") << ""
                                                                << "Lorvu/de.lng" << true << "<root>/Lorvu/"
                                                                << "de.lng";
        QTest::addRow("file elsewhere: full path") << ""
                                                   << "langs/de.lng" << true << "<root>/Lorvu/"
                                                   << "<root>/langs/de.lng";
        // fr.lng is never created: the start folder is taken from the field's text, whether or not
        // the file it names exists.
        QTest::addRow("opens in the field's folder") << "<root>/langs/fr.lng"
                                                     << "langs/de.lng" << true << "<root>/langs/"
                                                     << "<root>/langs/de.lng";
        // A bare name in the field has no folder of its own, so the dialog starts in the program
        // folder.
        QTest::addRow("cancelled: no change") << "de.lng"
                                              << "" << false << "<root>/Lorvu/"
                                              << "-";
        QTest::addRow("missing file: no change") << ""
                                                 << "Lorvu/none.lng" << false << "<root>/Lorvu/"
                                                 << "-";
        QTest::addRow("folder differing in case: full path") << ""
                                                             << "LORVU/de.lng" << true << "<root>/Lorvu/"
                                                             << "<root>/LORVU/de.lng";
    }
    // Unlike the sound choice, a cancel or a missing file gives no value at all instead of an
    // empty text, so the caller can tell "leave the field" from "empty it".
    void languageFileChoice() {
        QFETCH(QString, edit);
        QFETCH(QString, chosen);
        QFETCH(bool, create);
        QFETCH(QString, startFolder);
        QFETCH(QString, expected);
        const QString root = m_root->path();
        ScriptedDialog dlg;
        dlg.answer.chosen = !chosen.isEmpty();
        dlg.answer.path = chosen.isEmpty() ? QString() : root + QLatin1Char('/') + chosen;
        if (create)
            touch(dlg.answer.path);
        FakeDialogs dialogs;
        const auto result =
            chooseLanguageFile(edit.replace(QStringLiteral("<root>"), root), m_prog, dlg.runner(), dialogs);
        QCOMPARE(dlg.seen.folder, startFolder.replace(QStringLiteral("<root>"), root));
        // Two beeps are expected on each row, whether the file was taken, missing or the dialog
        // cancelled.
        QCOMPARE(dialogs.beeps, 2);
        if (expected == QLatin1String("-"))
            QVERIFY(!result.has_value());
        else
            QCOMPARE(result.value_or(QStringLiteral("<none>")), expected.replace(QStringLiteral("<root>"), root));
    }

private:
    // Held by pointer so that init() can swap in a new folder; destroying the old object removes
    // its files from disk.
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_prog;
};

QTEST_GUILESS_MAIN(TestFileChoice)
#include "tst_filechoice.moc"
