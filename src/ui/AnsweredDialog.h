// A modal dialog that tells the user's answer from the program's end. A button, Escape or the
// window's own close button is an answer. The application quitting while it is open (a quit
// signal, a log-out, the session's end) closes it and ends its event loop too; that is no answer,
// so that nothing the user did not choose is done on the way out.
#pragma once

#include "QuitWatch.h"

#include <QDialog>

#include <optional>

class AnsweredDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    // Shows the dialog modally; the result the user gave (done's argument), or nothing when the
    // dialog ended without the user's answer.
    std::optional<int> execAnswer();
    void done(int result) override;

private:
    QuitWatch* m_quit = nullptr; // only while execAnswer runs
    bool m_answered = false;
};
