// lorvu-mail-tool: maintenance commands over the program's libraries, for maintainers and the
// end-to-end tests. Every command exits 0 on success and 1 with a one-line message on stderr.
// --help (or -h) is an answer: the usage on standard output and exit 0; a missing or unknown
// command gets the same usage on standard error and exit 1.
#include "ToolCommand.h"

#include <QCoreApplication>

#include <cstdio>

ToolCommand::ToolCommand(const char* group, const char* usage_, Run run_)
    : usage(QString::fromUtf8(usage_)), run(std::move(run_)) {
    all()[QString::fromUtf8(group)] = this;
}

std::map<QString, ToolCommand*>& ToolCommand::all() {
    static std::map<QString, ToolCommand*> table;
    return table;
}

static void printUsage(std::FILE* to) {
    std::fprintf(to, "usage: lorvu-mail-tool COMMAND ...\n");
    for (const auto& [name, cmd] : ToolCommand::all())
        std::fprintf(to, "  %s\n", qPrintable(cmd->usage));
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 1 && (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h"))) {
        printUsage(stdout);
        return 0;
    }
    const auto it = args.isEmpty() ? ToolCommand::all().end() : ToolCommand::all().find(args.first());
    if (it == ToolCommand::all().end()) {
        printUsage(stderr);
        return 1;
    }
    try {
        return it->second->run(args.mid(1));
    } catch (const ToolError& e) {
        std::fprintf(stderr, "%s\n", e.message.toUtf8().constData());
        return 1;
    }
}
