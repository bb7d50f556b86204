// Path helpers shared by every part that builds file names, and where the shipped files are.
#pragma once

#include <QString>

// The path with the platform's separator appended, unless it is empty or already ends in one.
inline QString DobavSlash(const QString& path) {
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

// The folder of the files that ship with the program (sounds, help pages, the server directory),
// given the executable's folder: that folder itself for a build or a portable copy, else the
// installed share/lorvu-mail beside it. This folder is the program's PapkaProg.
QString ShippedFilesFolder(const QString& exeFolder);

// True for the shared folder of an installed copy (.../share/lorvu-mail). It serves every user of
// the computer, so it never holds one user's data file, even for a user who may write there.
bool IsInstalledFilesFolder(const QString& folder);
