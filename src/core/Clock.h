// Time as the program sees it. Dates and times are day numbers with a fraction of a day counted
// from 30 December 1899 (local time); the tick counter is a monotonic millisecond count for
// waits. Everything that depends on "now" takes a Clock, so tests set the exact instant; the
// program's clock is SystemClock.
#pragma once

#include <QDateTime>

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0; // local date-time
    virtual qint64 tickMs() const = 0; // monotonic milliseconds
};

// Day-number conversions (the epoch 1899-12-30, local wall time, no time zone arithmetic).
double DateTimeToDays(const QDateTime& dt);
QDateTime DaysToDateTime(double days);
qint32 DateToDayNumber(const QDate& d);
QDate DayNumberToDate(qint32 n);
double NowDays(const Clock& clock);
