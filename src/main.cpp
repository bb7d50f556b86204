// Lorvu Mail: the main program. It picks the display platform, makes sure it is the only copy
// running for this user and data file (a second start brings the first one's window forward
// and ends), creates the main window, which runs the start-up, and then runs the message loop
// until the window ends the program. The window may live hidden in the tray, so closing the last
// visible window does not end the program; only Zavershenie does, which the tray's "Выход", the
// session's end and the signals SIGTERM, SIGINT and SIGHUP all reach. The user's ways out ask about
// unsaved changes; the signals and the session's end save them, since nobody is there to answer.
#include "DataFile.h"
#include "DisplayPlatform.h"
#include "Paths.h"
#include "QuitSignals.h"
#include "SingleInstance.h"
#include "SystemTray.h"
#include "TAAForm1.h"
#include "WindowParts.h"

#include <QApplication>
#include <QFileInfo>

namespace {

// The program's folder before the application object exists (applicationDirPath needs one).
QString exeFolder(const char* argv0) {
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    if (self.exists())
        return QFileInfo(self.canonicalFilePath()).absolutePath();
    return QFileInfo(QFile::decodeName(argv0)).absolutePath();
}

} // namespace

int main(int argc, char** argv) {
    const bool platformChosen = ChoosePlatformForSession();

    // Before the application object: a second start should end within moments, without
    // connecting to the display at all.
    SingleInstance one(dataFilePath(ShippedFilesFolder(exeFolder(argv[0]))));
    if (!one.claim())
        return 0;

    QApplication app(argc, argv);
    if (platformChosen)
        qunsetenv("QT_QPA_PLATFORM"); // the browser we start makes its own choice
    QApplication::setApplicationName(QStringLiteral("Lorvu Mail"));
    QApplication::setDesktopFileName(QStringLiteral("org.lorvu.LorvuMail"));
    QApplication::setQuitOnLastWindowClosed(false);
    TAAForm1 AAForm1;

    one.listen();
    QObject::connect(&one, &SingleInstance::showRequested, &AAForm1, [&AAForm1] {
        if (AAForm1.isFinished())
            return;
        if (AAForm1.parts().TrayIcon->isTrayVisible())
            AAForm1.TrayIconDblClick(); // out of the tray, as "Открыть" does
        else
            AAForm1.showWindow();
    });
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &AAForm1, [&AAForm1] { AAForm1.endUnattended(); });
    // The session manager's quit, and any other way the loop is told to end.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &AAForm1, [&AAForm1] { AAForm1.endUnattended(); });
#if QT_CONFIG(sessionmanager)
    // A log-out: the session may end this process without another word.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &AAForm1, [&AAForm1] { AAForm1.saveUnattended(); });
#endif

    AAForm1.show();
    return QApplication::exec();
}
