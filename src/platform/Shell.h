// The desktop's "open" action on a web address or a file: the default browser or viewer opens
// it. Failures are the caller's to ignore. The window supplies the desktop form
// (QDesktopServices); tests use a recording fake.
#pragma once

#include <QString>

class Shell {
public:
    virtual ~Shell() = default;
    // True when the desktop accepted the request.
    virtual bool open(const QString& urlOrPath) = 0;
};
