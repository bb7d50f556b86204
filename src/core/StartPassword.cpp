// PBKDF2 over the password's UTF-16LE code units (the units the program keeps texts in), so a
// hash text does not depend on any 8-bit encoding.
#include "StartPassword.h"

#include <QStringList>
#include <QtEndian>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace {

constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
const QString kScheme = QStringLiteral("pbkdf2-sha256");

QByteArray utf16le(const QString& s) {
    QByteArray out(s.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        qToLittleEndian<quint16>(s.at(i).unicode(), out.data() + 2 * i);
    return out;
}

QByteArray derive(const QString& pass, const QByteArray& salt, int iterations) {
    const QByteArray in = utf16le(pass);
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(in.constData(), int(in.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), kKeyBytes,
                          reinterpret_cast<unsigned char*>(key.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return key;
}

bool equalConstantTime(const QByteArray& a, const QByteArray& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace

bool isOldPlainPassword(const QString& stored) {
    return !stored.isEmpty() && stored.size() <= 16;
}

QString PassHashText(const QString& pass, const QByteArray& salt, int iterations) {
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(derive(pass, salt, iterations).toBase64()));
}

QString NovyiPass(const QString& text) {
    if (text.isEmpty())
        return {};
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        throw std::runtime_error("no random bytes for the password salt");
    return PassHashText(text, salt, kPassIterations);
}

bool SverkaPass(const QString& typed, const QString& stored) {
    if (stored.isEmpty())
        return typed.isEmpty();
    if (isOldPlainPassword(stored))
        return equalConstantTime(utf16le(typed), utf16le(stored));

    // Anything else must be a well-formed hash text; a damaged one accepts nothing.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kPassMaxIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !key || salt.decoded.size() != kSaltBytes || key.decoded.size() != kKeyBytes)
        return false;
    return equalConstantTime(derive(typed, salt.decoded, iterations), key.decoded);
}
