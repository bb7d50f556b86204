// The display platform for the session; see the header.
#include "DisplayPlatform.h"

#include <QtGlobal>

// Returns a value only when both displays are present and no platform was chosen before; an empty
// result tells ChoosePlatformForSession to leave the environment untouched, so a second call
// changes nothing.
QByteArray PlatformForSession(const QByteArray& qpaPlatform, const QByteArray& waylandDisplay,
                              const QByteArray& display) {
    if (!qpaPlatform.isEmpty() || waylandDisplay.isEmpty() || display.isEmpty())
        return {};
    return QByteArrayLiteral("xcb");
}

bool ChoosePlatformForSession() {
    const QByteArray p = PlatformForSession(qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"));
    if (p.isEmpty())
        return false;
    qputenv("QT_QPA_PLATFORM", p);
    return true;
}
