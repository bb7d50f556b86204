// lzss compress|decompress: the data file's codec over whole files, for maintainers who need to
// look inside a data file or build one by hand, and for the tests' fixtures.
#include "ToolCommand.h"

#include "DataFile.h"
#include "Lzss.h"

#include <QFile>

namespace {

// Each verb reads IN whole into memory, runs the codec there and hands the result to one write at
// the end. OUT is not touched until the codec has returned LzssOk, and since IN is read and closed
// by then, both may name the same file. Failures leave as ToolError, which main() prints before
// exiting with 1.
QByteArray readInput(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ToolError{QStringLiteral("cannot read %1: %2").arg(path, f.errorString())};
    return f.readAll();
}

void writeOutput(const QString& path, const QByteArray& bytes) {
    // main() catches only ToolError, so a DataFileError passing through here would end the program
    // without its message.
    try {
        WriteFileAtomically(path, bytes);
    } catch (const DataFileError& e) {
        throw ToolError{e.text()};
    }
}

int run(const QStringList& args) {
    const QString usage = QStringLiteral("usage: lzss compress [--level N] IN OUT | lzss decompress IN OUT");
    if (args.isEmpty())
        throw ToolError{usage};
    const QString verb = args.first();
    QStringList rest = args.mid(1);

    if (verb == QLatin1String("compress")) {
        int level = 4;
        // The option counts only in front of both paths: "--level 6 a b" has four entries, and
        // mid(2) leaves "a b". With just two entries, "--level" is taken as the name of IN.
        if (rest.size() == 4 && rest[0] == QLatin1String("--level")) {
            bool ok = false;
            level = rest[1].toInt(&ok);
            if (!ok)
                throw ToolError{QStringLiteral("the level must be a whole number, not \"%1\"").arg(rest[1])};
            rest = rest.mid(2);
        }
        if (rest.size() != 2)
            throw ToolError{usage};
        QByteArray stream;
        if (LzssCompress(readInput(rest[0]), level, stream) != LzssOk)
            throw ToolError{
                QStringLiteral("%1 cannot be compressed: it is under 32 bytes or would not shrink by 16").arg(rest[0])};
        writeOutput(rest[1], stream);
        return 0;
    }
    if (verb == QLatin1String("decompress")) {
        if (rest.size() != 2)
            throw ToolError{usage};
        QByteArray data;
        const int r = LzssUncompress(readInput(rest[0]), data);
        if (r != LzssOk) {
            // The codec's result code is the index, so the order here must follow the codes in
            // Lzss.h; a new code needs its entry at the same position.
            static const char* why[] = {"",
                                        "",
                                        "no LZSS signature",
                                        "the stream is cut short",
                                        "the header is damaged",
                                        "a match reaches before the start",
                                        "a match runs past the size",
                                        "",
                                        "not enough memory for its size"};
            throw ToolError{QStringLiteral("%1 cannot be decompressed: %2").arg(rest[0], QLatin1String(why[r]))};
        }
        writeOutput(rest[1], data);
        return 0;
    }
    throw ToolError{usage};
}

const ToolCommand registered("lzss", "lzss compress [--level N] IN OUT | lzss decompress IN OUT", run);

} // namespace
