// The program's message boxes (SoobVnimanie, ZaprosDaNet, the question about unsaved changes)
// and its acknowledgement sound (StandZvuk): a modal box with the caption Vnimanie, a picture and
// the text framed by fifteen blanks on each side, after the desktop's warning or information sound.
#pragma once

#include "AnsweredDialog.h"

#include "State.h"
#include "SystemSound.h"
#include "UserDialogs.h"

#include <QDialog>

class QWidget;

class SkinMessage : public UserDialogs {
public:
    SkinMessage(const AppState& state, SystemSound& sound, QWidget* parent = nullptr)
        : m_state(state), m_sound(sound), m_parent(parent) {}

    void SoobVnimanie(const QString& text, bool warning) override;
    bool ZaprosDaNet(const QString& text, bool warning) override;
    SaveAnswer askSaveChanges(const SaveQuestion& question) override;
    void StandZvuk() override;

    // The box itself, built but not shown (objectName "SkinMessage"): OK, or Yes and No.
    static AnsweredDialog* build(const QString& caption, const QString& text, bool question, QWidget* parent);
    // The question about unsaved changes, built but not shown: its buttons end it with these codes;
    // Escape and the window's close button are "stay".
    enum SaveCode { kStay = QDialog::Rejected, kSave = 2, kDiscard = 3 };
    static AnsweredDialog* buildSaveQuestion(const QString& caption, const SaveQuestion& question, QWidget* parent);
    // The text as the box shows it: fifteen blanks on each side, CR line breaks made plain.
    static QString framed(const QString& text);

private:
    const AppState& m_state;
    SystemSound& m_sound;
    QWidget* m_parent;
};
