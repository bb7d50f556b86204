// The local time zone over a fortnight around one instant, read once. A zone changes its offset
// from UTC at most once in a fortnight, so the offsets on either side of that one change give the
// instant of any local reading in the window by arithmetic, where asking the system for each
// reading would cost a zone lookup per reminder and day at every tick.
#pragma once

#include <QtGlobal>

// Milliseconds in a day of the wall clock, where every day has 24 hours: the scale of local
// readings here and of the fractions of a day in reminder times.
inline constexpr qint64 kMsPerDay = 86400000;

class LocalZoneWindow {
public:
    // The window runs from three days before `around` (milliseconds since 1970, UTC) to eleven
    // days after it: every reading from the day before to nine days after that instant's own.
    explicit LocalZoneWindow(qint64 around);

    // The instants that show a local reading (milliseconds since 1970 on a scale where every day
    // has 24 hours): where the clock goes back over it, the first and the second time; otherwise
    // both are the one instant that shows it, or, where the clock skips it, the first instant
    // after the skip. Outside the window the answer may be off by the zone's change.
    struct Showings {
        qint64 first = 0;
        qint64 second = 0;
    };
    Showings showingsOf(qint64 wallMs) const;
    qint64 instantOf(qint64 wallMs) const { return showingsOf(wallMs).first; }

private:
    qint64 m_before = 0; // offset in milliseconds before m_change
    qint64 m_after = 0;  // offset from m_change on
    qint64 m_change = 0; // the first instant at the later offset, when the two differ
};
