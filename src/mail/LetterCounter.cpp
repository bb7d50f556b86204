// The counting rule of a check; see LetterCounter.h.
#include "LetterCounter.h"

bool LetterCounter::add(double dt, bool arrivedSince) {
    ++m_count;
    if (!(dt > m_mark))
        return arrivedSince;
    m_mark = dt;
    const double now = NowDays(m_clock);
    if (m_mark > now)
        m_mark = now;
    return true;
}
