// The language tables: the built-in tables against their own limits, language files in their
// UTF-16LE forms, the warnings for bad lines and the start-up language byte of "yazik.txt".
#include "Fakes.h"
#include "LanguageTables.h"
#include "RecordingErrors.h"
#include "Yazik.h"

#include <QTemporaryDir>
#include <QtTest>

#include <map>

namespace {

// Records every text PrimYazik sends, keyed "object", "object#hint", "object#col".
class RecordingReceiver : public LanguageReceiver {
public:
    // A later text for the same key replaces the earlier one, so the size of the map counts
    // distinct targets, not calls.
    std::map<QString, QString> texts;
    // A list, because the order of the calls matters: the Russian set has to come after the
    // defaults.
    QList<bool> packs;
    void applyText(const LanguageTarget& target, const QString& text) override { texts[key(target)] = text; }
    void setToolkitTexts(bool russian) override { packs.append(russian); }
    // Hints and headers get a suffix so that they do not collide with the caption of the same
    // object: column 0 of ListView_Em becomes "ListView_Em#0". The two password kinds have fixed
    // keys and ignore `object`.
    static QString key(const LanguageTarget& c) {
        switch (c.kind) {
        case LanguageTargetKind::Hint:
            return c.object + QStringLiteral("#hint");
        case LanguageTargetKind::Header:
            return c.object + QLatin1Char('#') + QString::number(c.column);
        case LanguageTargetKind::PasswordTitle:
            return QStringLiteral("PasswordDialog#title");
        case LanguageTargetKind::PasswordLabel:
            return QStringLiteral("PasswordDialog#label");
        default:
            return c.object;
        }
    }
    // An absent key gives an empty string, the same as an empty text. Tests that must prove
    // nothing was sent look at `texts` itself.
    QString at(const QString& k) const {
        const auto it = texts.find(k);
        return it == texts.end() ? QString() : it->second;
    }
};

// A language file of these lines in UTF-16LE.
void writeLang(const QString& path, const QStringList& lines, bool bom = true, const QString& eol = "\r\n") {
    QByteArray bytes;
    if (bom)
        bytes.append("\xFF\xFE", 2);
    // The last line gets its break too, but an empty list gets none: without the BOM that makes a
    // file of zero bytes.
    const QString text = lines.join(eol) + (lines.isEmpty() ? QString() : eol);
    for (QChar c : text) {
        // Low byte first, whatever the byte order of the host: "T" (U+0054) is written as 54 00.
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// 90 lines of a made-up language, each within its limit.
QStringList testLanguage() {
    QStringList l;
    for (int i = 0; i < kLanguageLineCount; ++i)
        l.append(QStringLiteral("T%1").arg(i));
    return l;
}

} // namespace

// Most tests here follow one path: fill an AppState, run PrimYazik with a recording receiver and
// fake dialogs, then look at three results. These are the texts and pack calls received, the
// warning boxes shown, and what was left in the state (YazikStroki, Vnimanie, FileLang).
class TestYazik : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void builtInTablesPassTheirOwnChecks_data() {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("line0");
        QTest::addColumn<QString>("isBoxCaption");
        QTest::addRow("Russian") << 0 << "Russian ( Русский )"
                                 << "Внимание";
        QTest::addRow("Belarusian") << 1 << "Belarussian ( Беларускi )"
                                    << "Увага";
        QTest::addRow("Ukrainian") << 2 << "Ukraine ( Український )"
                                   << "Увага";
    }
    void builtInTablesPassTheirOwnChecks() {
        QFETCH(int, lang);
        QFETCH(QString, line0);
        QFETCH(QString, isBoxCaption);
        const QStringList t = builtInTable(lang);
        QCOMPARE(t.size(), kBuiltInLineCount);
        QCOMPARE(t.at(0), line0);
        QCOMPARE(t.at(1), isBoxCaption);
        // -1 means that no line is bad; otherwise the check returns the index of the bad line,
        // counted from 0.
        QCOMPARE(checkLanguageFile(t), -1);
    }

    void builtInTableOutOfRangeIsEmpty() {
        // The valid indexes are 0 to 2, so 3 and -1 are the nearest values outside on either side.
        QVERIFY(builtInTable(3).isEmpty());
        QVERIFY(builtInTable(-1).isEmpty());
        QCOMPARE(builtInTable(2).at(84), QStringLiteral("п'ятниця"));
        QCOMPARE(builtInTable(1).at(60), QStringLiteral("Нд"));
    }

    void centrTab_data() {
        QTest::addColumn<int>("length");
        // Blanks on one side, not in total. The rows follow (22 - length) / 2 rounded down and not
        // below zero: 5 characters give 17 / 2 = 8, and 19 give 3 / 2 = 1. The exception is 21,
        // which still gets one blank where the formula gives none.
        QTest::addColumn<int>("blanks");
        QTest::addRow("5 characters") << 5 << 8;
        QTest::addRow("empty") << 0 << 11;
        QTest::addRow("19 characters") << 19 << 1;
        QTest::addRow("20 characters") << 20 << 1;
        QTest::addRow("21 characters") << 21 << 1;
        QTest::addRow("22 characters") << 22 << 0;
        QTest::addRow("30 characters") << 30 << 0;
    }
    void centrTab() {
        QFETCH(int, length);
        QFETCH(int, blanks);
        const QString text(length, QLatin1Char('x'));
        const QString pad(blanks, QLatin1Char(' '));
        // The same padding goes on both sides, so 5 characters come out as 8 + 5 + 8 = 21.
        QCOMPARE(CentrTab(text), pad + text + pad);
    }

    // A break ends a line rather than starting a new one, so one final break adds nothing, while a
    // second one leaves an empty line. CR LF counts as one break only in that order. Line numbers
    // depend on this: an extra or lost line would shift all the texts after it.
    void lineSplitting_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::addRow("CR LF") << "a\r\nb\r\n" << QStringList{"a", "b"};
        QTest::addRow("LF") << "a\nb" << QStringList{"a", "b"};
        QTest::addRow("CR") << "a\rb\r" << QStringList{"a", "b"};
        QTest::addRow("empty text") << "" << QStringList{};
        QTest::addRow("blank line inside") << "a\r\n\r\nb" << QStringList{"a", "", "b"};
        QTest::addRow("two final breaks keep one empty line") << "a\n\n" << QStringList{"a", ""};
        QTest::addRow("LF CR is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
    }
    void lineSplitting() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(splitLines(text), lines);
    }

