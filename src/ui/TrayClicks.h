// Tells a click on the tray icon from a double click. A StatusNotifierItem host (Plasma, Xfce's
// status tray, GNOME's tray extension) has no double click: it reports every click as one
// activation, so a double click arrives as two of them. An XEmbed icon gets a click and then a
// double click from the toolkit. Either way the single click's action (opening the newest
// letter's web address) must not run for what is the first half of a double click, so a click
// counts only once the desktop's double-click interval has passed without a second one, and a
// second one within it is the double click. The timer runs only between a click and the end of
// that interval.
#pragma once

#include <QObject>
#include <QTimer>

class TrayClicks : public QObject {
    Q_OBJECT
public:
    explicit TrayClicks(QObject* parent = nullptr);

    // One click (an activation) as the host reports it.
    void press();
    // A double click that the host recognised itself.
    void doublePress();

    // The desktop's double-click interval in milliseconds.
    static int interval();

Q_SIGNALS:
    void clicked();
    void doubleClicked();

private:
    QTimer m_pending; // single shot: a click waiting for the interval to pass
};
