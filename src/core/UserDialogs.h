// How the program speaks to the user: a message box with OK, a Yes/No question and the
// acknowledgement beep. Logic calls these through the interface; the window supplies the
// skinned Qt forms and tests a recording fake.
#pragma once

#include <QString>

class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    // Warning or information beep, then a modal box with caption Vnimanie and an OK button.
    virtual void SoobVnimanie(const QString& text, bool warning) = 0;
    // The same box with Yes and No; true when the user chose Yes.
    virtual bool ZaprosDaNet(const QString& text, bool warning) = 0;
    // The desktop's information sound, the acknowledgement of almost every command.
    virtual void StandZvuk() = 0;
};
