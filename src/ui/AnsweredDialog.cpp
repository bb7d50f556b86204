// The answered dialog; see the header.
#include "AnsweredDialog.h"

std::optional<int> AnsweredDialog::execAnswer() {
    m_answered = false;
    QuitWatch watch;
    m_quit = &watch;
    const int result = exec();
    m_quit = nullptr;
    if (!m_answered || watch.quitting()) {
        hide(); // its loop may have ended with the dialog still on the screen
        return std::nullopt;
    }
    return result;
}

void AnsweredDialog::done(int result) {
    // The application closes every window as it quits; that close lands here as a reject.
    if (!m_quit || !m_quit->quitting())
        m_answered = true;
    QDialog::done(result);
}
