// Secrets in the desktop's Secret Service (GNOME Keyring, KWallet) through libsecret, in the
// user's default collection, each under the attribute "name". Used only when a session bus is
// there and the service answers; every call blocks briefly on D-Bus. Secrets are bytes, kept as
// base64 text, which is what the service stores.
#pragma once

#include "SecretStore.h"

#include <memory>

class SecretServiceStore : public SecretStore {
public:
    // The store when a session bus is there and a Secret Service answers on it; null otherwise.
    static std::unique_ptr<SecretServiceStore> connect();

    std::optional<QByteArray> lookup(const QString& name) override;
    void store(const QString& name, const QByteArray& secret) override;
    void remove(const QString& name) override;

private:
    SecretServiceStore() = default;
};
