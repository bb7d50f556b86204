// The counting rule of a check; see LetterCounter.h.
#include "LetterCounter.h"

bool LetterCounter::add(double dt) {
    ++m_count;
    if (!(dt > m_mark))
        return false;
    m_mark = dt;
    const double now = NowDays(m_clock);
    if (m_mark > now)
        m_mark = now;
    return true;
}
