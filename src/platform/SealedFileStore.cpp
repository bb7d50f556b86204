// The sealed secrets file; see SealedFileStore.h. One entry a line: base64(name), a blank,
// base64(sealed secret).
#include "SealedFileStore.h"

#include "DataProtection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

// Keeps sealed secrets by name in one file and caches nothing between calls. lookup, store and
// remove each take the mutex and load the whole map through read(); the two that change it hand it
// back to write(). read() and write() take no lock themselves, so call them with m_mutex held.
// They see only sealed bytes, and the protection object must outlive this one.
SealedFileStore::SealedFileStore(QString path, DataProtection& protection)
    : m_path(std::move(path)), m_protection(protection) {}

QMap<QString, QByteArray> SealedFileStore::read() const {
    QMap<QString, QByteArray> out;
    QFile f(m_path);
    // A missing file is an empty store. One that cannot be opened throws, so store() never
    // replaces it with a nearly empty map.
    if (!f.exists())
        return out;
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + QFile::encodeName(m_path).toStdString() + ": " +
                                 f.errorString().toStdString());
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        // Base64 contains no blank, so an entry gives two parts; the empty piece after the last
        // newline gives one and is skipped.
        if (parts.size() == 2)
            out.insert(QString::fromUtf8(QByteArray::fromBase64(parts[0])), QByteArray::fromBase64(parts[1]));
    }
    return out;
}

void SealedFileStore::write(const QMap<QString, QByteArray>& entries) const {
    QByteArray text;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        text += it.key().toUtf8().toBase64() + ' ' + it.value().toBase64() + '\n';
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const QByteArray tmp = QFile::encodeName(m_path) + ".new";
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot write " + tmp.toStdString() + ": " + std::strerror(errno));
    // open() applies its mode only to a file it creates, so fchmod covers a leftover one. fsync
    // precedes the rename, so the final name gets data already flushed.
    const bool ok = ::fchmod(fd, 0600) == 0 && ::write(fd, text.constData(), size_t(text.size())) == text.size() &&
                    ::fsync(fd) == 0;
    // Saved here because close() may change errno.
    const int err = errno;
    ::close(fd);
    if (!ok || ::rename(tmp.constData(), QFile::encodeName(m_path).constData()) != 0) {
        ::unlink(tmp.constData());
        throw std::runtime_error("cannot write " + QFile::encodeName(m_path).toStdString() + ": " +
                                 std::strerror(ok ? errno : err));
    }
}

std::optional<QByteArray> SealedFileStore::lookup(const QString& name) {
    std::lock_guard lock(m_mutex);
    const QMap<QString, QByteArray> entries = read();
    if (!entries.contains(name))
        return std::nullopt;
    return m_protection.Unprotect(entries.value(name), name.toUtf8());
}

void SealedFileStore::store(const QString& name, const QByteArray& secret) {
    std::lock_guard lock(m_mutex);
    QMap<QString, QByteArray> entries = read();
    entries.insert(name, m_protection.Protect(secret, name.toUtf8()));
    write(entries);
}

void SealedFileStore::remove(const QString& name) {
    std::lock_guard lock(m_mutex);
    QMap<QString, QByteArray> entries = read();
    if (entries.remove(name) > 0)
        write(entries);
}
