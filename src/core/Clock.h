// Time as the program sees it. Dates and times are day numbers with a fraction of a day counted
// from 30 December 1899 (local time); the tick counter is a monotonic millisecond count for
// waits. Everything that depends on "now" takes a Clock, so tests set the exact instant.
#pragma once

#include <QDateTime>

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0; // local date-time
    virtual qint64 tickMs() const = 0; // monotonic milliseconds
};

class SystemClock : public Clock {
public:
    QDateTime now() const override;
    qint64 tickMs() const override;
};

// A clock that stands still until a test moves it.
class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 14), QTime(10, 0))) : m_now(start) {}
    QDateTime now() const override { return m_now; }
    qint64 tickMs() const override { return m_tick; }
    void set(const QDateTime& t) { m_now = t; }
    void advanceMs(qint64 ms) {
        m_now = m_now.addMSecs(ms);
        m_tick += ms;
    }

private:
    QDateTime m_now;
    qint64 m_tick = 1000;
};

// Day-number conversions (the epoch 1899-12-30, local wall time, no time zone arithmetic).
double DateTimeToDays(const QDateTime& dt);
QDateTime DaysToDateTime(double days);
qint32 DateToDayNumber(const QDate& d);
QDate DayNumberToDate(qint32 n);
double NowDays(const Clock& clock);