    void warningText() {
        QCOMPARE(lineErrorText(5), QStringLiteral("Ошибка доступа к файлу. Строка 6\r               "
                                                  "The error of the access to file. Line 6"));
    }

    void builtInRussianReachesEveryTarget() {
        AppState s;
        RecordingReceiver r;
        FakeDialogs d;
        RecordingErrors errors;
        // A value found in no table, so the comparison below proves that PrimYazik overwrote it.
        s.Vnimanie = QStringLiteral("x");
        PrimYazik(s, r, d, errors);
        QVERIFY(d.boxes.isEmpty());
        QCOMPARE(s.YazikStroki, builtInTable(0));
        QCOMPARE(s.Vnimanie, QStringLiteral("Внимание"));
        QCOMPARE(r.packs, (QList<bool>{false, true})); // the pack's defaults, then its Russian set
        // Tab captions pass through CentrTab: "Почта" has 5 characters and so gets 8 blanks on
        // each side.
        QCOMPARE(r.at("TabSheet_NOsn"), QStringLiteral("        Почта        "));
        // Button hints get one blank on each side, while the column headers below arrive as they
        // stand in the table.
        QCOMPARE(r.at("Button_Dobav#hint"), QStringLiteral(" Добавить "));
        QCOMPARE(r.at("Button_UdalSob#hint"), QStringLiteral(" Удалить "));
        QCOMPARE(r.at("ListView_Em#0"), QStringLiteral("Логин"));
        QCOMPARE(r.at("ListView_Sobty#1"), QStringLiteral("Событие"));
        QCOMPARE(r.at("PasswordDialog#label"), QStringLiteral("Пароль:"));
        QCOMPARE(r.at("PasswordDialog#title"), QStringLiteral("Введите пароль"));
        QCOMPARE(r.at("Vihod"), QStringLiteral("Выход"));
        QCOMPARE(r.at("Check_Vs"), QStringLiteral("Вс"));
        QCOMPARE(r.at("Label_NPOpis11"), builtInTable(0).at(13));
        QCOMPARE(r.at("TabSheet_NNP"), CentrTab(QStringLiteral("Наши программы")));
    }

