// The main window as a user meets it: the first start, hiding in the tray, the skin choice that is
// not applied, the start-up language, the pages and their sizes, and every control the other parts
// wire by name.
#include "AccountsController.h"
#include "AccountsGroup.h"
#include "AlertWindow.h"
#include "DataFile.h"
#include "EventsGroup.h"
#include "LettersGroup.h"
#include "LinksPage.h"
#include "MailSettingsPanel.h"
#include "PassDialog.h"
#include "ReminderSettingsPanel.h"
#include "RemindersGroup.h"
#include "Skins.h"
#include "SystemTray.h"
#include "WindowRig.h"
#include "Yazik.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

namespace {

// One start of the program in folders of its own: the rig's program folder, and an empty
// temporary current folder, so whatever the program writes would show up there.
struct Start : WindowRig {
    QTemporaryDir cwd;
    // Initialised before the constructor's body runs, so it holds the folder the test was started
    // in and not the temporary one.
    QString oldCwd = QDir::currentPath();

    // A null array, the default, means no yazik.txt at all. An empty but non-null array would
    // still create the file, with nothing in it. The file has to exist before create(), as the
    // language is chosen while the window is being made.
    explicit Start(const QByteArray& yazikTxt = {}) {
        QDir::setCurrent(cwd.path());
        if (!yazikTxt.isNull()) {
            QFile f(cwd.filePath("yazik.txt"));
            if (f.open(QIODevice::WriteOnly))
                f.write(yazikTxt);
        }
    }
    // The window goes first, while both folders are still there and current. The current folder is
    // then put back before the members are destroyed, because QTemporaryDir removes its folder,
    // and some systems refuse to remove the one a process is in.
    ~Start() {
        form.reset();
        QDir::setCurrent(oldCwd);
    }
    // Looks in both folders, files only. yazik.txt is left out of the current folder's list
    // because the constructor above puts it there itself; the same name in the program folder
    // would be reported.
    QStringList filesWritten() const {
        QStringList all = QDir(prog.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        for (const QString& f : QDir(cwd.path()).entryList(QDir::Files | QDir::NoDotAndDotDot))
            if (f != QLatin1String("yazik.txt"))
                all << f;
        return all;
    }
};

// A language file as the language dialog takes it: UTF-16 LE with its mark, CR LF between lines.
bool writeLanguageFile(const QString& path, const QStringList& lines) {
    // Each UTF-16 unit follows the mark as two bytes, low byte first: "В", U+0412, becomes 0x12
    // 0x04. Splitting by hand gives the same file whatever the byte order of the machine.
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : lines.join("\r\n")) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Answers the skin dialog once it opens: picks `row` and confirms, or cancels with -1.
void answerSkinDialog(int row) {
    // Must be called before the click that opens the dialog. The dialog's own modal loop blocks
    // that click, and it is this loop that runs the timer, so the answer arrives while the dialog
    // is the active modal widget.
    QTimer::singleShot(0, [row] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(d);
        QCOMPARE(d->objectName(), QStringLiteral("SelectSkinDialog1"));
        QCOMPARE(d->windowTitle(), QStringLiteral("Выбор скина"));
        if (row < 0) {
            d->reject();
            return;
        }
        // The current row must be set before accept(), which closes the dialog and lets the
        // waiting click go on with the choice. The tests pass the skin's index as the row, so row
        // 45 is expected to give skin 45.
        d->findChild<QListWidget*>()->setCurrentRow(row);
        d->accept();
    });
}

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name
// ending in _data. Windows and folders are made anew in each test by Start, but the application
// and its palette are shared, so a palette is compared only after the test has made its own
// window.
class TestWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstStartWithoutDataFile() {
        Start st;
        TAAForm1& f = st.create();
        QVERIFY(st.showAndWait());
        // A missing data file is a normal first start, not an error, so no message may appear. The
        // values that follow are then the program's defaults.
        QVERIFY(st.dialogs.boxes.isEmpty());
        QCOMPARE(f.size(), QSize(535, 642));
        QCOMPARE(f.windowTitle(), QStringLiteral("Lorvu Mail"));
        QCOMPARE(f.parts().PageControl1->currentIndex(), 0);
        QCOMPARE(f.parts().SkinData.current(), 81);
        QCOMPARE(Skins::name(81), QStringLiteral("Windows 10"));
        // The skin must reach the whole application's palette and not just be recorded as the
        // current index, so the colour is compared with the one the skin table gives for 81.
        QCOMPARE(QApplication::palette().color(QPalette::Window), Skins::palette(81).color(QPalette::Window));
        QCOMPARE(f.parts().AdvAlertWindow1->styleName(), QStringLiteral("Terminal"));
        QCOMPARE(f.state().Nastr.SkinIndex, 81);
        QCOMPARE(f.state().PapkaProg, st.prog.path());
        // Showing the window has brought its first paint, which clears this flag. The work tied to
        // that paint, such as starting TimerSobtiy, is therefore done by the time the timers are
        // checked.
        QVERIFY(!f.state().PervPaint);
        QVERIFY(f.parts().GroupBox_Pism->isHidden());
        QVERIFY(f.parts().GroupBox_Sobty->isHidden());
        QCOMPARE(f.parts().PageControl1->tabText(0), CentrTab(QStringLiteral("Почта")));
        QCOMPARE(f.state().Vnimanie, QStringLiteral("Внимание"));
        QCOMPARE(f.parts().GroupBox_NastrSob->Time_Sob->text(), QStringLiteral("00:00"));
        // Timers: the blink timer runs from the start, the reminder timer from the first paint.
        QVERIFY(f.parts().Timer_MorgIcon.isActive());
        QCOMPARE(f.parts().Timer_MorgIcon.interval(), 700);
        QVERIFY(!f.parts().Timer_ProvPotok.isActive());
        QCOMPARE(f.parts().Timer_ProvPotok.interval(), 10000);
        QVERIFY(f.parts().Timer_ProvEm.isActive()); // switched on by the settings fill
        QCOMPARE(f.parts().Timer_ProvEm.interval(), 1000);
        QVERIFY(f.parts().TimerSobtiy.isActive());
        QCOMPARE(f.parts().TimerSobtiy.interval(), 1000);
        QVERIFY(!f.parts().TrayIcon->isTrayVisible());
        QVERIFY(f.isVisible());

