// The shared reminder computations: weekday mask, time left, list texts and colours, and the
// reading of the time and date fields.
#include "Clock.h"
#include "FakeClock.h"
#include "LanguageTables.h"
#include "ReminderTimes.h"

#include <QtTest>

// QTest keeps each data cell by its metatype, so RowColour and AListSob must be declared before
// timeLeft_data can make columns of them and timeLeft can fetch them.
Q_DECLARE_METATYPE(RowColour)
Q_DECLARE_METATYPE(AListSob)

namespace {

// The weekday rows rest on this date being a Monday: mask 2 then means today, 4 tomorrow and 128
// the Sunday six days on. A date on another weekday would upset the expected texts.
const QDate kMonday(2026, 12, 14);

// Date holds a whole day number and Time the fraction of a day since midnight, so 11:30 is
// 41400000 / 86400000, about 0.479.
AListSob addDated(QDate d, QTime t) {
    AListSob r;
    r.Date = DateToDayNumber(d);
    r.Time = t.msecsSinceStartOfDay() / 86400000.0;
    return r;
}

// Sets only the weekday flags and the time, leaving Date at its default. Mask 0 gives a reminder
// with no weekday at all, which one row of timeLeft_data needs.
AListSob addWeekly(quint8 mask, QTime t) {
    AListSob r;
    DnNedelIzMaski(r, mask);
    r.Time = t.msecsSinceStartOfDay() / 86400000.0;
    return r;
}

// Days and the fraction of the day in one number, the scale on which OstalVremya takes the current
// moment.
double dayNumber(QDate d, QTime t) {
    return DateTimeToDays(QDateTime(d, t));
}

// Named outright so that the expected dates do not depend on the locale of the machine running the
// test.
const QLocale kRu(QLocale::Russian, QLocale::Russia);

} // namespace