    // Lang picks the built-in table when no FileLang is set. The texts checked come from different
    // lines, so a table applied only in part would show.
    void belarusianFromLang() {
        AppState s;
        s.Nastr.Lang = 1;
        RecordingReceiver r;
        FakeDialogs d;
        RecordingErrors errors;
        PrimYazik(s, r, d, errors);
        QCOMPARE(s.Vnimanie, QStringLiteral("Увага"));
        QCOMPARE(r.at("Check_Vs"), QStringLiteral("Нд"));
        QCOMPARE(r.at("GroupBox_Pism"), QStringLiteral("Лісты"));
    }

    void langOutOfRangeAppliesNothing() {
        AppState s;
        // The first index past the built-in tables. Nothing is sent and no warning appears;
        // Vnimanie still holds a usable caption although YazikStroki is empty.
        s.Nastr.Lang = 3;
        RecordingReceiver r;
        FakeDialogs d;
        RecordingErrors errors;
        PrimYazik(s, r, d, errors);
        QVERIFY(r.texts.empty());
        QVERIFY(s.YazikStroki.isEmpty());
        QCOMPARE(s.Vnimanie, QStringLiteral("Внимание"));
        QVERIFY(d.boxes.isEmpty());
    }

    // Each form of a valid file changes every target of the application list.
    void validFileForms_data() {
        QTest::addColumn<bool>("bom");
        QTest::addColumn<QString>("eol");
        QTest::addRow("BOM and CR LF") << true << "\r\n";
        QTest::addRow("no BOM, LF") << false << "\n";
        QTest::addRow("BOM and CR") << true << "\r";
    }
    void validFileForms() {
        QFETCH(bool, bom);
        QFETCH(QString, eol);
        QTemporaryDir dir;
        // The three rows vary the BOM and the line break independently of the text, so the same 90
        // lines have to come out of each form.
        writeLang(dir.filePath("test.lng"), testLanguage(), bom, eol);
        AppState s;
        s.PapkaProg = dir.path();
        s.Nastr.FileLang = QStringLiteral("test.lng"); // a bare name: the program folder
        RecordingReceiver r;
        FakeDialogs d;
        RecordingErrors errors;
        PrimYazik(s, r, d, errors);
        QVERIFY(d.boxes.isEmpty());
        // Only the first 90 lines are compared, because the table in the state is longer than the
        // file: the lines after them are filled in by PrimYazik.
        QCOMPARE(s.YazikStroki.mid(0, kLanguageLineCount), testLanguage());
        // The name is resolved against PapkaProg for reading only; the setting keeps the bare
        // name.
        QCOMPARE(s.Nastr.FileLang, QStringLiteral("test.lng"));
        QCOMPARE(r.packs, QList<bool>{false}); // a loaded file leaves the pack's defaults
        QCOMPARE(s.Vnimanie, QStringLiteral("T1"));
        // The test is `contains`, not equality, because some targets get blanks around the text,
        // such as centred tabs and hints. The walk over applicationList() also covers entries
        // added later without a change here.
        for (const LanguageListEntry& p : applicationList())
            for (const LanguageTarget& c : p.targets)
                QVERIFY2(r.at(RecordingReceiver::key(c)).contains(QStringLiteral("T%1").arg(p.line)),
                         qPrintable(c.object));
    }

