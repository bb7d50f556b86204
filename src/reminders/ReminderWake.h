// When the reminder tick next has work. The scheduler's decisions at an instant depend only on
// the clock and on instants that can be worked out in advance: a reminder's moments, a minute
// after them, the lead of its warning, its time of day and midnight. Between two such instants a
// tick decides what the previous tick decided, and that tick has already acted on it. So the
// window ticks each second only from a minute before such an instant (and while the reminders
// page is on the screen), and otherwise sleeps until a minute before the next one.
#pragma once

#include "State.h"

#include <QDateTime>

struct ReminderWake {
    bool everySecond = true;
    qint64 sleepMs = 0; // when not every second: how long the tick may sleep
};

// The first instant from `now` on (milliseconds since 1970, UTC) just after which a tick could
// decide otherwise than at `now`, for the reminders and settings as they stand.
qint64 NextReminderChange(const AppState& state, const QDateTime& now);

// How the tick runs from `now`. `listShown`: the reminders page (its list and event log) is on the
// screen, whose time-left column follows the clock each second. Sleeps are capped at an hour, so a
// change of the clock that went unnoticed costs at most that.
ReminderWake PlanReminderWake(const AppState& state, const QDateTime& now, bool listShown);

inline constexpr qint64 kReminderWakeAheadMs = 61000; // ticks each second from this far before
inline constexpr qint64 kReminderLongestSleepMs = 3600000;
