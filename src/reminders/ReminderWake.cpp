// When the reminder tick next has work; see ReminderWake.h. The instants mirror the decisions in
// ReminderScheduler.cpp one for one:
//   next moment, and a minute after it        due, date-due, the announcement still owed
//   previous moment plus a minute             the same, for a moment just gone
//   F crossing the lead and one minute         the warning and the re-arming (F is the time to
//                                              the next moment beyond whole days, so it crosses
//                                              each of them once a day)
//   today's showings of the reminder's time   past-today, and a dated reminder turning past
//   the reading of a dated reminder           its removal, which follows the wall clock
//   midnight                                  "today" and the start of the day
#include "ReminderWake.h"

#include "Clock.h"
#include "LocalZoneWindow.h"
#include "ReminderTimes.h"

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 kMinuteMs = 60000;

} // namespace

qint64 NextReminderChange(const AppState& state, const QDateTime& now) {
    const qint64 t = now.toMSecsSinceEpoch();
    const qint32 today = DateToDayNumber(now.date());
    const LocalZoneWindow zone(t);
    qint64 best = std::numeric_limits<qint64>::max();
    // An instant is still ahead at the instant itself: the decision changes just after it (the
    // warning starts once F is below the lead), so the tick after it must come too.
    const auto consider = [&](qint64 u) {
        if (u >= t)
            best = std::min(best, u);
    };
    const auto showings = [&](qint64 wallMs) {
        const LocalZoneWindow::Showings s = zone.showingsOf(wallMs);
        consider(s.first);
        consider(s.second);
    };
    consider(zone.instantOf(WallClockMs(today + 1, 0)));
    const qint64 lead = qint64(state.Nastr.ZaSkolkPredupr) * kMinuteMs;
    for (const auto& r : state.ListSob) {
        const ReminderMoments m = MomentsAround(*r, t, today, zone);
        if (m.next) {
            const qint64 x = *m.next - t;
            // The first instant u from t on at which F = x - (u - t), taken modulo a day, equals
            // `f`; it matters only on a day the reminder falls on.
            const auto crossing = [&](qint64 f) {
                const qint64 u = t + ((x - f) % kMsPerDay + kMsPerDay) % kMsPerDay;
                const QDate day = QDateTime::fromMSecsSinceEpoch(u).date();
                if (r->DnNedel[size_t(day.dayOfWeek() - 1)] || (IsDateBound(*r) && r->Date == DateToDayNumber(day)))
                    consider(u);
            };
            consider(*m.next);
            consider(*m.next + kMinuteMs);
            crossing(kMinuteMs);
            if (lead > 0)
                crossing(lead);
        }
        if (m.previous)
            consider(*m.previous + kMinuteMs);
        if (IsDateBound(*r))
            showings(WallClockMs(r->Date, r->Time));
        else if (r->DnNedel[size_t(now.date().dayOfWeek() - 1)])
            showings(WallClockMs(today, r->Time));
    }
    return best;
}

ReminderWake PlanReminderWake(const AppState& state, const QDateTime& now, bool listShown) {
    if (listShown)
        return {};
    const qint64 away = NextReminderChange(state, now) - now.toMSecsSinceEpoch();
    // A second of slack: the wake-up armed for kReminderWakeAheadMs before may come a little late.
    if (away <= kReminderWakeAheadMs + 1000)
        return {};
    return {false, std::min(away - kReminderWakeAheadMs, kReminderLongestSleepMs)};
}