        f.close();
        QVERIFY(f.isFinished());
        QCOMPARE(st.quits, 1);
        QCOMPARE(st.dialogs.beeps, 1);
        // Nothing was changed, so closing neither asks nor saves: a first start that is simply
        // closed leaves no data file behind, in the program folder or in the current one.
        QCOMPARE(st.filesWritten(), QStringList());
    }

    void vTrayHidesAfterFirstPaint() {
        Start st;
        TAAForm1& f = st.create();
        // Set between create() and the first paint. It takes effect because the paint handling
        // reads the setting from the state at that moment; set after the window is shown, it would
        // come too late for this test.
        f.state().Nastr.VTray = true; // as a data file would have set it
        QVERIFY(st.showAndWait());
        QVERIFY(f.parts().TrayIcon->isTrayVisible());
        if (f.parts().TrayIcon->available())
            QVERIFY(!f.isVisible());
        else
            QTRY_VERIFY(f.isMinimized()); // no tray host: minimised, never lost
        // The reminder tick is on: each second, or asleep until its next instant after a tick.
        QVERIFY(f.parts().TimerSobtiy.isActive() || f.parts().ReminderWake.isArmed());

        f.TrayIconDblClick(); // "Открыть"
        QVERIFY(!f.parts().TrayIcon->isTrayVisible());
        QVERIFY(f.isVisible());
        QTRY_VERIFY(!f.isMinimized());
    }

