// The two file choices of the settings page as decisions over plain values: the sound file
// (VyborZvuka) and the language file (chooseLanguageFile). The dialog itself is a callback, so the rules
// — where the dialog opens, what a cancel means, when a path is stored by its bare name — are
// tested without widgets, over real files.
#pragma once

#include "State.h"

#include <QString>

#include <functional>

class UserDialogs;
#include <optional>

// Where and how a file dialog opens.
struct FileDialogStart {
    QString folder;   // with a trailing separator
    QString fileName; // preselected name, may be empty
    int width = 0;    // 0: the dialog's own size
    int height = 0;
    bool detailView = false; // sound dialog only: details rather than a plain list
};

// What the dialog gave back.
struct FileDialogOutcome {
    bool chosen = false; // false: cancelled or closed
    QString path;        // the chosen file's full path
    int width = 0;
    int height = 0;
    bool detailView = false;
};

using FileDialogRunner = std::function<FileDialogOutcome(const FileDialogStart&)>;

// The folder part of a path with its trailing separator, and the name part.
QString folderPart(const QString& path);
QString namePart(const QString& path);

// The seven remembered view styles of the sound dialog (0 to 6; any other counts as 0) mapped onto
// the two views of the file dialog, and back. A style that still matches the view is kept, so a
// remembered style survives a round trip through the dialog.
bool isDetailStyle(int style);
quint8 styleFromView(bool detailView, quint8 previousStyle);

// Runs the sound dialog for a field's text and returns the field's new text. A file in the
// program's folder is given by its name alone; a cancelled dialog or a vanished file empties the
// field. On a choice the dialog's size and view are remembered in Nastr.
QString VyborZvuka(const QString& fieldText, AppState& st, const FileDialogRunner& dialog);

// Runs the language file dialog for the text of Edit_lang, with the acknowledgement beep before and
// after it. nullopt: nothing changes (cancelled, or no such file). A file in the program's folder
// is given by its name alone.
std::optional<QString> chooseLanguageFile(const QString& editText, const QString& PapkaProg,
                                          const FileDialogRunner& dialog, UserDialogs& dialogs);
