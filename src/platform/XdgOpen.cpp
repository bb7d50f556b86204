// xdg-open as the desktop's "open"; see XdgOpen.h.
#include "XdgOpen.h"

#include <QProcess>

bool XdgOpen::open(const QString& urlOrPath) {
    // Detached: xdg-open may wait for the browser it started, and the caller must not.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {urlOrPath});
}
