// lorvu-mail-tool: maintenance commands over the program's libraries, for maintainers and the
// end-to-end tests. Every command exits 0 on success and 1 with a one-line message on stderr.
#include "ToolCommand.h"

#include <QCoreApplication>

#include <cstdio>

ToolCommand::ToolCommand(const char* group, const char* usage_, Run run_) : usage(QString::fromUtf8(usage_)), run(std::move(run_)) {
    all()[QString::fromUtf8(group)] = this;
}

std::map<QString, ToolCommand*>& ToolCommand::all() {
    static std::map<QString, ToolCommand*> table;
    return table;
}

static int usage() {
    std::fprintf(stderr, "usage: lorvu-mail-tool COMMAND ...\n");
    for (const auto& [name, cmd] : ToolCommand::all())
        std::fprintf(stderr, "  %s\n", qPrintable(cmd->usage));
    return 1;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const auto it = ToolCommand::all().find(args.first());
    if (it == ToolCommand::all().end())
        return usage();
    try {
        return it->second->run(args.mid(1));
    } catch (const ToolError& e) {
        std::fprintf(stderr, "%s\n", e.message.toUtf8().constData());
        return 1;
    }
}
