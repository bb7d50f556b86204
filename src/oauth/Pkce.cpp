// Proof key and state; see Pkce.h.
#include "Pkce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {

// QRandomGenerator::system() reads the kernel's random source (getrandom), fit for keys.
QByteArray randomUrlText(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), bytes / 4);
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

QByteArray pkceChallenge(const QByteArray& verifier) {
    return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

Pkce makePkce() {
    Pkce p;
    p.verifier = randomUrlText(32);
    p.challenge = pkceChallenge(p.verifier);
    return p;
}

QByteArray randomState() {
    return randomUrlText(16);
}
