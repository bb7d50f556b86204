// SIGTERM, SIGINT and SIGHUP (the session ending, Ctrl+C, the terminal closing) as a Qt signal
// on the main thread, so that they end the program the way its own exit does. The handler only
// writes the signal's number into a pipe, the one thing a handler may safely do; a socket
// notifier reads it in the event loop. So the program ends from a clean point, after a save in
// progress has finished, never in the middle of one.
#pragma once

#include <QObject>

class QSocketNotifier;

class QuitSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers, except for a signal that the starting process had us ignore (nohup);
    // one object per process. Needs the application object.
    explicit QuitSignals(QObject* parent = nullptr);
    // Puts the default handlers back.
    ~QuitSignals() override;

Q_SIGNALS:
    void quitRequested(int signalNumber);

private:
    QSocketNotifier* m_notifier = nullptr;
};
