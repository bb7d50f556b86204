// Lorvu Mail: the main program. It creates the main window, which runs the start-up, and then
// runs the message loop until the window ends the program.
#include "TAAForm1.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lorvu Mail"));
    QApplication::setQuitOnLastWindowClosed(true);
    TAAForm1 AAForm1;
    AAForm1.show();
    return QApplication::exec();
}
