// How the program speaks to the user: a message box with OK, a Yes/No question, the question
// about unsaved changes before the end, and the acknowledgement beep. Logic calls these through
// the interface; the window supplies the skinned Qt forms and tests a recording fake.
#pragma once

#include <QString>

// The answer to the question about unsaved changes.
enum class SaveAnswer {
    Save,
    Discard,
    Stay,     // "Cancel", Escape or the box closed: the program goes on
    NoAnswer, // the program was ended while the box was open: nobody answered
};

// The texts of that question, in the program's language.
struct SaveQuestion {
    QString text;
    QString save;
    QString discard;
    QString stay;
};

class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    // Warning or information beep, then a modal box with caption Vnimanie and an OK button.
    virtual void SoobVnimanie(const QString& text, bool warning) = 0;
    // The same box with Yes and No; true when the user chose Yes.
    virtual bool ZaprosDaNet(const QString& text, bool warning) = 0;
    // The same box with the three buttons of the question.
    virtual SaveAnswer askSaveChanges(const SaveQuestion& question) = 0;
    // The desktop's information sound, the acknowledgement of almost every command.
    virtual void StandZvuk() = 0;
};
