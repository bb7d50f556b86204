// The sandbox marks; see Sandbox.h.
#include "Sandbox.h"

#include <QFileInfo>
#include <QtGlobal>

bool insideSandbox() {
    // Neither mark changes while the program runs.
    static const bool inside =
        QFileInfo::exists(QStringLiteral("/.flatpak-info")) || !qEnvironmentVariableIsEmpty("SNAP");
    return inside;
}
