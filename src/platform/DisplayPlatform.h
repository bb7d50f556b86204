// Which Qt display platform the program asks for. In a Wayland session with XWayland at hand it
// runs on X11: there the alert window keeps its place at the bottom right of the screen, which a
// Wayland compositor does not let a program choose. Without XWayland it runs on Wayland and the
// compositor places the alert. A choice the user made in QT_QPA_PLATFORM always stands.
#pragma once

#include <QByteArray>

// The value to put into QT_QPA_PLATFORM before the application object is made, or empty to leave
// Qt's own choice; the arguments are the environment's QT_QPA_PLATFORM, WAYLAND_DISPLAY and DISPLAY.
QByteArray PlatformForSession(const QByteArray& qpaPlatform, const QByteArray& waylandDisplay,
                              const QByteArray& display);

// Applies PlatformForSession to this process's environment; true when it set QT_QPA_PLATFORM.
// The caller takes the value out again once the application object exists, so that programs
// started from ours (the browser) make their own choice.
bool ChoosePlatformForSession();