    void minimisingGoesToTheTray() {
        Start st;
        TAAForm1& f = st.create();
        QVERIFY(st.showAndWait());
        f.showMinimized();
        // The window system reports a minimised state through the event loop, possibly some time
        // after the call, so the check is retried. What happens next depends on the desktop: with
        // a tray host the window is hidden, without one it stays minimised so that the user can
        // reach it.
        QTRY_VERIFY(f.parts().TrayIcon->isTrayVisible());
        QVERIFY(f.parts().TrayIcon->available() ? !f.isVisible() : f.isMinimized());
    }

    void restoredFromTheTaskBarShowsTheLetters() {
        Start st;
        TAAForm1& f = st.create();
        QVERIFY(st.showAndWait());
        f.showMinimized();
        QTRY_VERIFY(f.isMinimized());
        // A letter arrived while the window was away; the composition leaves the groups alone.
        f.state().ListPism.push_back(std::make_unique<AListPism>());
        QVERIFY(f.parts().GroupBox_Pism->isHidden());
        // The letter was put straight into the list, past the code that would show it, so the
        // group is still hidden at this point. Restoring the window has to look at the list again,
        // show the group and grow the window from 642 to 812.
        f.showNormal();
        QTRY_VERIFY(!f.isMinimized());
        QVERIFY(!f.parts().GroupBox_Pism->isHidden());
        QCOMPARE(f.height(), 812);
    }

    void skinChosenButNotApplied() {
        {
            Start st;
            QVERIFY(st.saveDataFile([](AppState& s) { s.Nastr.SkinIndex = 44; }));
            TAAForm1& f = st.create();
            QVERIFY(st.showAndWait());
            QCOMPARE(f.parts().SkinData.current(), 44);
            QCOMPARE(f.parts().AdvAlertWindow1->styleName(), QStringLiteral("Office 2010 Silver"));
            // The whole file is kept as bytes, so the comparison after closing covers every
            // setting and not only the skin index. A file that cannot be opened gives an empty
            // array.
            const QByteArray before = [&] {
                QFile file(dataFilePath(st.prog.path()));
                return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            }();
            // Queued before the click, since Button_SkinClick() returns only when the dialog has
            // closed. The checks after it see the choice in the state and the palette at once,
            // though the data file still holds 44.
            answerSkinDialog(45);
            f.Button_SkinClick();
            QCOMPARE(f.parts().SkinData.current(), 45);
            QCOMPARE(f.state().Nastr.SkinIndex, 45);
            QCOMPARE(QApplication::palette().color(QPalette::Window), Skins::palette(45).color(QPalette::Window));
            QCOMPARE(st.dialogs.beeps, 2);
            // Until the settings are applied the alert keeps the style it had.
            QCOMPARE(f.parts().AdvAlertWindow1->styleName(), QStringLiteral("Office 2010 Silver"));

            answerSkinDialog(-1); // cancelled: nothing changes
            f.Button_SkinClick();
            QCOMPARE(f.state().Nastr.SkinIndex, 45);
            // Closing asks about the chosen skin; "do not save" leaves the file as it was.
            st.dialogs.saveAnswer = SaveAnswer::Discard;
            f.close();
            QCOMPARE(st.dialogs.saveQuestions.size(), 1);
            QVERIFY(f.isFinished());
            QFile file(dataFilePath(st.prog.path()));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), before);

