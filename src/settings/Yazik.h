// The active language table and how it reaches the interface. PrimYazik fills YazikStroki from a
// language file or a built-in table and sends each line of the application list to its targets
// through a LanguageReceiver; the window resolves the targets to its widgets by object name, tests
// record them. Also here: the start-up language byte of "yazik.txt" and the language file format
// (UTF-16LE, with or without a byte-order mark).
#pragma once

#include "ErrorSink.h"
#include "State.h"
#include "UserDialogs.h"
#include "YazikStroka.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What a line of the application list sets on its target.
enum class LanguageTargetKind {
    Caption,       // text of a label, check box, button, group box or menu item
    Hint,          // tool tip (already framed by blanks)
    Header,        // column header `column` of a list view
    TabCaption,    // caption of a page (already centred by CentrTab)
    PasswordTitle, // title of the password dialog
    PasswordLabel, // text before the password dialog's field (already ending in ':')
};

struct LanguageTarget {
    QString object; // objectName of the target
    LanguageTargetKind kind = LanguageTargetKind::Caption;
    int column = -1; // for Header
};

// One entry of the application list: line `line` may hold at most `limit` characters.
struct LanguageListEntry {
    int line = 0;
    int limit = 0;
    std::vector<LanguageTarget> targets;
    bool isBoxCaption = false; // the line also becomes the message-box caption Vnimanie
};

// The application list, in the order PrimYazik walks it.
const std::vector<LanguageListEntry>& applicationList();

// Receives the texts PrimYazik applies.
class LanguageReceiver {
public:
    virtual ~LanguageReceiver() = default;
    virtual void applyText(const LanguageTarget& target, const QString& text) = 0;
    // The controls' own texts (dialog buttons, edit menus): the Russian set or the defaults.
    virtual void setToolkitTexts(bool russian) = 0;
};

inline constexpr int kLanguageLineMaxLength = 180; // longest line a language file may carry

// A page caption centred in about 20 characters with blanks.
QString CentrTab(const QString& text);
// A hint as the interface shows it: the line framed by one blank on each side.
QString hintText(const QString& line);
// The warning about line n (0-based) of a language file; the same in every language.
QString lineErrorText(int n);
void OshibkaStroki(UserDialogs& dialogs, int n);

// The lines of a UTF-16LE language file; nullopt when it cannot be read.
std::optional<QStringList> readLanguageFile(const QString& path);
// Splits decoded text into lines at CR LF, LF or CR; a final line break ends the last line.
QStringList splitLines(const QString& text);
// Index of the first line that is empty or longer than kLanguageLineMaxLength; -1 when all pass.
int firstBadLine(const QStringList& lines);
// A translator's check of a whole file: the first line that PrimYazik would reject (the
// 180-character test, then the limits of the application list), or the first missing one of
// the 90, or a later line (from 90 on) that it carries over its limit; -1 when the file is
// complete and valid. The later lines may be missing.
int checkLanguageFile(const QStringList& lines);
// Line n of the active table. A line added after the first 90 that the table lacks (a language
// file made before it) or carries over its limit is the Russian built-in line.
QString languageLine(const AppState& s, int n);
// The path PrimYazik loads: empty for no file, a bare name resolved in the program folder.
QString languageFilePath(const AppState& s);

// Fills YazikStroki and applies it (see the file comment). A failure part-way is reported to errors.
void PrimYazik(AppState& s, LanguageReceiver& receiver, UserDialogs& dialogs, ErrorSink& errors);

// Start-up: one byte of "yazik.txt" (in the current folder) becomes YazikTxt, and Lang when it
// is 0, 1 or 2. A missing or empty file changes nothing.
void readLanguageTxt(AppState& s, const QString& path = QStringLiteral("yazik.txt"));
// After the data file is loaded: does the language need to be applied again?
bool languageNeedsReapply(const AppState& s);
