// Steady and boot clocks that stand still until a test moves them: together (the program frozen)
// or the boot clock alone (the computer asleep).
#pragma once

#include "WakeClocks.h"

class FakeWakeClocks : public WakeClocks {
public:
    WakeClockReading read() const override { return m_now; }
    void frozenFor(qint64 ms) {
        m_now.steadyMs += ms;
        m_now.bootMs += ms;
    }
    void asleepFor(qint64 ms) { m_now.bootMs += ms; }

private:
    WakeClockReading m_now{1000, 1000};
};
