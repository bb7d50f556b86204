// The computer's own clock: local wall time, and the monotonic tick counter for waits.
#pragma once

#include "Clock.h"

class SystemClock : public Clock {
public:
    QDateTime now() const override;
    qint64 tickMs() const override;
};
