// The built-in language tables, by language number: 0 Russian, 1 Belarusian, 2 Ukrainian.
#pragma once

#include <QStringList>

inline constexpr int kLanguageLineCount = 90; // lines in every language table

// A copy of the built-in table of that language number; empty for any other number.
QStringList builtInTable(int lang);

// The heading of the links page, which lists what the program is built on. It is not a line of
// the tables (a language file keeps its 90 lines), so a language file shows the heading of the
// built-in language chosen beside it. Empty for any other number.
QString linksPageHeading(int lang);
