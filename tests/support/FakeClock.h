// A clock that stands still until a test moves it.
#pragma once

#include "Clock.h"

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
