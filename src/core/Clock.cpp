/*
 * Converts local dates and times to day numbers and back: the whole part is the date, the fraction
 * the time of day.
 */
#include "Clock.h"

#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
}

qint32 DateToDayNumber(const QDate& d) {
    return static_cast<qint32>(kEpoch.daysTo(d));
}

QDate DayNumberToDate(qint32 n) {
    return kEpoch.addDays(n);
}

double DateTimeToDays(const QDateTime& dt) {
    const double day = DateToDayNumber(dt.date());
    // 29 December 1899, 06:00 is day -1 and becomes -1.25; DaysToDateTime undoes this with trunc
    // and fabs.
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the fraction counts away from zero, as the day-number format has it.
    return day >= 0 ? day + frac : day - frac;
}

QDateTime DaysToDateTime(double days) {
    const double whole = std::trunc(days);
    double frac = std::fabs(days - whole);
    qint64 ms = std::llround(frac * 86400000.0);
    qint64 dayOffset = static_cast<qint64>(whole);
    // Rounding can reach a full day, which QTime cannot hold: 1.9999999999 becomes day 2 at 00:00.
    if (ms >= 86400000) {
        ms -= 86400000;
        dayOffset += days >= 0 ? 1 : -1;
    }
    return QDateTime(kEpoch.addDays(dayOffset), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

double NowDays(const Clock& clock) {
    return DateTimeToDays(clock.now());
}
