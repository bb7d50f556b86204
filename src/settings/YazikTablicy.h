// The built-in language tables, by language number: 0 Russian, 1 Belarusian, 2 Ukrainian.
#pragma once

#include <QStringList>

inline constexpr int kLanguageLineCount = 90; // lines in every language table

// A copy of the built-in table of that language number; empty for any other number.
QStringList builtInTable(int lang);
