// The reminder editor's decisions: what Add, Edit and Delete accept and refuse, the repeat
// warnings, the fields shown for a chosen reminder, and sorting by a column.
#include "Clock.h"
#include "FakeClock.h"
#include "Fakes.h"
#include "LanguageTables.h"
#include "ReminderEditor.h"

#include <QtTest>

#include <functional>

// Drives a ReminderEditor over an in-memory AppState, a settable clock and scripted dialogs, so no
// window or real time is involved. A test fills the list through add() with fields as a user would
// type them, then reads the outcome from three places: the returned row (-1 when nothing was
// done), state.ListSob, and the boxes and beeps the dialogs recorded. Each test that needs an
// editor builds its own Fixture, so the list, the sort state and the counters start fresh.
// Registering ReminderFields as a metatype is what lets QTest carry it in a data column.
Q_DECLARE_METATYPE(ReminderFields)

namespace {

const QLocale kRu(QLocale::Russian, QLocale::Russia);
const QDateTime kMondayTen(QDate(2026, 12, 14), QTime(10, 0));

// Dialogs that let a test act while the delete question is open.
class QuestionDialogs : public FakeDialogs {
public:
    // Runs before the scripted answer is returned, so whatever it does to the list happens after
    // the editor has picked its reminder and before it deletes. Left empty, the dialogs behave as
    // plain FakeDialogs.
    std::function<void()> whileAsking;
    bool ZaprosDaNet(const QString& text, bool warning) override {
        if (whileAsking)
            whileAsking();
        return FakeDialogs::ZaprosDaNet(text, warning);
    }
};

// Bits 1 to 7 of mask become Days[0] to Days[6], and bit 0 is ignored. For example, mask 10 (2 |
// 8) has bits 1 and 3 set, so it ticks Days[0] and Days[2].
ReminderFields fields(const QString& name, const QString& time, const QString& date, quint8 mask = 0) {
    ReminderFields f;
    f.Name = name;
    f.Time = time;
    f.Date = date;
    for (int i = 1; i <= 7; ++i)
        f.Days[i - 1] = (mask >> i) & 1;
    return f;
}

constexpr quint8 Pn = 2, Sr = 8, Cht = 16;

struct Fixture {
    AppState state;
    FakeClock clock{kMondayTen};
    QuestionDialogs dialogs;
    // Must stay declared after state, clock and dialogs: members are constructed in declaration
    // order, and the editor is built from those three.
    ReminderEditor editor{state, clock, dialogs, kRu};
    Fixture() { state.YazikStroki = builtInTable(0); }
    QStringList names() const {
        QStringList n;
        for (const auto& r : state.ListSob)
            n << r->Name;
        return n;
    }
};

} // namespace

class TestReminderEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows mix two kinds of blank: a time of only spaces and a colon is accepted as 00:00,
    // while a text of only spaces is refused. An empty date is fine as long as a weekday is
    // ticked.
    void add_data() {
        QTest::addColumn<ReminderFields>("f");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("timeAfter"); // the time field as written back
        QTest::addRow("date reminder") << fields("  Врач ", "15:00", "29.05.2027") << true << "15:00";
        QTest::addRow("first hour digit blank") << fields("Врач", " 7:05", "29.05.2027") << true << "07:05";
        QTest::addRow("empty time is midnight") << fields("Зарядка", "  :  ", "  .  .    ", Pn) << true << "00:00";
        QTest::addRow("weekday with empty date")
            << fields("Зарядка", "07:00", "  .  .    ", Pn | Sr) << true << "07:00";
        QTest::addRow("blank text") << fields("   ", "07:00", "29.05.2027") << false << "07:00";
        QTest::addRow("hour 25") << fields("Врач", "25:00", "29.05.2027") << false << "25:00";
        QTest::addRow("minute 75") << fields("Врач", "12:75", "29.05.2027") << false << "12:75";
        QTest::addRow("neither weekday nor date") << fields("Врач", "12:00", "  .  .    ") << false << "12:00";
        QTest::addRow("date before 1927") << fields("Врач", "12:00", "01.01.1920") << false << "12:00";
    }
    void add() {
        QFETCH(ReminderFields, f);
        QFETCH(bool, accepted);
        QFETCH(QString, timeAfter);
        Fixture x;
        const int row = x.editor.add(f);
        // Checked before the branch because add() changes the caller's fields: " 7:05" comes back
        // as "07:05". A refused "25:00" has to come back as typed.
        QCOMPARE(f.Time, timeAfter);
        QVERIFY(x.dialogs.boxes.isEmpty()); // refusals here are silent
        if (!accepted) {
            QCOMPARE(row, -1);
            QVERIFY(x.state.ListSob.empty());
            QCOMPARE(x.dialogs.beeps, 0);
            return;
        }
        QCOMPARE(row, 0);
        QCOMPARE(x.dialogs.beeps, 1);
        const AListSob& r = *x.state.ListSob.front();
        QCOMPARE(r.Name, f.Name.trimmed());
        QCOMPARE(TimeText(r.Time), timeAfter);
        QVERIFY(!r.BilSoob);
        QCOMPARE(r.Ostal, OstalVremya(r, NowDays(x.clock))); // right from the start, not at the next tick
        if (MaskaNedeli(f.Days) == 0) {
            QCOMPARE(r.Date, ParseDate(f.Date, kRu));
        } else {
            // A reminder is bound either to weekdays or to a date, and a stored Date of 0 marks
            // the weekday kind.
            QCOMPARE(r.Date, 0);
            QCOMPARE(r.DnNedel, f.Days);
        }
    }

    // Both a date and a weekday are filled in; the weekday wins and the typed date is not stored.
    void dateTypedWithWeekdaysIsDropped() {
        Fixture x;
        ReminderFields f = fields("Зарядка", "07:00", "29.05.2027", Cht);
        QCOMPARE(x.editor.add(f), 0);
        QCOMPARE(x.state.ListSob.front()->Date, 0);
        QCOMPARE(MaskaNedeli(*x.state.ListSob.front()), Cht);
    }

    // The two kinds repeat by different rules. Weekday reminders clash on the same text and a
    // shared day, whatever the time: 10 & 8 leaves 8, so 19:00 is refused beside 07:00, and the
    // warning names only the shared day. Dated ones clash only if text, date and time all match.
    // Case is ignored in both.
    void repeats_data() {
        QTest::addColumn<ReminderFields>("f");
        QTest::addColumn<QString>("warning"); // empty: accepted
        QTest::addRow("same text other case, shared weekday")
            << fields("зарядка", "19:00", "", Sr) << "Зарядка - Ср - уже существует в списке";
        QTest::addRow("same text, other weekday") << fields("зарядка", "19:00", "", Cht) << "";
        QTest::addRow("other text, same weekday and time") << fields("Бег", "07:00", "", Pn | Sr) << "";
        QTest::addRow("same date, other time") << fields("ВРАЧ", "18:00", "29.05.2027") << "";
        QTest::addRow("same date and time") << fields("врач", "09:00", "29.05.2027") << "Врач уже существует в списке";
    }
    void repeats() {
        QFETCH(ReminderFields, f);
        QFETCH(QString, warning);
        Fixture x;
        ReminderFields a = fields("Зарядка", "07:00", "", Pn | Sr);
        ReminderFields b = fields("Врач", "09:00", "29.05.2027");
        QCOMPARE(x.editor.add(a), 0);
        QCOMPARE(x.editor.add(b), 1);
        const int row = x.editor.add(f);
        if (warning.isEmpty()) {
            QCOMPARE(row, 2);
            QVERIFY(x.dialogs.boxes.isEmpty());
        } else {
            QCOMPARE(row, -1);
            QCOMPARE(x.state.ListSob.size(), 2u);
            QCOMPARE(x.dialogs.boxes.size(), 1);
            QCOMPARE(x.dialogs.boxes[0].text, warning);
            // The box only informs: there is no question by which the user could accept the repeat
            // anyway.
            QVERIFY(x.dialogs.boxes[0].warning && !x.dialogs.boxes[0].question);
        }
    }

    void editKeepsPlaceAndAlertState() {
        Fixture x;
        ReminderFields a = fields("Зарядка", "07:00", "", Pn | Sr), b = fields("Врач", "09:00", "29.05.2027");
        x.editor.add(a);
        x.editor.add(b);
        // Set by hand, since no scheduler runs here; a true value makes it visible whether edit()
        // keeps the flag or resets it.
        x.state.ListSob[1]->BilSoob = true;
        // Unchanged fields are not a repeat of the reminder itself.
        ReminderFields same = x.editor.fieldsOf(1);
        QCOMPARE(x.editor.edit(1, same), 1);
        QVERIFY(x.dialogs.boxes.isEmpty());
        ReminderFields later = x.editor.fieldsOf(1);
        later.Time = QStringLiteral("11:30");
        QCOMPARE(x.editor.edit(1, later), 1);
        QCOMPARE(TimeText(x.state.ListSob[1]->Time), QStringLiteral("11:30"));
        QVERIFY(x.state.ListSob[1]->BilSoob);
        // Making it a copy of the other one is refused.
        ReminderFields copy = x.editor.fieldsOf(0);
        // Same text and same weekdays as row 0, so the repeat rule of add() applies to edits too,
        // with only the edited row left out of the comparison.
        QCOMPARE(x.editor.edit(1, copy), -1);
        QCOMPARE(x.dialogs.boxes.size(), 1);
        // Rows outside the list, on either side, are refused without another box or a change.
        QCOMPARE(x.editor.edit(-1, later), -1);
        QCOMPARE(x.editor.edit(5, later), -1);
    }

    void fieldsOfChosenReminder() {
        Fixture x;
        ReminderFields a = fields("Зарядка", " 7:00", "01.01.2027", Pn | Sr), b = fields("Врач", "09:05", "29.05.2027");
        x.editor.add(a);
        x.editor.add(b);
        const ReminderFields fa = x.editor.fieldsOf(0);
        QCOMPARE(fa.Name, QStringLiteral("Зарядка"));
        QCOMPARE(fa.Time, QStringLiteral("07:00"));
        // The date typed with the weekdays was dropped on add, so the field is shown empty rather
        // than as a date made from 0.
        QVERIFY(fa.Date.isEmpty());
        QCOMPARE(MaskaNedeli(fa.Days), quint8(Pn | Sr));
        const ReminderFields fb = x.editor.fieldsOf(1);
        QCOMPARE(fb.Date, QStringLiteral("29.05.2027"));
        QCOMPARE(MaskaNedeli(fb.Days), quint8(0));
        // The 40 seconds are cut off, not rounded up: 08:07:40 gives 08:07.
        x.clock.set(QDateTime(QDate(2026, 3, 5), QTime(8, 7, 40)));
        QCOMPARE(x.editor.currentTimeText(), QStringLiteral("08:07"));
        QCOMPARE(x.editor.todayText(), QStringLiteral("05.03.2026"));
    }

    void deleteAsksWithTheFieldText() {
        Fixture x;
        ReminderFields a = fields("Зарядка", "07:00", "", Pn), b = fields("Врач", "09:00", "29.05.2027");
        x.editor.add(a);
        x.editor.add(b);
        // Each accepted add has already beeped, so the delete is measured from this count.
        const int beeps = x.dialogs.beeps;
        x.dialogs.answer = false;
        // The question quotes the text passed in, not the stored name; the row number alone
        // decides what is deleted.
        QCOMPARE(x.editor.remove(0, QStringLiteral("что-то другое")), -1);
        QCOMPARE(x.state.ListSob.size(), 2u);
        QCOMPARE(x.dialogs.boxes.last().text,
                 QStringLiteral("Вы действительно хотите удалить событие: что-то другое ?"));
        QVERIFY(x.dialogs.boxes.last().question && x.dialogs.boxes.last().warning);
        x.dialogs.answer = true;
        QCOMPARE(x.editor.remove(0, QStringLiteral("Зарядка")), 0);
        QCOMPARE(x.names(), QStringList{QStringLiteral("Врач")});
        QCOMPARE(x.dialogs.beeps, beeps + 1);
        QCOMPARE(x.editor.remove(3, QString()), -1);
    }

    // The scheduler may remove passed reminders while the question is open; the reminder the user
    // chose is the one that goes.
    void deleteAfterListChangedUnderTheQuestion() {
        Fixture x;
        for (const char* n : {"Старое", "Зарядка", "Врач"}) {
            ReminderFields f = fields(QString::fromUtf8(n), "09:00", "29.05.2027");
            QVERIFY(x.editor.add(f) >= 0);
        }
        x.dialogs.whileAsking = [&] { x.state.ListSob.erase(x.state.ListSob.begin()); };
        // The chosen reminder was at row 2; erasing the first entry moves it to row 1, which is
        // the row returned. Deleting by the old number would miss it.
        QCOMPARE(x.editor.remove(2, QStringLiteral("Врач")), 1);
        QCOMPARE(x.names(), QStringList{QStringLiteral("Зарядка")});
        // And when the chosen one itself went meanwhile, nothing else is removed.
        x.dialogs.whileAsking = [&] { x.state.ListSob.clear(); };
        ReminderFields f = fields("Другое", "09:00", "29.05.2027");
        x.editor.add(f);
        x.dialogs.whileAsking = [&] { x.state.ListSob.erase(x.state.ListSob.begin()); };
        // Row 0 was chosen and then erased by the hook, so "Другое" has moved into row 0. It must
        // survive, hence -1.
        QCOMPARE(x.editor.remove(0, QStringLiteral("Зарядка")), -1);
        QCOMPARE(x.names(), QStringList{QStringLiteral("Другое")});
    }

    void sorting() {
        Fixture x;
        QVERIFY(!x.editor.sortBy(1)); // empty list: nothing
        // Times, texts and dates each give a different order, so a sort on the wrong column shows
        // up.
        ReminderFields a = fields("бег", "07:00", "15.12.2026"), b = fields("Врач", "09:00", "14.12.2026"),
                       c = fields("арбуз", "08:00", "20.12.2026");
        x.editor.add(a);
        x.editor.add(b);
        x.editor.add(c);
        const int beeps = x.dialogs.beeps;
        // The sort starts on column 0, so the first click there sorts descending (time of day only).
        QVERIFY(x.editor.sortBy(0));
        QCOMPARE(x.names(), (QStringList{"Врач", "арбуз", "бег"}));
        QVERIFY(x.editor.SortUbyvSob());
        QVERIFY(x.editor.sortBy(0));
        QCOMPARE(x.names(), (QStringList{"бег", "арбуз", "Врач"}));
        // Another column sorts ascending; texts compare without regard to case.
        QVERIFY(x.editor.sortBy(1));
        // By character code the capital "В" would come before both lowercase names; here it comes
        // last.
        QCOMPARE(x.names(), (QStringList{"арбуз", "бег", "Врач"}));
        QVERIFY(!x.editor.SortUbyvSob());
        QVERIFY(x.editor.sortBy(2));
        QCOMPARE(x.names(), (QStringList{"Врач", "бег", "арбуз"}));
        // A second click on the same column reverses it: the dates now run 20, 15, 14 December.
        QVERIFY(x.editor.sortBy(2));
        QCOMPARE(x.names(), (QStringList{"арбуз", "бег", "Врач"}));
        QCOMPARE(x.editor.SortStolbSob(), 2);
        // One beep for each of the five sorts; the attempt on the empty list came before the count
        // was taken.
        QCOMPARE(x.dialogs.beeps, beeps + 5);
    }
};

// Starts a QCoreApplication without a GUI, which is enough because the dialogs are fakes.
QTEST_GUILESS_MAIN(TestReminderEditor)
#include "tst_remindereditor.moc"
