// Path helpers shared by every part that builds file names.
#pragma once

#include <QString>

// The path with the platform's separator appended, unless it is empty or already ends in one.
inline QString DobavSlash(const QString& path) {
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}
