// The desktop's "open" through xdg-open, the first one on PATH: it hands the address to the user's
// browser (through the desktop portal where the session sends it there). The address is one
// argument of the program, never a command line, so nothing in it can run as a command. For
// programs without a window (the tool); the window opens addresses through QDesktopServices.
#pragma once

#include "Shell.h"

class XdgOpen : public Shell {
public:
    bool open(const QString& urlOrPath) override;
};
