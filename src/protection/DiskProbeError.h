// The one kind of error the disk identity probe raises: a short English message that names what
// failed ("Can't create device handle!", "No device!", ...). Callers that walk the probe's methods
// catch it and go on with the next method.
#pragma once

#include <QString>

#include <stdexcept>

class DiskProbeError : public std::runtime_error {
public:
    explicit DiskProbeError(const char* message) : std::runtime_error(message) {}
    QString text() const { return QString::fromLatin1(what()); }
};
