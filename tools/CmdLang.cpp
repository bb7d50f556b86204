// lorvu-mail-tool lang: checks a language file for a translator before it is shipped. The file
// must be UTF-16LE (with or without a byte-order mark), hold 90 lines, each 1 to 180 characters
// and within the limit of every place the interface shows it; the lines added later (from 90 on)
// may be missing, and where they are there they keep their limits too. The first failing line is
// named in the program's own warning words; a good file prints "ok".
#include "ToolCommand.h"
#include "Yazik.h"

#include <QFileInfo>

#include <cstdio>

namespace {
int lang(const QStringList& args) {
    if (args.size() != 2 || args.at(0) != QLatin1String("check"))
        throw ToolError{QStringLiteral("usage: lorvu-mail-tool lang check FILE")};
    const QString path = args.at(1);
    if (!QFileInfo(path).isFile())
        throw ToolError{QStringLiteral("no such file: %1").arg(path)};
    const std::optional<QStringList> lines = readLanguageFile(path);
    if (!lines)
        throw ToolError{QStringLiteral("cannot read %1").arg(path)};
    const int bad = checkLanguageFile(*lines);
    if (bad >= 0)
        throw ToolError{lineErrorText(bad).remove(QLatin1Char('\r'))}; // one line on the terminal
    std::fputs("ok\n", stdout);
    return 0;
}

const ToolCommand kLang("lang", "lang check FILE       check a language file (.lng) line by line", lang);
} // namespace
