// Sealed form: "LVP2", a 12-byte nonce, the AES-256-GCM ciphertext and its 16-byte tag, with the
// magic followed by the caller's binding as additional data, so that sealed bytes moved to another
// binding fail their tag. The older form "LVP1" is the same with the magic alone as additional
// data; it is still opened (under any binding) and never written. The plaintext is the length (16 bits, little-endian)
// and the bytes, zero-padded to a multiple of 64 bytes: the length of a password does not show, and every sealed form
// is at least 96 bytes, whose Base64 text is always longer than the 99 characters that mark an older plain password in
// the data file.
#include "MachineKeyProtection.h"

#include "DataFile.h"
#include "SecretStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kSecretBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
constexpr int kBlock = 64;
const QByteArray kMagic("LVP2");
const QByteArray kMagicUnbound("LVP1"); // sealed before passwords were bound to their accounts
const QByteArray kInfo("lorvu-mail account passwords");

[[noreturn]] void failErrno(const char* what, const QString& path) {
    throw std::runtime_error(std::string(what) + " " + QFile::encodeName(path).toStdString() + ": " +
                             std::strerror(errno));
}

struct CipherCtx {
    EVP_CIPHER_CTX* p = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(p); }
};

QByteArray readSecret(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + QFile::encodeName(path).toStdString() + ": " +
                                 f.errorString().toStdString());
    const QByteArray secret = f.read(kSecretBytes + 1);
    if (secret.size() != kSecretBytes)
        throw std::runtime_error("the key file " + QFile::encodeName(path).toStdString() + " is damaged");
    return secret;
}

// Makes the secret under a temporary name and links it into place, so two processes starting at
// once end up with one secret, never half of one.
void makeSecret(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            failErrno("cannot create folder", folder);
    }
    unsigned char secret[kSecretBytes];
    if (RAND_bytes(secret, kSecretBytes) != 1)
        throw std::runtime_error("no random bytes for the key");
    QByteArray tmpl = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkstemp(tmpl.data()); // 0600
    if (fd < 0)
        failErrno("cannot create", path);
    const bool written = ::write(fd, secret, kSecretBytes) == kSecretBytes && ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!written) {
        ::unlink(tmpl.constData());
        errno = err;
        failErrno("cannot write", path);
    }
    const int linked = ::link(tmpl.constData(), QFile::encodeName(path).constData());
    const int linkErr = errno;
    ::unlink(tmpl.constData());
    if (linked != 0 && linkErr != EEXIST) {
        errno = linkErr;
        failErrno("cannot create", path);
    }
}

QByteArray machineId(const QString& path) {
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        return f.read(4096).trimmed();
    return {};
}

QByteArray hkdf(const QByteArray& secret, const QByteArray& salt) {
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    if (!kdf)
        throw std::runtime_error("HKDF is not available");
    EVP_KDF_CTX* ctx = EVP_KDF_CTX_new(kdf);
    EVP_KDF_free(kdf);
    if (!ctx)
        throw std::runtime_error("HKDF is not available");
    QByteArray s = salt.isEmpty() ? QByteArray(1, '\0') : salt;
    QByteArray sec = secret;
    QByteArray info = kInfo;
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, sec.data(), size_t(sec.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, s.data(), size_t(s.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, info.data(), size_t(info.size())),
        OSSL_PARAM_construct_end(),
    };
    QByteArray key(kSecretBytes, Qt::Uninitialized);
    const int ok = EVP_KDF_derive(ctx, reinterpret_cast<unsigned char*>(key.data()), size_t(key.size()), params);
    EVP_KDF_CTX_free(ctx);
    if (ok != 1)
        throw std::runtime_error("HKDF failed");
    return key;
}

} // namespace

MachineKeyProtection::MachineKeyProtection(QString keyFile, QString machineIdFile)
    : m_keyFile(std::move(keyFile)), m_machineIdFile(std::move(machineIdFile)) {}

MachineKeyProtection MachineKeyProtection::ForCurrentUser() {
    QString id = QStringLiteral("/etc/machine-id");
    if (!QFileInfo::exists(id))
        id = QStringLiteral("/var/lib/dbus/machine-id");
    return MachineKeyProtection(userDataFolder() + QStringLiteral("/account.key"), id);
}

QByteArray MachineKeyProtection::key(bool create) {
    if (!m_key.isEmpty())
        return m_key;
    QByteArray secret;
    if (m_keyring) {
        secret = secretFromKeyring(create);
    } else {
        if (!QFileInfo::exists(m_keyFile) && QFileInfo::exists(movedMark()))
            throw std::runtime_error("the key of the account passwords is in the desktop's keyring, and there is "
                                     "no keyring in this session; no new key was made");
        if (create && !QFileInfo::exists(m_keyFile))
            makeSecret(m_keyFile);
        secret = readSecret(m_keyFile);
    }
    m_key = hkdf(secret, machineId(m_machineIdFile));
    return m_key;
}