            // The next start in the same folder shows the old skin.
            st.dialogs.boxes.clear();
            // The second window is made in the same program folder and reads the same file, so 44
            // shows that the discarded 45 lived in memory only. From here on the test uses `again`
            // and no longer `f`.
            TAAForm1& again = st.create();
            QVERIFY(st.showAndWait());
            QCOMPARE(again.parts().SkinData.current(), 44);
            QCOMPARE(QApplication::palette().color(QPalette::Window), Skins::palette(44).color(QPalette::Window));
            QVERIFY(st.dialogs.boxes.isEmpty());
        }
    }

    // The data file's language is applied again after loading; yazik.txt alone does not decide.
    void dataFileLanguageAfterYazikTxt() {
        // The two sources disagree on purpose: yazik.txt holds the byte 1 and the data file the
        // language 2. YazikTxt keeps the 1 that was read, while the menu text must be the
        // Ukrainian one, so the data file's language wins.
        Start st(QByteArray("\x01", 1));
        QVERIFY(st.saveDataFile([](AppState& s) {
            s.Nastr.Lang = 2;
            s.Nastr.SkinIndex = 80;
        }));
        TAAForm1& f = st.create();
        QCOMPARE(f.state().YazikTxt, 1);
        QCOMPARE(f.state().Nastr.Lang, 2);
        QCOMPARE(f.parts().TrayIcon->Vihod->text(), QStringLiteral("Вихід"));
        QCOMPARE(f.parts().SkinData.current(), 80);
        QCOMPARE(f.parts().AdvAlertWindow1->styleName(), QStringLiteral("Windows 8"));
    }

    // The texts are picked from different places, a page tab, the tray menu, a list header and
    // button hints, so a part the language change does not reach shows up. The first row passes a
    // null array, for which Start writes no file.
    void startUpLanguage_data() {
        QTest::addColumn<QByteArray>("yazikTxt");
        QTest::addColumn<QString>("mailTab");
        QTest::addColumn<QString>("vihod");
        QTest::addColumn<QString>("loginHeader");
        QTest::addColumn<QString>("addHint");
        QTest::addRow("no yazik.txt") << QByteArray() << "Почта"
                                      << "Выход"
                                      << "Логин"
                                      << " Добавить ";
        QTest::addRow("byte 1: Belarusian") << QByteArray("\x01", 1) << "Асноўныя"
                                            << "Вынахад"
                                            << "Лагін"
                                            << " Дадаць ";
        QTest::addRow("byte 2: Ukrainian") << QByteArray("\x02", 1) << "Основні"
                                           << "Вихід"
                                           << "Логін"
                                           << " Додати ";
        // The file is read as a raw byte, not as a digit. The character "1" is the byte 49, which
        // is no known language, so the texts stay Russian.
        QTest::addRow("the character 1 is ignored") << QByteArray("1") << "Почта"
                                                    << "Выход"
                                                    << "Логин"
                                                    << " Добавить ";
    }
    void startUpLanguage() {
        QFETCH(QByteArray, yazikTxt);
        QFETCH(QString, mailTab);
        QFETCH(QString, vihod);
        QFETCH(QString, loginHeader);
        QFETCH(QString, addHint);
        Start st(yazikTxt);
        TAAForm1& f = st.create();
        QCOMPARE(f.parts().PageControl1->tabText(0), CentrTab(mailTab));
        QCOMPARE(f.parts().TrayIcon->Vihod->text(), vihod);
        QCOMPARE(f.parts().GroupBox_NastrEm->ListView_Em->model()->headerData(0, Qt::Horizontal).toString(),
                 loginHeader);
        QCOMPARE(f.parts().GroupBox_NastrEm->Button_Dobav->toolTip(), addHint);
        QCOMPARE(f.parts().GroupBox_NastrSob->Button_DobavSob->toolTip(), addHint);
        QVERIFY(st.dialogs.boxes.isEmpty());
    }

    void languageFileReachesTheWindow() {
        Start st;
        TAAForm1& f = st.create();
        QStringList lines;
        // Every line carries its own index, so a control's text tells which line of the table it
        // took: "L49" on the second tab means index 49. A control wired to a neighbouring line
        // would be caught at once.
        for (int i = 0; i < 90; ++i)
            lines << QStringLiteral("L%1").arg(i);
        QVERIFY(writeLanguageFile(st.prog.filePath("x.lng"), lines));
        // Only the bare name is stored, while the file was written to the program folder. The
        // current folder is a different, empty one, so the lines can only arrive if the name is
        // resolved against the program folder.
        f.state().Nastr.FileLang = QStringLiteral("x.lng");
        f.applyWindowLanguage();
        QCOMPARE(f.parts().PageControl1->tabText(1), CentrTab(QStringLiteral("L49")));
        QCOMPARE(f.parts().Panel_Nastr->Check_VklSystBezop->text(), QStringLiteral("L89"));
        QCOMPARE(f.parts().GroupBox_Sobty->title(), QStringLiteral("L61"));
        QCOMPARE(f.parts().PasswordDialog->windowTitle(), QStringLiteral("L87"));
        // The colon is added by the dialog to the line from the table, so a language file must not
        // bring its own.
        QCOMPARE(f.parts().PasswordDialog->label(), QStringLiteral("L20:"));
        QCOMPARE(f.parts().ScrollBox_NNP->Label_NPOpis[10]->text(), QStringLiteral("L13"));
        QCOMPARE(f.parts().Panel_Nastr->Label_lang->text(), QStringLiteral("Язык / Language")); // never translated
        QCOMPARE(f.parts().GroupBox_Sobty->ListView_Sobty->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("L51"));
    }

    // A language file's lines are shown as written, markup and all: on every label, caption and
    // hint the window sets from the table.
    void languageLinesAreNeverMarkup() {
        Start st;
        TAAForm1& f = st.create();
        QStringList lines;
        for (int i = 0; i < 90; ++i)
            lines << QStringLiteral("<b>L%1</b>").arg(i);
        // Lines that must fit fewer than ten characters get the shortest markup Qt still detects.
        for (int i : {54, 55, 56, 57, 58, 59, 60, 64})
            lines[i] = QStringLiteral("<b>");
        QVERIFY(writeLanguageFile(st.prog.filePath("markup.lng"), lines));
        f.state().Nastr.FileLang = QStringLiteral("markup.lng");
        f.applyWindowLanguage();
        QVERIFY(st.dialogs.boxes.isEmpty());
        QCOMPARE(f.parts().GroupBox_NastrEm->Label_PNDomain->text(), QStringLiteral("<b>L16</b>"));

        // What a user would read: the label's or the hint's text as Qt renders it.
        auto shown = [](const QString& text, bool rich) {
            // Lets Qt do the rendering instead of guessing at it. "<b>L16</b>" comes out unchanged
            // as plain text but as "L16" when taken for HTML, and that difference is what the
            // loops below detect. Trimming allows for the blanks around the hints.
            QTextDocument d;
            if (rich)
                d.setHtml(text);
            else
                d.setPlainText(text);
            return d.toPlainText().trimmed();
        };
        int labels = 0, hints = 0;
        for (const QLabel* l : f.findChildren<QLabel*>()) {
            // Only a text that equals a table line exactly is looked at. A label that adds
            // something to its line, like the password dialog's with its colon, is passed over
            // here and checked by itself further down.
            if (!lines.contains(l->text()))
                continue;
            ++labels;
            // Follows QLabel's own rule: RichText is always rendered as markup, AutoText only if
            // the text looks like it, PlainText not at all. A label left at the AutoText default
            // would fail for these lines.
            const bool rich =
                l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
            QVERIFY2(shown(l->text(), rich) == l->text(), qPrintable(l->objectName()));
        }
        for (const QWidget* w : f.findChildren<QWidget*>()) {
            const QString tip = w->toolTip();
            // A tooltip has no text format to set; Qt decides from the text itself. To be shown
            // literally a line has to be escaped, so both forms are collected: the raw one, which
            // would render without its tags and fail, and the escaped one, which renders back to
            // the line.
            if (!tip.contains(QStringLiteral("<b>")) && !tip.contains(QStringLiteral("&lt;b&gt;")))
                continue;
            ++hints;
            QVERIFY2(lines.contains(shown(tip, Qt::mightBeRichText(tip))), qPrintable(w->objectName()));
        }
        // The loops pass over whatever does not match and would succeed with nothing found, so
        // these lower bounds make sure that the labels and hints were really there to be checked.
        QVERIFY(labels >= 20); // the table's labels, the links page's eleven descriptions among them
        QVERIFY(hints >= 9);
        QCOMPARE(shown(f.parts().GroupBox_NastrEm->Button_Dobav->toolTip(), true), QStringLiteral("<b>L21</b>"));
        const auto* passLabel = f.parts().PasswordDialog->findChild<QLabel*>(QStringLiteral("PasswordDialog_Label"));
        QVERIFY(passLabel);
        QCOMPARE(passLabel->text(), QStringLiteral("<b>L20</b>:"));
        QCOMPARE(passLabel->textFormat(), Qt::PlainText);
    }

    // Every target of the language list, and the controls the other parts wire, exist by name.
    void everyNamedControlExists() {
        Start st;
        TAAForm1& f = st.create();
        // Targets are found by object name, so a control renamed in the window but not in the list
        // would just stop being translated. Going through the whole list turns that into a failure
        // that names the missing object.
        for (const LanguageListEntry& p : applicationList())
            for (const LanguageTarget& c : p.targets)
                QVERIFY2(f.findChild<QObject*>(c.object), qPrintable(c.object));
        const char* others[] = {"Combo_PNDomain",
                                "Edit_UrlVhod",
                                "Edit_PNLogin",
                                "PasswordEdit_PNParol",
                                "Edit_PNHostIMAP",
                                "Spin_PNPortIMAP",
                                "ScrollBarH_DopOt",
                                "ScrollBarV_DopOt",
                                "ListView_Pism",
                                "ScrollBarH_Pism",
                                "Spin_ProvEmSek",
                                "Spin_VremPokVspOkn",
                                "Edit_FZvuk",
                                "Spin_PovtorZvukI",
                                "OfficeComboBox_lang",
                                "Edit_lang",
                                "Label_lang",
                                "Edit_PassZapusk",
                                "Time_Sob",
                                "Date_Sob",
                                "Edit_Sob",
                                "ScrollBar_SobH",
                                "Spin_ZaSkolkPredupr",
                                "Edit_FZvukN",
                                "Spin_PovtorZvukIN",
                                "ScrollBarH_Sobty",
                                "PopupMenu1",
                                "PasswordDialog",
                                "LinkLabel_NP1",
                                "LinkLabel_NP11",
                                "Button_NP11"};
        // These names are checked apart from the language list. The name is also the failure
        // message, so it is plain which control is missing.
        for (const char* name : others)
            QVERIFY2(f.findChild<QObject*>(QString::fromLatin1(name)), name);
        QCOMPARE(f.parts().GroupBox_NastrEm->Spin_PNPortIMAP->value(), 993);
        QCOMPARE(f.parts().GroupBox_NastrEm->Spin_PNPortIMAP->maximum(), 99999);
        QCOMPARE(f.parts().Panel_Nastr->Spin_ProvEmSek->minimum(), 30);
        QCOMPARE(f.parts().Panel_Nastr->Spin_ProvEmSek->maximum(), 86400);
        QCOMPARE(f.parts().Panel_NastrN->Spin_ZaSkolkPredupr->maximum(), 60);
        QCOMPARE(f.parts().Panel_NastrN->Spin_PovtorZvukIN->maximum(), 999);
        QCOMPARE(f.parts().Panel_Nastr->OfficeComboBox_lang->count(), 3);
        QCOMPARE(f.parts().Panel_Nastr->OfficeComboBox_lang->itemData(2).toInt(), 2);
        QVERIFY(f.parts().GroupBox_NastrEm->PasswordEdit_PNParol->echoMode() == QLineEdit::Password);
        QCOMPARE(f.parts().GroupBox_NastrEm->ListView_Em->columnWidth(0), 150);
        QCOMPARE(f.parts().GroupBox_NastrSob->ListView_Sob->columnWidth(1), 290);
    }

    void trayMenuInOrder() {
        Start st;
        TAAForm1& f = st.create();
        QStringList names;
        // Separators are left out, so they may be moved or added freely; only the order of the
        // real entries is fixed here.
        for (QAction* a : f.parts().TrayIcon->PopupMenu1->actions())
            if (!a->isSeparator())
                names << a->objectName();
        QCOMPARE(names, (QStringList{"ObnovProvEm", "OtkrProg", "PokazSoob", "Clear_Soob", "Vihod"}));
        QCOMPARE(f.parts().TrayIcon->ObnovProvEm->text(), QStringLiteral("Проверить"));
        QCOMPARE(f.parts().TrayIcon->Clear_Soob->text(), QStringLiteral("Очистить сообщения"));
        f.parts().TrayIcon->Vihod->trigger();
        QCOMPARE(st.quits, 1);
        // The program has already ended through the menu, so closing the window afterwards must
        // not run the end again: the count stays at 1.
        f.close(); // the end runs once
        QCOMPARE(st.quits, 1);
    }

    void clearMessagesFromTheTrayMenu() {
        Start st;
        TAAForm1& f = st.create();
        f.parts().AdvAlertWindow1->addMessage("a");
        // The alert is put on the screen before the clearing, since the test is about taking it
        // away again: emptying the list of messages alone would leave a frame with nothing in it.
        f.parts().AdvAlertWindow1->showAlert();
        f.state().ListVidSoob.push_back({2, nullptr});
        f.state().IdetSob = true;
        f.parts().TrayIcon->setHint("x");
        f.parts().TrayIcon->Clear_Soob->trigger();
        QCOMPARE(f.parts().AdvAlertWindow1->count(), 0);
        QVERIFY(!f.parts().AdvAlertWindow1->isVisible()); // no empty frame left on the screen
        QVERIFY(f.state().ListVidSoob.empty());
        QVERIFY(!f.state().IdetSob);
        QVERIFY(f.parts().TrayIcon->hint().isEmpty());
        // The same entry is tried twice, first with no message, when it must not open an empty
        // alert, and then with one, when it must.
        f.parts().TrayIcon->PokazSoob->trigger();
        QVERIFY(!f.parts().AdvAlertWindow1->isVisible()); // nothing to show
        f.parts().AdvAlertWindow1->addMessage("b");
        f.parts().TrayIcon->PokazSoob->trigger();
        QVERIFY(f.parts().AdvAlertWindow1->isVisible());
        QCOMPARE(st.dialogs.beeps, 3);
    }

    void pageSizes() {
        Start st;
        TAAForm1& f = st.create();
        // The argument 1 shows both groups and sets the height to 812, and 0 brings it back to
        // 642. This works on a window that has not been shown yet, hence isHidden(), which reads
        // the widget's own flag, rather than isVisible().
        f.ObnovPaneli(1);
        QCOMPARE(f.height(), 812);
        QVERIFY(!f.parts().GroupBox_Pism->isHidden() && !f.parts().GroupBox_Sobty->isHidden());
        f.ObnovPaneli(0);
        QCOMPARE(f.height(), 642);
        // The links page fits the window: choosing it and coming back keeps the size and the place.
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // Read only once the window is exposed, when the window system has given it its place.
        // Taken earlier, it could differ later for reasons that have nothing to do with the change
        // of page.
        const QRect before = f.geometry();
        QCOMPARE(before.size(), QSize(535, 642));
        f.parts().PageControl1->setCurrentIndex(2);
        QCOMPARE(f.geometry(), before);
        LinksPage& links = *f.parts().ScrollBox_NNP;
        // The page is laid out after the tab change, through the event loop, so the width is
        // waited for. The checks below read geometry directly and would otherwise see the widgets
        // where they stood before the layout.
        QTRY_VERIFY(links.widget()->width() <= links.viewport()->width()); // laid out
        QCOMPARE(links.horizontalScrollBar()->maximum(), 0);               // nothing hides to the right
        // QRect::right() is left + width - 1, the last column inside the widget: at x 10 and 100
        // wide it is 109. Hence the strict comparison, as a viewport of 110 would just hold it.
        for (QWidget* w : links.widget()->findChildren<QWidget*>())
            QVERIFY2(w->geometry().right() < links.viewport()->width(), qPrintable(w->objectName()));
        f.parts().PageControl1->setCurrentIndex(0);
        QCOMPARE(f.geometry(), before);
    }

    // The links page says what it lists, in the interface language.
    void linksPageHeading_data() {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("heading");
        QTest::addRow("Russian") << 0 << QStringLiteral("Программы, на которых построена Lorvu Mail");
        QTest::addRow("Belarusian") << 1 << QStringLiteral("Праграмы, на якіх пабудавана Lorvu Mail");
        QTest::addRow("Ukrainian") << 2 << QStringLiteral("Програми, на яких побудовано Lorvu Mail");
    }
    void linksPageHeading() {
        QFETCH(int, lang);
        QFETCH(QString, heading);
        Start st;
        TAAForm1& f = st.create();
        f.state().Nastr.Lang = quint8(lang);
        f.applyWindowLanguage();
        QCOMPARE(f.parts().ScrollBox_NNP->heading()->text(), heading);
        // The window is not shown in this test, so isVisible() would be false for any widget.
        // isVisibleTo() asks whether the heading would be seen if the page itself were shown.
        QVERIFY(f.parts().ScrollBox_NNP->heading()->isVisibleTo(f.parts().ScrollBox_NNP));
    }

    void helpThanksAndLinks() {
        Start st;
        TAAForm1& f = st.create();
        f.parts().Panel_Nastr->Button_Help->click();
        f.parts().Panel_Nastr->Poblagodar->click();
        f.parts().ScrollBox_NNP->Button_NP[1]->click();
        f.parts().ScrollBox_NNP->Button_NP[0]->click();
        // The rig's shell records what would have been opened, in the order of the clicks. Entry 1
        // of the links page leads to a web address, while entry 0 opens the same help file from
        // the program folder as the help button does.
        QCOMPARE(st.shell.opened,
                 (QStringList{st.prog.filePath("LorvuMail_help.html"), st.prog.filePath("LorvuMail_thanks.html"),
                              "https://www.qt.io/", st.prog.filePath("LorvuMail_help.html")}));
        QCOMPARE(st.dialogs.beeps, 4);
        QCOMPARE(LinksPage::kEntries, 11);
    }

    void alertSizeFollowsTheSetting() {
        Start st;
        TAAForm1& f = st.create();
        // The expected size is worked out from the real primary screen by the function that gives
        // the alert sizes, so the test holds on a display of any resolution.
        const QSize screen = QGuiApplication::primaryScreen()->size();
        QCOMPARE(f.parts().AdvAlertWindow1->size(), Skins::alertSize(false, screen));
        f.state().Nastr.OtobrTextEm = true;
        // The size is chosen together with the style: StilOkna() reads OtobrTextEm from the state,
        // so the changed setting shows in the alert after this call.
        f.StilOkna(77);
        QCOMPARE(f.parts().AdvAlertWindow1->size(), Skins::alertSize(true, screen));
        QCOMPARE(f.parts().AdvAlertWindow1->styleName(), QStringLiteral("Windows 7"));
    }

    void vydelitStrokuEnablesCheckAll() {
        Start st;
        TAAForm1& f = st.create();
        VirtualListView* v = f.parts().GroupBox_NastrEm->ListView_Em;
        f.state().ListEm.push_back(f.state().newAccount());
        f.state().ListEm.push_back(f.state().newAccount());
        // The accounts were put straight into the state, behind the view's back, so the rows must
        // be reset before one is selected. The same is needed below after an account is taken
        // away.
        f.accounts().resetRows();
        // With two accounts the last row is 1, so the request for row 5 is brought down to it.
        // Selecting also refreshes the check-all box, which is enabled with two accounts and
        // disabled once a single one is left.
        f.accounts().VydelitStroku(5, true); // past the end: the last row
        QCOMPARE(v->selectedRow(), 1);
        QVERIFY(f.parts().Panel_Nastr->Check_ProvVseSrazu->isEnabled());
        f.state().ListEm.pop_back();
        f.accounts().resetRows();
        f.accounts().VydelitStroku(0, true);
        QVERIFY(!f.parts().Panel_Nastr->Check_ProvVseSrazu->isEnabled());
    }
};

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