    // The lines added after the classic 90: a file that stops before them gets the Russian ones,
    // one that carries them is taken at its word, and a short file keeps the numbers aligned.
    void addedLines_data() {
        QTest::addColumn<int>("fileLines");
        QTest::addColumn<QString>("wrongPassword");
        QTest::addRow("the classic 90 lines") << kLanguageLineCount << "неверный пароль";
        QTest::addRow("every line") << kBuiltInLineCount << QStringLiteral("T%1").arg(LanguageLine::WrongPassword);
        QTest::addRow("50 lines") << 50 << "неверный пароль";
    }
    void addedLines() {
        QFETCH(int, fileLines);
        QFETCH(QString, wrongPassword);
        QTemporaryDir dir;
        QStringList lines;
        for (int i = 0; i < fileLines; ++i)
            lines.append(QStringLiteral("T%1").arg(i));
        writeLang(dir.filePath("test.lng"), lines);
        AppState s;
        // Set to Ukrainian on purpose: if the missing lines came from the table Lang chooses, the
        // expected Russian text would not match.
        s.Nastr.Lang = 2; // the fallback is Russian whatever the built-in choice
        s.Nastr.FileLang = dir.filePath("test.lng");
        RecordingReceiver r;
        FakeDialogs d;
        RecordingErrors errors;
        PrimYazik(s, r, d, errors);
        // The table reaches its full length in all three rows, however short the file was.
        QCOMPARE(s.YazikStroki.size(), kBuiltInLineCount);
        QCOMPARE(Stroka(s, LanguageLine::WrongPassword), wrongPassword);
        QCOMPARE(Stroka(s, LanguageLine::CheckFailed).isEmpty(), false);
        QCOMPARE(Stroka(s, 49), fileLines > 49 ? QStringLiteral("T49") : QString());
        QCOMPARE(Stroka(s, 60), fileLines > 60 ? QStringLiteral("T60") : QString());
        QCOMPARE(builtInTable(1).at(LanguageLine::WrongPassword), QStringLiteral("няправільны пароль"));
    }

    // A file that fails the 180-character test is dropped for the built-in table.
    void rejectedFile_data() {
        // One row for each end of the test: an empty line, and 181 characters, one over the limit.
        // The other lines stay valid, so the reported index can only be that of the changed line.
        QTest::addColumn<int>("badLine");
        QTest::addColumn<QString>("badText");
        QTest::addRow("line 5 empty") << 5 << "";
        QTest::addRow("line 0 of 181 characters") << 0 << QString(181, 'x');
    }
    void rejectedFile() {
        QFETCH(int, badLine);
        QFETCH(QString, badText);
        QTemporaryDir dir;
        QStringList lines = testLanguage();
        // Replaced in place, so the file still has 90 lines and only the text is wrong.
        lines[badLine] = badText;
        writeLang(dir.filePath("bad.lng"), lines);
        AppState s;
        s.Nastr.FileLang = dir.filePath("bad.lng");
        RecordingReceiver r;
        FakeDialogs d;
        RecordingErrors errors;
        PrimYazik(s, r, d, errors);
        QCOMPARE(d.boxes.size(), 1);
        QCOMPARE(d.boxes[0].text, lineErrorText(badLine));
        QVERIFY(d.boxes[0].warning);
        // Clearing the name drops the file from the settings too, and the table is then the one
        // Lang points to, here Russian. The pack calls below confirm it: a file that was accepted
        // would give only `false`.
        QVERIFY(s.Nastr.FileLang.isEmpty());
        QCOMPARE(s.YazikStroki, builtInTable(0));
        QCOMPARE(r.at("GroupBox_Pism"), QStringLiteral("Письма"));
        QCOMPARE(r.packs, (QList<bool>{false, true}));
    }