// The keyring holds the secret; a key file left from before is moved into it. The file goes only
// when the keyring gives back the same bytes, and the mark left beside it says that a missing file
// is no reason to make a new key.
QByteArray MachineKeyProtection::secretFromKeyring(bool create) {
    std::optional<QByteArray> stored;
    try {
        stored = m_keyring->lookup(QLatin1String(kKeyringName));
    } catch (const std::exception& e) {
        if (QFileInfo::exists(m_keyFile))
            return readSecret(m_keyFile); // not moved yet: the file still serves
        throw std::runtime_error(std::string("the desktop's keyring does not answer (locked or not running), and "
                                             "the key of the account passwords is kept there; no new key was "
                                             "made: ") +
                                 e.what());
    }
    const bool fileThere = QFileInfo::exists(m_keyFile);
    if (stored && stored->size() == kSecretBytes) {
        // A file that differs from the keyring's copy was not made by us; it is left alone and used.
        if (fileThere && readSecret(m_keyFile) != *stored)
            return readSecret(m_keyFile);
        if (fileThere)
            QFile::remove(m_keyFile);
        return *stored;
    }
    if (!fileThere) {
        if (QFileInfo::exists(movedMark()))
            throw std::runtime_error("the key of the account passwords is missing from the desktop's keyring; "
                                     "no new key was made");
        if (!create)
            throw std::runtime_error("no key yet");
        makeSecret(m_keyFile);
    }
    const QByteArray secret = readSecret(m_keyFile);
    try {
        m_keyring->store(QLatin1String(kKeyringName), secret);
        if (m_keyring->lookup(QLatin1String(kKeyringName)) != std::optional<QByteArray>(secret))
            return secret; // the keyring did not keep it: the file stays the key
    } catch (const std::exception&) {
        return secret; // the move waits for a keyring that takes it; the file stays the key
    }
    QFile mark(movedMark());
    if (!mark.open(QIODevice::WriteOnly))
        return secret;
    mark.close();
    QFile::remove(m_keyFile);
    return secret;
}

QByteArray MachineKeyProtection::Protect(const QByteArray& plain, const QByteArray& binding) {
    if (plain.size() > 0xFFFF)
        throw std::runtime_error("the text to protect is too long");
    const QByteArray k = key(true);

    QByteArray pt(2, Qt::Uninitialized);
    qToLittleEndian<quint16>(quint16(plain.size()), pt.data());
    pt += plain;
    pt.append((kBlock - pt.size() % kBlock) % kBlock, '\0');

    QByteArray out = kMagic;
    QByteArray nonce(kNonceBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceBytes) != 1)
        throw std::runtime_error("no random bytes for the nonce");
    out += nonce;
    QByteArray ct(pt.size(), Qt::Uninitialized);
    QByteArray tag(kTagBytes, Qt::Uninitialized);
    const QByteArray aad = kMagic + binding;
    CipherCtx c;
    int len = 0, fin = 0;
    auto u = [](const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); };
    const bool ok =
        c.p && EVP_EncryptInit_ex(c.p, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(c.p, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
        EVP_EncryptInit_ex(c.p, nullptr, nullptr, u(k), u(nonce)) == 1 &&
        EVP_EncryptUpdate(c.p, nullptr, &len, u(aad), int(aad.size())) == 1 &&
        EVP_EncryptUpdate(c.p, reinterpret_cast<unsigned char*>(ct.data()), &len, u(pt), int(pt.size())) == 1 &&
        EVP_EncryptFinal_ex(c.p, reinterpret_cast<unsigned char*>(ct.data()) + len, &fin) == 1 &&
        EVP_CIPHER_CTX_ctrl(c.p, EVP_CTRL_GCM_GET_TAG, kTagBytes, tag.data()) == 1;
    if (!ok)
        throw std::runtime_error("AES-GCM encryption failed");
    out += ct.left(len + fin);
    out += tag;
    return out;
}

QString MachineKeyProtection::keyProblem() {
    // Only a key moved into the keyring can be there and out of reach; a missing key file without
    // that mark is a first start, or another computer.
    if (!m_key.isEmpty() || !QFileInfo::exists(movedMark()))
        return {};
    try {
        key(false);
        return {};
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    }
}

std::optional<QByteArray> MachineKeyProtection::Unprotect(const QByteArray& sealed, const QByteArray& binding) {
    if (sealed.size() < kMagic.size() + kNonceBytes + kBlock + kTagBytes)
        return std::nullopt;
    QByteArray aad;
    if (sealed.startsWith(kMagic))
        aad = kMagic + binding;
    else if (sealed.startsWith(kMagicUnbound))
        aad = kMagicUnbound;
    else
        return std::nullopt;
    QByteArray k;
    try {
        k = key(false);
    } catch (const std::exception&) {
        return std::nullopt; // no key here: another user or computer, or never protected anything
    }
    const QByteArray nonce = sealed.mid(kMagic.size(), kNonceBytes);
    const QByteArray ct =
        sealed.mid(kMagic.size() + kNonceBytes, sealed.size() - kMagic.size() - kNonceBytes - kTagBytes);
    QByteArray tag = sealed.right(kTagBytes);
    QByteArray pt(ct.size(), Qt::Uninitialized);
    CipherCtx c;
    int len = 0, fin = 0;
    auto u = [](const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); };
    const bool ok =
        c.p && EVP_DecryptInit_ex(c.p, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(c.p, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
        EVP_DecryptInit_ex(c.p, nullptr, nullptr, u(k), u(nonce)) == 1 &&
        EVP_DecryptUpdate(c.p, nullptr, &len, u(aad), int(aad.size())) == 1 &&
        EVP_DecryptUpdate(c.p, reinterpret_cast<unsigned char*>(pt.data()), &len, u(ct), int(ct.size())) == 1 &&
        EVP_CIPHER_CTX_ctrl(c.p, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(c.p, reinterpret_cast<unsigned char*>(pt.data()) + len, &fin) == 1;
    if (!ok || len + fin < 2)
        return std::nullopt;
    const quint16 n = qFromLittleEndian<quint16>(pt.constData());
    if (n > len + fin - 2)
        return std::nullopt;
    return pt.mid(2, n);
}
