// The two clocks that tell a sleep from a frozen program: the steady clock (CLOCK_MONOTONIC) stands
// still while the computer sleeps, the boot clock (CLOCK_BOOTTIME) counts the sleep too, and both
// run on while the program alone is stopped. Read through an interface so that the wake-up rules
// can be tested at exact instants.
#pragma once

#include <QtGlobal>

struct WakeClockReading {
    qint64 steadyMs = 0;
    qint64 bootMs = 0;
};

class WakeClocks {
public:
    virtual ~WakeClocks() = default;
    virtual WakeClockReading read() const = 0;
};

class SystemWakeClocks : public WakeClocks {
public:
    WakeClockReading read() const override;
};
