// Opens a web address through the desktop portal (org.freedesktop.portal.OpenURI on the session
// bus): the way out of a Flatpak or Snap sandbox to the user's browser, and a way to it where no
// xdg-open is installed. The portal may ask the user which browser to use before it opens one;
// its reply means it took the request, and is all this waits for. Only http and https addresses
// are handed over: anything else could make the desktop open or run a local file.
#pragma once

#include "Shell.h"

class PortalOpenUri : public Shell {
public:
    // True for an address the portal is given: a valid http or https address with a host.
    static bool isWebAddress(const QString& url);

    bool open(const QString& url) override;
    // Why the last open failed: no bus, no portal on it, or the portal's error reply.
    QString lastError() const { return m_error; }

private:
    QString m_error;
};
