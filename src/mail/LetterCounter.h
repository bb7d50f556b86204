// The counting rule of a check, shared by every way of getting the letters. Letters are offered in
// the order the server listed them; each one delivered counts; one dated strictly after the mark
// is taken and raises the mark to its date, but never past now, so that a letter dated in the
// future cannot hide the letters that arrive after it.
//
// Letters do not arrive in the order of their dates: greylisting holds a letter back for minutes,
// a slow relay for hours, a mailing list keeps its author's date. So a letter that the caller
// knows to have arrived since the last check (a UID above every one examined before) is taken
// whatever its date, an equal or earlier one too; the mark moves by the same rule as for any other.
#pragma once

#include "Clock.h"

class LetterCounter {
public:
    LetterCounter(double mark, const Clock& clock) : m_mark(mark), m_clock(clock) {}
    // True when the letter is taken.
    bool add(double dt, bool arrivedSince = false);
    qint32 count() const { return m_count; }
    double mark() const { return m_mark; }

private:
    double m_mark;
    const Clock& m_clock;
    qint32 m_count = 0;
};
