// The system's steady and boot clocks; see WakeClocks.h.
#include "WakeClocks.h"

#include <ctime>

namespace {

qint64 readMs(clockid_t id) {
    timespec ts{};
    ::clock_gettime(id, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace

WakeClockReading SystemWakeClocks::read() const {
    return {readMs(CLOCK_MONOTONIC), readMs(CLOCK_BOOTTIME)};
}
