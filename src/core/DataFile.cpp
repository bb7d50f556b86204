// Reading and atomic writing of the data file. The write path uses POSIX calls directly: the
// error texts must be the system's own, and the new file has to reach the disk (fsync of the file
// and of its folder) before it replaces the old one.
#include "DataFile.h"

#include "Lzss.h"
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The compressor keeps a stream only when it is shorter than its content, so no file of ours is
// larger than the largest content the reader takes.
constexpr qint64 kMaxFileSize = kMaxContentSize;

QString systemText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

[[noreturn]] void fail(const QString& what, const QString& path, int err) {
    throw DataFileError(QStringLiteral("%1 \"%2\". %3").arg(what, QDir::toNativeSeparators(path), systemText(err)));
}

void ensureFolder(const QString& folder) {
    QFileInfo fi(folder);
    if (fi.isDir())
        return;
    QDir().mkpath(fi.absolutePath());
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        fail(QStringLiteral("Cannot create folder"), folder, errno);
}

// Keeps a copy of a file the reader could not take whole, since the next save replaces it. A file
// above the reader's size limit is not one the program wrote, and it is not read into memory for
// a copy either.
void keepCopy(const QString& path) {
    QFile src(path);
    if (!src.open(QIODevice::ReadOnly) || src.size() > kMaxFileSize)
        return;
    QByteArray bytes;
    try {
        bytes = src.readAll();
    } catch (const std::bad_alloc&) {
        return; // best effort, like a copy that cannot be written
    }
    for (int i = 1; i <= 99; ++i) {
        const QString name = path + QStringLiteral(".bad") + (i == 1 ? QString() : QString::number(i));
        QFile dst(name);
        if (dst.exists()) {
            if (dst.size() == bytes.size() && dst.open(QIODevice::ReadOnly) && dst.readAll() == bytes)
                return; // this very file was kept before
            continue;
        }
        try {
            WriteFileAtomically(name, bytes);
        } catch (const DataFileError&) {
            // Best effort: the start-up goes on either way.
        }
        return;
    }
}

} // namespace

QString userDataFolder() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return DobavSlash(base) + QStringLiteral("lorvu-mail");
}

QString dataFilePath(const QString& papkaProg) {
    if (!papkaProg.isEmpty() && !IsInstalledFilesFolder(papkaProg) &&
        ::access(QFile::encodeName(papkaProg).constData(), W_OK) == 0)
        return DobavSlash(papkaProg) + kDataFileName;
    return DobavSlash(userDataFolder()) + kDataFileName;
}

void WriteFileAtomically(const QString& path, const QByteArray& bytes) {
    const QString folder = QFileInfo(path).absolutePath();
    ensureFolder(folder);

    QByteArray tmpl = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkstemp(tmpl.data()); // mode 0600: the file holds the accounts
    if (fd < 0)
        fail(QStringLiteral("Cannot create file"), path, errno);
    auto abandon = [&](const QString& what) {
        const int err = errno;
        ::close(fd);
        ::unlink(tmpl.constData());
        fail(what, path, err);
    };

    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            abandon(QStringLiteral("Cannot write file"));
        }
        p += n;
        left -= n;
    }
    if (::fsync(fd) != 0)
        abandon(QStringLiteral("Cannot write file"));
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmpl.constData());
        fail(QStringLiteral("Cannot write file"), path, err);
    }
    if (::rename(tmpl.constData(), QFile::encodeName(path).constData()) != 0) {
        const int err = errno;
        ::unlink(tmpl.constData());
        fail(QStringLiteral("Cannot replace file"), path, err);
    }
    // The rename itself must reach the disk too; a folder that cannot be synced (some file
    // systems refuse) still holds the complete new file.
    const int dfd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

DataFileReadResult ReadDataFile(const QString& path, AppState& s, DataProtection& protection) {
    DataFileReadResult res;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (f.exists())
            res.error = f.errorString();
        return res;
    }
    if (f.size() > kMaxFileSize) {
        res.status = DataFileReadResult::Damaged;
        return res;
    }
    QByteArray content;
    int r = LzssBadHeader;
    try {
        const QByteArray stream = f.readAll();
        f.close();
        r = LzssUncompress(stream, content, kMaxContentSize);
    } catch (const std::bad_alloc&) {
        r = LzssBadHeader; // no memory for a file within the limits: it cannot be read here
    }

    if (r == LzssBadSignature) {
        res.status = DataFileReadResult::NoSignature;
        return res;
    }
    if (r != LzssOk) {
        res.status = DataFileReadResult::Damaged;
        return res;
    }
    const ContentReadResult c = parseContent(content, s, protection);
    res.version = c.version;
    res.status = !c.known     ? DataFileReadResult::UnknownVersion
                 : c.complete ? DataFileReadResult::Read
                              : DataFileReadResult::Partial;
    return res;
}

DataFileReadResult ChtenieDannyh(AppState& s, const QString& path, DataProtection& protection, UserDialogs& dialogs) {
    const DataFileReadResult res = ReadDataFile(path, s, protection);
    switch (res.status) {
    case DataFileReadResult::Missing:
    case DataFileReadResult::Read:
        break;
    case DataFileReadResult::UnknownVersion:
        keepCopy(path);
        break;
    case DataFileReadResult::NoSignature:
    case DataFileReadResult::Damaged:
    case DataFileReadResult::Partial:
        keepCopy(path);
        dialogs.SoobVnimanie(QStringLiteral("Не могу открыть фаил данных."), true);
        break;
    }
    return res;
}

bool ZapisDannyh(AppState& s, const QString& path, DataProtection& protection) {
    QByteArray content;
    try {
        cutTextsToLimits(s);
        content = buildContent(s, protection);
    } catch (const DataFileError&) {
        throw;
    } catch (const std::exception& e) {
        throw DataFileError(QStringLiteral("Cannot write file \"%1\". %2")
                                .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(e.what())));
    }
    QByteArray stream;
    if (LzssCompress(content, 4, stream) != LzssOk)
        return false;
    WriteFileAtomically(path, stream);
    // A run that read no identifier (no file yet) now has a file bound to the one just written:
    // from here on the run is bound as a start with that file would be, so the mail-check gate
    // sees the same computer on both sides.
    if (s.Nastr.KompId.isEmpty())
        s.Nastr.KompId = s.TekKompId;
    return true;
}