// Needs no window or real clock: each test hands the functions a moment, a locale or a text and
// compares the result.
class TestReminderTimes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Day n of the week, counted from 0 for Monday, sits in bit n + 1: Monday gives 2 and Friday
    // 32, together 34.
    void mask() {
        AListSob r;
        r.DnNedel[0] = r.DnNedel[4] = true; // Monday and Friday
        QCOMPARE(MaskaNedeli(r), quint8(34));
        // Goes through every value a quint8 can hold. An odd mask loses its lowest bit on the way,
        // so 255 comes back as 254.
        for (int m = 0; m < 256; ++m) {
            AListSob back;
            DnNedelIzMaski(back, quint8(m));
            QCOMPARE(MaskaNedeli(back), quint8(m & 0xFE)); // bit 0 carries nothing
        }
        // r still has Monday and Friday set from above, so this also shows that unpacking a mask
        // clears the days it lacks and does not merely add Sunday.
        DnNedelIzMaski(r, 128);
        QVERIFY(r.DnNedel[6] && !r.DnNedel[0] && !r.DnNedel[4]);
    }

    void timeLeft_data() {
        QTest::addColumn<AListSob>("r");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        QTest::addColumn<RowColour>("colour");
        const QDateTime ten(kMonday, QTime(10, 0));
        const auto d = [](int days, QTime t) { return addDated(kMonday.addDays(days), t); };
        // The next Monday is 7 days less 30 seconds away, that is 6 days 23:59:30; the seconds are
        // dropped, not rounded up.
        QTest::addRow("monday only, seen 30 s after")
            << addWeekly(2, QTime(10, 0)) << ten.addSecs(30) << "6 дней 23:59" << RowColour::Normal;
        QTest::addRow("monday and tuesday, seen 30 s after")
            << addWeekly(2 | 4, QTime(10, 0)) << ten.addSecs(30) << "23:59" << RowColour::Normal;
        QTest::addRow("sunday only, seen on monday")
            << addWeekly(128, QTime(9, 0)) << ten << "5 дней 23:00" << RowColour::Normal;
        QTest::addRow("90 minutes ahead") << d(0, QTime(11, 30)) << ten << "01:30" << RowColour::Normal;
        // The border of the last hour belongs to it: the text turns from hours and minutes to
        // minutes and seconds, hence 60:00 and not 01:00.
        QTest::addRow("exactly an hour ahead") << d(0, QTime(11, 0)) << ten << "60:00" << RowColour::LastHour;
        QTest::addRow("30 minutes ahead") << d(0, QTime(10, 30)) << ten << "30:00" << RowColour::LastHour;
        QTest::addRow("7 seconds ahead") << d(0, QTime(10, 0)) << ten.addSecs(-7) << "00:07" << RowColour::LastHour;
        // Zero time left still counts as the last hour; the colour becomes Passed only once the
        // value is below zero.
        QTest::addRow("at the moment") << d(0, QTime(10, 0)) << ten << "00:00" << RowColour::LastHour;
        QTest::addRow("5 minutes past") << d(0, QTime(9, 55)) << ten << "- 05:00" << RowColour::Passed;
        QTest::addRow("two days past") << d(-2, QTime(10, 0)) << ten << "- 2 дня 00:00" << RowColour::Passed;
        QTest::addRow("1.5 days") << d(1, QTime(22, 0)) << ten << "1 день 12:00" << RowColour::Normal;
        QTest::addRow("2.5 days") << d(2, QTime(22, 0)) << ten << "2 дня 12:00" << RowColour::Normal;
        QTest::addRow("4.5 days") << d(4, QTime(22, 0)) << ten << "4 дня 12:00" << RowColour::Normal;
        QTest::addRow("5.5 days") << d(5, QTime(22, 0)) << ten << "5 дней 12:00" << RowColour::Normal;
        // 21 takes the same word as 5, so the form does not go by the last digit.
        QTest::addRow("21.5 days") << d(21, QTime(22, 0)) << ten << "21 дней 12:00" << RowColour::Normal;
        // With no weekday set there is no next moment, and the text must be empty in the normal
        // colour, not a zero countdown.
        QTest::addRow("weekday reminder without weekdays")
            << addWeekly(0, QTime(10, 0)) << ten << "" << RowColour::Normal;
    }
    // Checks the stored Ostal against a direct OstalVremya call for the same moment, then builds
    // text and colour from the stored value, as both read it from the record.
    void timeLeft() {
        QFETCH(AListSob, r);
        QFETCH(QDateTime, now);
        QFETCH(QString, text);
        QFETCH(RowColour, colour);
        AppState s;
        s.ListSob.push_back(std::make_unique<AListSob>(r));
        FakeClock clock(now);
        PereschetOstal(s, clock);
        const AListSob& got = *s.ListSob.front();
        QCOMPARE(got.Ostal, OstalVremya(r, DateTimeToDays(now)));
        QCOMPARE(TekstOstal(got, builtInTable(0)), text);
        QCOMPARE(RowColourOf(got), colour);
    }

    // Weekday time left is the time to the next moment strictly after now, at most a week.
    void weekdayTimeLeftIsExact() {
        const AListSob mon = addWeekly(2, QTime(10, 0));
        const double at = dayNumber(kMonday, QTime(10, 0, 30));
        // The tolerance of 1e-9 day is about 0.09 ms, enough for rounding in doubles but far below
        // a second.
        QVERIFY(qAbs(OstalVremya(mon, at) - (7 - 30 / 86400.0)) < 1e-9);
        QVERIFY(qAbs(OstalVremya(mon, dayNumber(kMonday, QTime(9, 0))) - 1 / 24.0) < 1e-9);
        // At the moment itself the next one is a week away, never zero.
        QVERIFY(qAbs(OstalVremya(mon, dayNumber(kMonday, QTime(10, 0))) - 7) < 1e-9);
        // Tuesday only, seen on Monday evening: tomorrow morning.
        QVERIFY(qAbs(OstalVremya(addWeekly(4, QTime(8, 0)), dayNumber(kMonday, QTime(20, 0))) - 0.5) < 1e-9);
    }

    // Blanks become zeros before the text is read; a text that cannot be a time must come through
    // that step unchanged and then fail to parse.
    void timeField_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("zeroed");
        QTest::addColumn<int>("minutes"); // -1: cannot be read
        QTest::addRow("first hour digit blank") << " 7:05"
                                                << "07:05" << 7 * 60 + 5;
        QTest::addRow("empty field") << "  :  "
                                     << "00:00" << 0;
        QTest::addRow("last minute of the day") << "23:59"
                                                << "23:59" << 23 * 60 + 59;
        QTest::addRow("hour 25") << "25:00"
                                 << "25:00" << -1;
        QTest::addRow("minute 75") << "12:75"
                                   << "12:75" << -1;
        QTest::addRow("letters") << "ab:cd"
                                 << "ab:cd" << -1;
        QTest::addRow("no separator") << "1230"
                                      << "1230" << -1;
    }
    void timeField() {
        QFETCH(QString, typed);
        QFETCH(QString, zeroed);
        QFETCH(int, minutes);
        QCOMPARE(NuliVremeniSob(typed), zeroed);
        const auto t = ParseTime(NuliVremeniSob(typed));
        QCOMPARE(t.has_value(), minutes >= 0);
        if (t) {
            // The parsed time is a fraction of a day, so 1440 turns it into minutes; rounding is
            // needed because 425 / 1440 has no exact double.
            QCOMPARE(qRound(*t * 1440), minutes);
            QCOMPARE(TimeText(*t), zeroed);
        }
    }

    // An invalid QDate stands for text that cannot be read, for which ParseDate must give 0.
    void dateField_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date"); // invalid: cannot be read
        QTest::addRow("russian") << kRu << "29.05.2025" << QDate(2025, 5, 29);
        QTest::addRow("russian, day digit blank") << kRu << " 5.03.2026" << QDate(2026, 3, 5);
        QTest::addRow("russian empty field") << kRu << "  .  .    " << QDate();
        QTest::addRow("russian 31 February") << kRu << "31.02.2025" << QDate();
        QTest::addRow("american order, four-digit year")
            << QLocale(QLocale::English, QLocale::UnitedStates) << "05/29/2025" << QDate(2025, 5, 29);
        QTest::addRow("german short year widened")
            << QLocale(QLocale::German, QLocale::Germany) << "29.05.2025" << QDate(2025, 5, 29);
        QTest::addRow("C locale is ISO") << QLocale::c() << "2025-05-29" << QDate(2025, 5, 29);
        QTest::addRow("garbage") << kRu << "tomorrow" << QDate();
    }
    void dateField() {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(ParseDate(text, locale), date.isValid() ? DateToDayNumber(date) : 0);
        // The row with a blank day digit is left out of the way back, since " 5.03.2026" is
        // written out again with a zero, as 05.03.2026.
        if (date.isValid() && !text.startsWith(QLatin1Char(' ')))
            QCOMPARE(ShortDate(date, locale), text);
    }

    void listTexts() {
        const QStringList ru = builtInTable(0);
        QCOMPARE(TekstVremSob(addDated(QDate(2025, 5, 29), QTime(8, 30)), ru, kRu),
                 QStringLiteral("08:30  29.05.2025"));
        // 2, 8 and 32 are Monday, Wednesday and Friday; the names follow the time in the order of
        // the week.
        QCOMPARE(TekstVremSob(addWeekly(2 | 8 | 32, QTime(8, 30)), ru, kRu), QStringLiteral("08:30, Пн, Ср, Пт"));
        QCOMPARE(TekstVremSob(addWeekly(128, QTime(0, 0)), ru, kRu), QStringLiteral("00:00, Вс"));
    }
};

// A core application is enough, as no widget is made here.
QTEST_GUILESS_MAIN(TestReminderTimes)
#include "tst_remindertimes.moc"