    void fileOfFiftyLines() {
        QTemporaryDir dir;
        writeLang(dir.filePath("short.lng"), testLanguage().mid(0, 50));
        AppState s;
        s.Nastr.FileLang = dir.filePath("short.lng");
        RecordingReceiver r;
        FakeDialogs d;
        RecordingErrors errors;
        PrimYazik(s, r, d, errors);
        QCOMPARE(d.boxes.size(), 1);
        QCOMPARE(d.boxes[0].text, lineErrorText(74)); // "line 75", the third entry
        QCOMPARE(s.Vnimanie, QStringLiteral("T1"));
        // Only one text, since Vnimanie is a field of the state and does not go through the
        // receiver.
        QCOMPARE(r.texts.size(), size_t(1));
        QCOMPARE(r.at("ObnovProvEm"), QStringLiteral("T27"));
        QCOMPARE(s.Nastr.FileLang, dir.filePath("short.lng")); // the file stays chosen
    }

    void emptyFile() {
        QTemporaryDir dir;
        // No lines and no BOM, so the file has zero bytes. It can be opened, which sets it apart
        // from a missing file: there is a warning instead of a silent fallback.
        writeLang(dir.filePath("empty.lng"), {}, false);
        AppState s;
        s.Nastr.FileLang = dir.filePath("empty.lng");
        RecordingReceiver r;
        FakeDialogs d;
        RecordingErrors errors;
        PrimYazik(s, r, d, errors);
        QCOMPARE(d.boxes.size(), 1);
        QCOMPARE(d.boxes[0].text, lineErrorText(1));
        QVERIFY(r.texts.empty());
        QCOMPARE(s.Vnimanie, QStringLiteral("Внимание"));
    }

    void lineOverItsEntryLimit() {
        QTemporaryDir dir;
        QStringList lines = testLanguage();
        lines[27] = QString(41, 'x'); // passes 180, breaks the tray item's 40
        writeLang(dir.filePath("long.lng"), lines);
        AppState s;
        s.Nastr.FileLang = dir.filePath("long.lng");
        RecordingReceiver r;
        FakeDialogs d;
        RecordingErrors errors;
        PrimYazik(s, r, d, errors);
        QCOMPARE(d.boxes.size(), 1);
        QCOMPARE(d.boxes[0].text, lineErrorText(27));
        // The tray item is the second entry, so the run stops before the receiver gets a text.
        // Vnimanie came first and keeps its new value: what was applied before the bad line is not
        // undone.
        QCOMPARE(r.texts.size(), size_t(0));
        QCOMPARE(s.Vnimanie, QStringLiteral("T1"));
        // The check alone finds the same line as the run, without applying anything.
        QCOMPARE(checkLanguageFile(lines), 27);
    }

    void missingFileFallsBackSilently() {
        AppState s;
        s.Nastr.FileLang = QStringLiteral("/nonexistent/x.lng");
        // With the file gone, Lang decides the whole table, so the Ukrainian text is expected.
        // This differs from the lines a file merely lacks, which come from the Russian table.
        s.Nastr.Lang = 2;
        RecordingReceiver r;
        FakeDialogs d;
        RecordingErrors errors;
        PrimYazik(s, r, d, errors);
        QVERIFY(d.boxes.isEmpty());
        QVERIFY(s.Nastr.FileLang.isEmpty());
        QCOMPARE(r.at("Vihod"), QStringLiteral("Вихід"));
    }

    void checkOfIncompleteFile() {
        QStringList lines = testLanguage();
        QCOMPARE(checkLanguageFile(lines), -1);
        lines.removeLast(); // line 89 is in the list, so its entry notices
        QCOMPARE(checkLanguageFile(lines), 89);
        lines = testLanguage();
        lines.append(QString()); // an empty 91st line fails the 180 test
        QCOMPARE(checkLanguageFile(lines), 90);
        // These two lines land at indexes 90 and 91. The second has a limit of 30, so 31
        // characters fail and, after the next change, 30 pass.
        lines = testLanguage() + QStringList{QStringLiteral("Save?"), QString(31, 'x')};
        QCOMPARE(checkLanguageFile(lines), 91); // a later line over its limit
        lines[91] = QString(30, 'x');
        QCOMPARE(checkLanguageFile(lines), -1);
    }

