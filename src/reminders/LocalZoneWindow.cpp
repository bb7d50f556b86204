// The local zone's offsets around one instant, and local readings turned into instants from them.
#include "LocalZoneWindow.h"

#include <QDateTime>

#include <algorithm>

namespace {

qint64 offsetAt(qint64 instant) {
    return qint64(QDateTime::fromMSecsSinceEpoch(instant, Qt::LocalTime).offsetFromUtc()) * 1000;
}

} // namespace

LocalZoneWindow::LocalZoneWindow(qint64 around) {
    qint64 lo = around - 3 * kMsPerDay;
    qint64 hi = around + 11 * kMsPerDay;
    m_before = offsetAt(lo);
    m_after = offsetAt(hi);
    if (m_before == m_after)
        return;
    while (hi - lo > 1) {
        const qint64 mid = lo + (hi - lo) / 2;
        (offsetAt(mid) == m_after ? hi : lo) = mid;
    }
    m_change = hi;
}

LocalZoneWindow::Showings LocalZoneWindow::showingsOf(qint64 wallMs) const {
    if (m_before == m_after)
        return {wallMs - m_before, wallMs - m_before};
    const qint64 early = wallMs - m_before;
    const qint64 late = wallMs - m_after;
    const bool earlyShowsIt = early < m_change;
    const bool lateShowsIt = late >= m_change;
    if (earlyShowsIt && lateShowsIt) // shown twice
        return {std::min(early, late), std::max(early, late)};
    if (earlyShowsIt)
        return {early, early};
    if (lateShowsIt)
        return {late, late};
    return {m_change, m_change}; // skipped: the end of the skip
}
