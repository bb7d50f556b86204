// The reminders page of the real main window on the offscreen platform, at instants set by a fake
// clock: typing and the three buttons, choosing a row, sorting by a header, double clicks on the
// time and date fields, live colours, and the scheduler's tick reaching the alert, the tray, the
// event log and the data file, which is read back after a removal.
#include "AlertWindow.h"
#include "DataFile.h"
#include "EventsGroup.h"
#include "FakeClock.h"
#include "MailFakes.h"
#include "RemindersController.h"
#include "RemindersGroup.h"
#include "SystemTray.h"
#include "WindowRig.h"

#include <QApplication>

#include <QCalendarWidget>
#include <QDir>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

namespace {

const QDate kMonday(2026, 12, 14);

// Account passwords are not involved here; the file is read back without any.
struct Page : WindowRig {
    FakeClock clock{QDateTime(kMonday, QTime(10, 0))};
    PlainProtection protection;
    FakeSoundPlayer player;
    RemindersGroup* g = nullptr;

    Page() { build(); }
    // A page over a data file written beforehand.
    explicit Page(const std::function<void(AppState&)>& saved) {
        services.protection = &protection;
        [&] { QVERIFY(saveDataFile(saved)); }();
        build();
    }
    void build() {
        services.quit = [] {};
        services.clock = &clock;
        services.protection = &protection;
        services.player = &player;
        create();
        g = parts().GroupBox_NastrSob;
    }
    void show() {
        QVERIFY(showAndWait());
        parts().PageControl1->setCurrentIndex(1);
    }
    QAbstractItemModel* sob() const { return g->ListView_Sob->model(); }
    QAbstractItemModel* sobty() const { return form->parts().GroupBox_Sobty->ListView_Sobty->model(); }
    QString cell(int row, int col) const { return sob()->index(row, col).data().toString(); }
    void fill(const QString& name, const QString& time, const QString& date, std::initializer_list<int> days = {}) {
        g->Edit_Sob->setText(name);
        g->Time_Sob->setText(time);
        g->Date_Sob->setText(date);
        for (QCheckBox* c : g->weekdayBoxes())
            c->setChecked(false);
        for (int d : days)
            g->weekdayBoxes()[size_t(d - 1)]->setChecked(true);
    }
    void clickRow(int row) {
        QAbstractItemView* v = g->ListView_Sob;
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(sob()->index(row, 1)).center());
    }
    void tickAt(const QTime& t) {
        clock.set(QDateTime(kMonday, t));
        form->TimerSobtiyTimer();
    }
    QStringList names() const {
        QStringList out;
        for (const auto& s : form->state().ListSob)
            out << s->Name;
        return out;
    }
    QStringList fileReminders() {
        AppState back;
        PlainProtection p;
        const auto r = ReadDataFile(dataFilePath(prog.path()), back, p);
        [&] { QCOMPARE(int(r.status), int(DataFileReadResult::Read)); }();
        QStringList names;
        for (const auto& s : back.ListSob)
            names << s->Name;
        return names;
    }
    AListSob& addDated(const QString& name, QDate d, QTime t) {
        auto r = std::make_unique<AListSob>();
        r->Name = name;
        r->Date = DateToDayNumber(d);
        r->Time = t.msecsSinceStartOfDay() / 86400000.0;
        form->state().ListSob.push_back(std::move(r));
        return *form->state().ListSob.back();
    }
};

} // namespace