    // The lines added after the first 90: the active table's own, else the Russian ones.
    void laterLinesFallBackToRussian() {
        AppState s;
        s.YazikStroki = builtInTable(2);
        // The full Ukrainian table has this line, so the Russian one must not replace it.
        QCOMPARE(languageLine(s, LanguageLine::DiscardChanges), QStringLiteral("Не зберігати"));
        s.YazikStroki = testLanguage(); // a file made before the later lines
        QCOMPARE(languageLine(s, LanguageLine::DiscardChanges), QStringLiteral("Не сохранять"));
        // The table had 90 lines, so this text becomes index 90, the SaveChangesQuestion line, and
        // the next one index 91, SaveChanges.
        s.YazikStroki.append(QStringLiteral("T90"));
        s.YazikStroki.append(QString(31, 'x')); // over its limit: the Russian line stands in
        QCOMPARE(languageLine(s, LanguageLine::SaveChangesQuestion), QStringLiteral("T90"));
        QCOMPARE(languageLine(s, LanguageLine::SaveChanges), QStringLiteral("Сохранить"));
        s.YazikStroki.clear(); // no table at all
        QCOMPARE(languageLine(s, LanguageLine::StayInProgram), QStringLiteral("Отмена"));
        QCOMPARE(languageLine(s, LanguageLine::Attention), QString());
    }

    void yazikTxt_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("yazikTxt");
        QTest::addColumn<int>("lang");
        // The byte counts by its numeric value, and only the first one is used, as the "rest" row
        // shows. The explicit lengths fix how many bytes go into the file.
        QTest::addRow("byte 1 chooses Belarusian") << QByteArray("\x01", 1) << 1 << 1;
        QTest::addRow("byte 2 chooses Ukrainian") << QByteArray("\x02rest", 5) << 2 << 2;
        // The digit "1" has the code 49. It is kept in YazikTxt as read, but it is no table index,
        // so Lang stays 0.
        QTest::addRow("the character one is ignored") << QByteArray("1") << 49 << 0;
        QTest::addRow("empty file") << QByteArray() << 0 << 0;
    }
    void yazikTxt() {
        QFETCH(QByteArray, content);
        QFETCH(int, yazikTxt);
        QFETCH(int, lang);
        QTemporaryDir dir;
        QFile f(dir.filePath("yazik.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        // Closing writes out the buffer; otherwise the reader could find the file still empty.
        f.close();
        // The file is read by its bare name from the current folder.
        const QString old = QDir::currentPath();
        QDir::setCurrent(dir.path());
        AppState s;
        readLanguageTxt(s);
        // The current folder belongs to the whole process. It is put back before the comparisons,
        // because a failing QCOMPARE returns at once and the later tests would then run in a
        // deleted folder.
        QDir::setCurrent(old);
        QCOMPARE(int(s.YazikTxt), yazikTxt);
        QCOMPARE(int(s.Nastr.Lang), lang);
    }

    void yazikTxtMissing() {
        AppState s;
        // A value other than 0, so that a reset by the missing file would be noticed.
        s.Nastr.Lang = 2;
        readLanguageTxt(s, QStringLiteral("/nonexistent/yazik.txt"));
        QCOMPARE(int(s.Nastr.Lang), 2);
        QCOMPARE(int(s.YazikTxt), 0);
    }

    void secondStartUpApply() {
        AppState s;
        // In a fresh state Lang equals YazikTxt, so nothing needs to be applied again. A language
        // file always asks for it, and without one a differing index does: here 2 against 0.
        QVERIFY(!languageNeedsReapply(s));
        s.Nastr.FileLang = QStringLiteral("my.lng"); // same index as yazik.txt, still loaded
        QVERIFY(languageNeedsReapply(s));
        s.Nastr.FileLang.clear();
        s.Nastr.Lang = 2;
        QVERIFY(languageNeedsReapply(s));
    }
};

// Needs only a QCoreApplication: the texts go to the recording receiver, so no widget is created.
QTEST_GUILESS_MAIN(TestYazik)
#include "tst_yazik.moc"
