// Lorvu Mail: the main program. It creates the main window, which runs the start-up, and then
// runs the message loop until the window ends the program. The window may live hidden in the
// tray, so closing the last visible window does not end the program; only Zavershenie does.
#include "TAAForm1.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lorvu Mail"));
    QApplication::setQuitOnLastWindowClosed(false);
    TAAForm1 AAForm1;
    AAForm1.show();
    return QApplication::exec();
}
