// Trimming as the program's texts need it everywhere: blanks and control characters (every code
// unit up to U+0020) go from both ends, as a Pascal Trim removes them.
#pragma once

#include <QString>

inline QString trimBlanks(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}
