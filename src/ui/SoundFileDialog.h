// The sound file dialog (OpenSoundDialog): Qt's own file dialog, since the desktop's native one
// cannot take an extra button, with a play button that plays the selected file so the user can
// hear it before choosing. Its size and list view come from, and go back to, the remembered
// values in Nastr (through FileDialogStart / FileDialogOutcome).
#pragma once

#include "FileChoice.h"

#include <QFileDialog>

#include <functional>

class QPushButton;

class SoundFileDialog : public QFileDialog {
    Q_OBJECT
public:
    // Plays a file and returns when it has ended.
    using Player = std::function<void(const QString& path)>;

    SoundFileDialog(QWidget* parent, const FileDialogStart& start, Player play);

    QPushButton* playButton() const { return m_play; }

    // The desktop player, waiting for the end of the sound while the dialog keeps handling events
    // (a long file must not freeze it). The default of the play button.
    static void playAndWait(const QString& path);

    // Runs the dialog modally and reports what it gave.
    static FileDialogOutcome run(QWidget* parent, const FileDialogStart& start, Player play);

private Q_SLOTS:
    void OpenSoundDialogPlayButtonClick();

private:
    QPushButton* m_play = nullptr;
    Player m_player;
};

// The language file dialog: title from the language table, "*.lng" first.
FileDialogOutcome runLanguageDialog(QWidget* parent, const FileDialogStart& start, const QString& title);
