// Notes that the application has been told to quit: the Quit event reaching the application
// object, as QCoreApplication::quit() and the session's end send it. Qt then closes every visible
// window and ends every event loop, dialogs' included. A close or a dialog's end that follows is
// the program ending, never the user's answer; whoever owns a watch asks it which one it was.
#pragma once

#include <QObject>

class QuitWatch : public QObject {
    Q_OBJECT
public:
    // Watches the application object from now until the watch is destroyed.
    explicit QuitWatch(QObject* parent = nullptr);
    ~QuitWatch() override;

    bool quitting() const { return m_quitting; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_quitting = false;
};
