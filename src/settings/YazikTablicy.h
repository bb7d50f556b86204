// The built-in language tables, by language number: 0 Russian, 1 Belarusian, 2 Ukrainian.
#pragma once

#include <QStringList>

inline constexpr int kLanguageLineCount = 90; // the classic lines, which every language file carries
// Lines added after the classic ones (the check failures); a language file may stop before them,
// and then gets the Russian texts of the lines it lacks.
inline constexpr int kAddedLineCount = 4;
inline constexpr int kTableLineCount = kLanguageLineCount + kAddedLineCount;

// A copy of the built-in table of that language number, all kTableLineCount lines; empty for any
// other number.
QStringList builtInTable(int lang);
// The lines from kLanguageLineCount on that a language file lacks, taken from the Russian table;
// a file shorter than the classic lines is padded with empty lines first, so numbers stay aligned.
void addMissingAddedLines(QStringList& lines);
