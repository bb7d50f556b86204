// The desktop's "open" for programs without a window (the tool): hands an address or a file to
// the user's browser or viewer. Two ways lead there. xdg-open, the first one on PATH, gets the
// address as one argument of the program, never a command line, so nothing in it can run as a
// command. The desktop portal (PortalOpenUri) takes web addresses over the session bus. Inside a
// Flatpak or Snap sandbox the portal is how programs open addresses, so it comes first there;
// elsewhere xdg-open comes first and the portal is the way when xdg-open is missing or cannot
// start. The window opens addresses through QDesktopServices.
#pragma once

#include "Shell.h"

class XdgOpen : public Shell {
public:
    // Inside a sandbox or not, as the sandbox marks say.
    XdgOpen();
    // Inside a sandbox or not, as the caller says (tests).
    explicit XdgOpen(bool sandboxed);

    bool open(const QString& urlOrPath) override;
    // Why the last open failed, each way tried.
    QString lastError() const { return m_error; }

private:
    bool m_sandboxed;
    QString m_error;
};
