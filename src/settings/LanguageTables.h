// The built-in language tables, by language number: 0 Russian, 1 Belarusian, 2 Ukrainian.
#pragma once

#include <QStringList>

// Lines every language file holds: the table as it was first made.
inline constexpr int kLanguageLineCount = 90;
// Lines added later, numbered on from 90: the question about unsaved changes (90-93) and what a
// failed mail check says about its account (94-97). The built-in tables carry them; a language file
// made before them may end at line 89, and then the Russian lines stand in (addMissingAddedLines).
inline constexpr int kLaterLanguageLines = 12;
inline constexpr int kBuiltInLineCount = kLanguageLineCount + kLaterLanguageLines;

// A copy of the built-in table of that language number, all kBuiltInLineCount lines; empty for any
// other number.
QStringList builtInTable(int lang);

// The heading of the links page, which lists what the program is built on. It is not a line of
// the tables (a language file keeps its 90 lines), so a language file shows the heading of the
// built-in language chosen beside it. Empty for any other number.
QString linksPageHeading(int lang);

// The lines from kLanguageLineCount on that a language file lacks, taken from the Russian table;
// a file shorter than the classic lines is padded with empty lines first, so numbers stay aligned.
void addMissingAddedLines(QStringList& lines);
