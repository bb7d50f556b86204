// The maintenance tool's command table. Each command group lives in a file of its own and
// registers itself with a static ToolCommand; main() dispatches on the first argument.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

// Thrown by a command on any failure; main() prints the message as one line and exits 1.
struct ToolError {
    QString message;
};

struct ToolCommand {
    using Run = std::function<int(const QStringList& args)>; // args after the group name
    ToolCommand(const char* group, const char* usage, Run run);

    static std::map<QString, ToolCommand*>& all();
    QString usage;
    Run run;
};
