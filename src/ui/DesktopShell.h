// The desktop's "open" action: web addresses go to the default browser, file names to the viewer
// the desktop associates with them. QDesktopServices hands the address to the desktop as one
// argument, so nothing in it is ever read by a shell.
#pragma once

#include "Shell.h"

#include <QUrl>

class DesktopShell : public Shell {
public:
    bool open(const QString& urlOrPath) override;
    // The URL the desktop is given: a scheme keeps the text as an address, an existing file
    // becomes a file URL, anything else is read as a web address typed by a user.
    static QUrl toUrl(const QString& urlOrPath);
};