class TestRemindersPage : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;
private Q_SLOTS:
    void initTestCase() {
        // Dates in the Russian short form; the user's private folder kept inside the test.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        qputenv("XDG_DATA_HOME", m_home.path().toLocal8Bit());
    }

    void addEditSortDelete() {
        Page p;
        p.show();
        QCOMPARE(p.g->Time_Sob->text(), QStringLiteral("00:00")); // start-up zeros
        QCOMPARE(p.sob()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Время, Дата"));

        // The first hour digit left blank.
        p.fill(QStringLiteral("Врач"), QString(), QStringLiteral("15.12.2026"));
        p.g->Time_Sob->setFocus();
        p.g->Time_Sob->home(false);
        QTest::keyClicks(p.g->Time_Sob, QStringLiteral(" 705"));
        QCOMPARE(p.g->Time_Sob->displayText(), QStringLiteral(" 7:05"));
        p.g->Button_DobavSob->click();
        QCOMPARE(p.g->Time_Sob->text(), QStringLiteral("07:05"));
        QCOMPARE(p.sob()->rowCount(), 1);
        QCOMPARE(p.cell(0, 0), QStringLiteral("07:05  15.12.2026"));
        QCOMPARE(p.cell(0, 1), QStringLiteral("Врач"));
        QCOMPARE(p.cell(0, 2), QStringLiteral("21:05"));
        QCOMPARE(p.g->ListView_Sob->selectedRow(), 0);

        p.fill(QStringLiteral("Зарядка"), QStringLiteral("10:30"), QString(), {1});
        p.g->Button_DobavSob->click();
        QCOMPARE(p.sob()->rowCount(), 2);
        QCOMPARE(p.cell(1, 0), QStringLiteral("10:30, Пн"));
        QCOMPARE(p.cell(1, 2), QStringLiteral("30:00"));
        QCOMPARE(p.sob()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(151, 255, 173));
        QCOMPARE(p.g->ListView_Sob->selectedRow(), 1);

        // Refused silently: nothing typed as the text.
        p.fill(QString(), QStringLiteral("11:00"), QString(), {2});
        p.g->Button_DobavSob->click();
        QCOMPARE(p.sob()->rowCount(), 2);

        // A click fills the fields; Edit changes the record in place.
        p.clickRow(0);
        QCOMPARE(p.g->Edit_Sob->text(), QStringLiteral("Врач"));
        QCOMPARE(p.g->Time_Sob->text(), QStringLiteral("07:05"));
        QCOMPARE(p.g->Date_Sob->text(), QStringLiteral("15.12.2026"));
        QVERIFY(!p.g->Check_Pn->isChecked());
        p.g->Edit_Sob->setText(QStringLiteral("Анализы"));
        p.g->Button_RedaktSob->click();
        QCOMPARE(p.cell(0, 1), QStringLiteral("Анализы"));
        QCOMPARE(p.sob()->rowCount(), 2);

        // A header click sorts by that column.
        QHeaderView* h = p.g->ListView_Sob->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(2) + 5, 5));
        QCOMPARE(p.cell(0, 1), QStringLiteral("Зарядка"));
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(2) + 5, 5));
        QCOMPARE(p.cell(0, 1), QStringLiteral("Анализы"));

        // Delete asks with the text field's text and removes the selected row.
        p.clickRow(1);
        p.g->Edit_Sob->setText(QStringLiteral("что-то"));
        p.dialogs.answer = true;
        p.g->Button_UdalSob->click();
        QCOMPARE(p.dialogs.boxes.last().text, QStringLiteral("Вы действительно хотите удалить событие: что-то ?"));
        QCOMPARE(p.sob()->rowCount(), 1);
        QCOMPARE(p.cell(0, 1), QStringLiteral("Анализы"));
        QCOMPARE(p.g->ListView_Sob->selectedRow(), 0);
    }

    void doubleClicksAndCalendar() {
        Page p;
        p.show();
        p.clock.set(QDateTime(QDate(2026, 3, 5), QTime(8, 7, 40)));
        QTest::mouseDClick(p.g->Time_Sob, Qt::LeftButton);
        QCOMPARE(p.g->Time_Sob->text(), QStringLiteral("08:07"));
        QTest::mouseDClick(p.g->Date_Sob, Qt::LeftButton);
        QCOMPARE(p.g->Date_Sob->text(), QStringLiteral("05.03.2026"));
        Q_EMIT p.g->Date_Sob->calendar()->clicked(QDate(2026, 12, 20));
        QCOMPARE(p.g->Date_Sob->text(), QStringLiteral("20.12.2026"));
        QCOMPARE(p.g->Date_Sob->calendar()->firstDayOfWeek(), Qt::Monday);
    }

    void liveCountdownAndColours() {
        Page p;
        p.form->state().Nastr.UdalProshSob = false;
        p.addDated(QStringLiteral("Совещание"), kMonday, QTime(11, 30));
        p.form->reminders().resetRows();
        p.show();
        QCOMPARE(p.form->parts().TimerSobtiy.interval(), 1000);
        QVERIFY(p.form->parts().TimerSobtiy.isActive()); // switched on by the first paint
        p.form->parts().TimerSobtiy.stop();              // the test ticks by hand
        QCOMPARE(p.cell(0, 2), QStringLiteral("01:30"));
        QVERIFY(!p.sob()->index(0, 0).data(Qt::BackgroundRole).isValid());
        p.tickAt(QTime(11, 0));
        QCOMPARE(p.cell(0, 2), QStringLiteral("30:00"));
        QCOMPARE(p.sob()->index(0, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(151, 255, 173));
        p.tickAt(QTime(11, 35));
        QCOMPARE(p.cell(0, 2), QStringLiteral("- 05:00"));
        QCOMPARE(p.sob()->index(0, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
    }

    void loadedAtStartUp() {
        Page p([](AppState& s) {
            auto r = std::make_unique<AListSob>();
            r->Name = QStringLiteral("Зарядка");
            r->Time = 7 / 24.0;
            r->DnNedel[1] = true; // Tuesday
            s.ListSob.push_back(std::move(r));
        });
        QCOMPARE(p.sob()->rowCount(), 1);
        QCOMPARE(p.cell(0, 0), QStringLiteral("07:00, Вт"));
        QCOMPARE(p.cell(0, 2), QStringLiteral("21:00")); // time left computed at start-up
        QVERIFY(!p.form->state().ListSob[0]->BilSoob);
    }

    // A passed reminder leaves the list under the user's selection, and a header click reorders
    // the list around it: the highlight stays with the reminder the user chose (or goes with it),
    // and Edit and Delete act on that one or on nothing. Sorted by "Событие" the list reads
    // Врач, Завтра, Старое; Старое passes at the tick.
    void passedReminderKeepsTheChoice_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("sortFirst"); // a header click, before the choice or after it
        QTest::addColumn<bool>("chooseBeforeSort");
        QTest::addColumn<QStringList>("afterEdit");
        QTest::addColumn<QStringList>("afterDelete");
        const QString old = QStringLiteral("Старое"), doc = QStringLiteral("Врач"), tom = QStringLiteral("Завтра");
        const QString changed = QStringLiteral(" (изм.)");
        QTest::addRow("one above the chosen passes")
            << doc << false << false << QStringList{doc + changed, tom} << QStringList{tom};
        QTest::addRow("the chosen one passes")
            << old << false << false << QStringList{doc, tom} << QStringList{doc, tom};
        QTest::addRow("sorted, then chosen, then one passes")
            << tom << true << false << QStringList{doc, tom + changed} << QStringList{doc};
        QTest::addRow("chosen, then sorted, then one passes")
            << doc << true << true << QStringList{doc + changed, tom} << QStringList{tom};
        QTest::addRow("chosen, then sorted, then the chosen one passes")
            << old << true << true << QStringList{doc, tom} << QStringList{doc, tom};
    }
    void passedReminderKeepsTheChoice() {
        QFETCH(QString, chosen);
        QFETCH(bool, sortFirst);
        QFETCH(bool, chooseBeforeSort);
        QFETCH(QStringList, afterEdit);
        QFETCH(QStringList, afterDelete);
        Page p;
        p.addDated(QStringLiteral("Старое"), kMonday, QTime(10, 30));
        p.addDated(QStringLiteral("Врач"), kMonday.addDays(1), QTime(9, 0));
        p.addDated(QStringLiteral("Завтра"), kMonday.addDays(2), QTime(9, 0));
        p.form->reminders().resetRows();
        p.show();
        p.form->parts().TimerSobtiy.stop();
        const auto choose = [&] {
            p.clickRow(int(p.names().indexOf(chosen)));
            QCOMPARE(p.g->Edit_Sob->text(), chosen);
        };
        const auto selectedName = [&] {
            const int sel = p.g->ListView_Sob->selectedRow();
            return sel < 0 ? QString() : p.cell(sel, 1);
        };
        if (!sortFirst || chooseBeforeSort)
            choose();
        if (sortFirst) {
            QHeaderView* h = p.g->ListView_Sob->horizontalHeader();
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 5, 5));
            QCOMPARE(p.names(), (QStringList{"Врач", "Завтра", "Старое"}));
            if (chooseBeforeSort)
                QCOMPARE(selectedName(), chosen);
            else
                choose();
        }

        p.tickAt(QTime(10, 35)); // Старое has passed and is removed
        QCOMPARE(p.sob()->rowCount(), 2);
        QCOMPARE(selectedName(), chosen == QStringLiteral("Старое") ? QString() : chosen);

        p.g->Edit_Sob->setText(chosen + QStringLiteral(" (изм.)"));
        p.g->Button_RedaktSob->click();
        QCOMPARE(p.names(), afterEdit);
        p.dialogs.answer = true;
        p.g->Button_UdalSob->click();
        QCOMPARE(p.names(), afterDelete);
        // What the list shows is what the data file will hold.
        for (int row = 0; row < p.sob()->rowCount(); ++row)
            QCOMPARE(p.cell(row, 1), afterDelete[row]);
    }

    // An alert selects and shows the newest log row, but takes the keyboard only from nobody:
    // not while the log is on a hidden page, and not from a field the user is typing in.
    void alertTakesFocusOnlyWhenFree_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("focused"); // object name of the widget holding the focus
        QTest::addColumn<bool>("logTakesFocus");
        QTest::addRow("typing a password on the mail page") << 0 << QStringLiteral("PasswordEdit_PNParol") << false;
        QTest::addRow("a button on the mail page") << 0 << QStringLiteral("Button_Prim") << false;
        QTest::addRow("typing a reminder's text") << 1 << QStringLiteral("Edit_Sob") << false;
        QTest::addRow("the reminder list on its page") << 1 << QStringLiteral("ListView_Sob") << true;
    }
    void alertTakesFocusOnlyWhenFree() {
        QFETCH(int, page);
        QFETCH(QString, focused);
        QFETCH(bool, logTakesFocus);
        Page p;
        p.addDated(QStringLiteral("Врач"), kMonday, QTime(10, 1));
        p.form->reminders().resetRows();
        p.show();
        p.form->parts().TimerSobtiy.stop();
        p.form->parts().PageControl1->setCurrentIndex(page);
        p.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
        auto* field = p.form->findChild<QWidget*>(focused);
        QVERIFY(field);
        field->setFocus();
        QCOMPARE(p.form->focusWidget(), field);

        p.tickAt(QTime(10, 1));
        QCoreApplication::processEvents();
        // The main window's own focus: the alert window may be the active one for a moment.
        VirtualListView* log = p.form->parts().GroupBox_Sobty->ListView_Sobty;
        QCOMPARE(log->selectedRow(), 0);
        QCOMPARE(p.form->focusWidget() == log, logTakesFocus);
        if (!logTakesFocus)
            QCOMPARE(p.form->focusWidget(), field);
    }

    void tickAlertsLogsRemovesAndSaves() {
        Page p;
        p.addDated(QStringLiteral("Старое"), kMonday.addDays(-1), QTime(9, 0));
        p.addDated(QStringLiteral("Врач"), kMonday, QTime(10, 1));
        p.addDated(QStringLiteral("Завтра"), kMonday.addDays(1), QTime(9, 0));
        p.form->reminders().resetRows();
        p.show();
        p.form->parts().TimerSobtiy.stop();
        QVERIFY(!p.form->parts().GroupBox_Sobty->isVisible());

        p.tickAt(QTime(10, 1));
        // The passed one is gone and the file holds the others.
        QCOMPARE(p.sob()->rowCount(), 2);
        QCOMPARE(p.fileReminders(), (QStringList{"Врач", "Завтра"}));
        // Врач is announced: alert, kind 2, tray, log row selected, panels shown, blinking on.
        QCOMPARE(p.form->parts().AdvAlertWindow1->count(), 1);
        QCOMPARE(p.form->state().ListVidSoob.size(), 1u);
        QCOMPARE(p.form->state().ListVidSoob[0].Vid, 2);
        QCOMPARE(p.form->parts().TrayIcon->hint(), QStringLiteral("Врач"));
        QVERIFY(p.form->state().IdetSob);
        QVERIFY(p.form->parts().Timer_MorgIcon.isActive());
        QCOMPARE(p.player.files, QStringList{QDir(p.prog.path()).filePath(QStringLiteral("budilnik.wav"))});
        QVERIFY(p.form->parts().GroupBox_Sobty->isVisible());
        QCOMPARE(p.sobty()->rowCount(), 1);
        QCOMPARE(p.sobty()->index(0, 0).data().toString(), QStringLiteral("14.12.2026   10:01:00"));
        QCOMPARE(p.sobty()->index(0, 1).data().toString(), QStringLiteral("Врач"));
        QCOMPARE(p.form->parts().GroupBox_Sobty->ListView_Sobty->selectedRow(), 0);

        // A second later it has passed and goes too; the file follows.
        p.tickAt(QTime(10, 1, 1));
        QCOMPARE(p.sob()->rowCount(), 1);
        QCOMPARE(p.fileReminders(), QStringList{QStringLiteral("Завтра")});
        QCOMPARE(p.sobty()->rowCount(), 1);
    }

    // The save after a removal fails (a folder stands where the file goes): the reason reaches the
    // application's error box, the reminder stays removed, and the next tick goes on as usual.
    void failedSaveAfterRemovalShowsTheError() {
        Page p;
        p.addDated(QStringLiteral("Старое"), kMonday.addDays(-1), QTime(9, 0));
        p.addDated(QStringLiteral("Завтра"), kMonday.addDays(1), QTime(9, 0));
        p.form->reminders().resetRows();
        p.show();
        p.form->parts().TimerSobtiy.stop();
        QVERIFY(QDir(p.prog.path()).mkdir(kDataFileName));

        p.tickAt(QTime(10, 1));
        QCOMPARE(p.names(), QStringList{QStringLiteral("Завтра")});
        QCOMPARE(p.errors.size(), 1);
        QVERIFY2(p.errors[0].contains(dataFilePath(p.prog.path())), qPrintable(p.errors[0]));
        QVERIFY(p.dialogs.boxes.isEmpty());
        p.tickAt(QTime(10, 2));
        QCOMPARE(p.errors.size(), 1);
    }
};

QTEST_MAIN(TestRemindersPage)
#include "tst_reminderspage.moc"
