// The account options shared by the commands that talk to a server ("check", "idle").
#pragma once

#include "AccountCheck.h"
#include "OAuthProviders.h"

#include <QStringList>

// What the command line asks for: the account, the password file, texts or not, the time-out.
struct CheckRequest {
    AListEm em;
    QString passwordFile;
    bool text = false;
    int repeat = 0;     // 0: one check, its JSON indented as before --repeat existed
    bool oauth = false; // signs in through the browser: the token from "oauth signin", no password
    CheckOptions options;
};

// Throws ToolError on an unknown option, a bad value or a missing account field.
CheckRequest parseCheckArgs(const QStringList& args);
// The sign-in providers this build offers; throws ToolError when their file is bad.
std::vector<OAuthProvider> toolProviders();
// The password is the first line of the file.
QString readPasswordFile(const QString& path);
