// Computations on one reminder that the editor, the scheduler and the data file share: the weekday
// mask byte, the time left until the reminder's next moment (Ostal), the texts of the reminder
// list and the reading of the time and date fields. Everything here takes plain values and the
// current moment as a day number, so the callers decide where "now" comes from.
#pragma once

#include "LocalZoneWindow.h"
#include "State.h"
#include "Weekdays.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

class Clock;

// A reminder at or after this day number (18 May 1927) is bound to that date; a smaller Date means
// it repeats on the ticked weekdays.
inline constexpr qint32 kFirstDateBoundDay = 10000;
// One hour and a few milliseconds: the last hour before a reminder's moment, where the list shows
// minutes and seconds and colours the row.
inline constexpr double kLastHour = 0.0416667;

inline bool IsDateBound(const AListSob& r) {
    return r.Date >= kFirstDateBoundDay;
}

// The mask of the editor's seven weekday boxes, as MaskaNedeli gives it for a record.
inline quint8 MaskaNedeli(const std::array<bool, 7>& days) {
    AListSob r;
    r.DnNedel = days;
    return MaskaNedeli(r);
}

// Days from `now` to the reminder's next moment. Date-bound: negative once it has passed.
// Weekday-bound: strictly positive, at most one week. With no weekday ticked (only a damaged file
// can give that) the reminder never comes, and the result is a large positive number.
double OstalVremya(const AListSob& r, double now);
void PereschetOstal(AppState& state, double now);
void PereschetOstal(AppState& state, const Clock& clock);

// Reminder times are local wall-clock times; the moments they stand for are instants
// (milliseconds since 1970, UTC). The moment of a day and a time of day is the first instant the
// local clock shows them, or, where the clock skips that time (the hour lost in spring), the first
// instant after the skip; a time the clock shows twice (autumn) is a moment once, the first time.
qint64 MomentInstant(qint32 dayNumber, double time);
// A local reading of a day and a time of day on a scale where every day has 24 hours, in
// milliseconds since 1970; LocalZoneWindow turns it into instants.
qint64 WallClockMs(qint32 dayNumber, double time);

// A reminder's last moment at or before the instant t and its first moment after it, where it has
// them: a dated reminder has one moment, a weekday reminder one on each ticked day. `today` is the
// day number of t's local date and `zone` the window around t; a dated moment far outside it may be off by the zone's
// change, which no decision about so distant a moment depends on.
// A time the clock shows twice is the moment of its first showing, unless that showing went by
// more than a minute ago without being announced (the reminder was made, changed or loaded
// after it, or the computer slept through it): then the moment is its second showing, the first
// one still to come.
struct ReminderMoments {
    std::optional<qint64> previous;
    std::optional<qint64> next;
};
ReminderMoments MomentsAround(const AListSob& r, qint64 t, qint32 today, const LocalZoneWindow& zone);

// Blanks of the time field become zeros, so " 9:30" reads as "09:30" and "  :  " as "00:00".
QString NuliVremeniSob(QString text);
// "hh:nn" read as a fraction of a day; nothing for anything else ("25:00", "12:75", "ab:cd").
std::optional<double> ParseTime(const QString& text);
// The time of day formatted "hh:nn" (whole minutes, rounded).
QString TimeText(double time);

// The short date of the locale with two-digit day and month and a four-digit year, in the locale's
// order and with its separator (the shape of the date field); ISO order where the locale's own
// short format is not numeric.
QString ShortDateFormat(const QLocale& locale);
QString ShortDate(const QDate& date, const QLocale& locale);
QString ShortDate(qint32 dayNumber, const QLocale& locale);
// The day number typed in the date field, or 0 when the text is not a date.
qint32 ParseDate(const QString& text, const QLocale& locale);

// Cell texts of the reminder list.
QString TekstVremSob(const AListSob& r, const QStringList& lines, const QLocale& locale);
QString TekstOstal(const AListSob& r, const QStringList& lines);

// Background of a reminder's row: in the last hour before its moment, or past it.
enum class RowColour { Normal, LastHour, Passed };
RowColour RowColourOf(const AListSob& r);
