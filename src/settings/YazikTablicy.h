// The built-in language tables, by language number: 0 Russian, 1 Belarusian, 2 Ukrainian.
#pragma once

#include <QStringList>

// Lines every language file holds: the table as it was first made.
inline constexpr int kLanguageLineCount = 90;
// Lines added later, numbered on from 90. The built-in tables carry them; a language file made
// before them may end at line 89, and then the Russian line stands in (languageLine in Yazik.h).
inline constexpr int kLaterLanguageLines = 4;
inline constexpr int kBuiltInLineCount = kLanguageLineCount + kLaterLanguageLines;

// A copy of the built-in table of that language number; empty for any other number.
QStringList builtInTable(int lang);

// The heading of the links page, which lists what the program is built on. It is not a line of
// the tables (a language file keeps its 90 lines), so a language file shows the heading of the
// built-in language chosen beside it. Empty for any other number.
QString linksPageHeading(int lang);
