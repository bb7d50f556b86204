// The quit watch; see the header.
#include "QuitWatch.h"

#include <QCoreApplication>
#include <QEvent>

QuitWatch::QuitWatch(QObject* parent) : QObject(parent) {
    // A filter on the application object sees the events sent to the object itself, so the Quit
    // event is noted before QApplication starts closing the windows.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

QuitWatch::~QuitWatch() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool QuitWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance())
        m_quitting = true;
    return false;
}
