// How the window reports a step that failed, one way everywhere; no exception reaches the Qt
// event loop. An error that ends a command goes to the application's error box, a message box with
// the error's text (as a failing save of the data file does). A step the program goes on after
// without a word to the user (a start-up step, a timer tick, the shell's open, the selection after
// a command) is written to stderr under the step's name, so the failure is not lost either; the
// logic libraries report the steps they absorb the same way, through ErrorSink.
#pragma once

#include "ErrorSink.h"

#include <QString>

#include <functional>

class QWidget;

class ErrorReport : public ErrorSink {
public:
    using Box = std::function<void(const QString& text)>;

    explicit ErrorReport(Box box) : m_box(std::move(box)) {}

    // The application's error box.
    void show(const QString& text) const { m_box(text); }
    // Runs a command; what it throws is shown in the error box. False when it failed.
    bool shown(const std::function<void()>& step) const;
    // Runs a step the program goes on after; what it throws goes to stderr (a warning). False when it failed.
    bool logged(const char* what, const std::function<void()>& step) const;
    // A step that failed where nobody can see a box (the program ending unattended): to stderr.
    static void log(const char* what, const QString& text);
    // ErrorSink: a step the logic absorbed, to stderr.
    void absorbed(const char* what, const QString& text) override { log(what, text); }

    // The real error box: a critical message box captioned "Lorvu Mail".
    static void messageBox(QWidget* parent, const QString& text);

private:
    Box m_box;
};
