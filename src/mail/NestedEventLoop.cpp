// One round of event handling inside a wait; see the header.
#include "NestedEventLoop.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace {
// How long one round of event handling may wait for an event before the wait looks again.
constexpr int kPumpSliceMs = 10;
} // namespace

void NestedEventLoop::pumpEvents(int maxMs) {
    QEventLoop loop;
    QTimer::singleShot(std::clamp(maxMs, 1, kPumpSliceMs), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}
