// A keyring that is there but does not answer (locked, or its daemon gone): every call throws.
#pragma once

#include "SecretStore.h"

#include <stdexcept>

class SilentKeyring : public SecretStore {
public:
    std::optional<QByteArray> lookup(const QString&) override { throw std::runtime_error("locked"); }
    void store(const QString&, const QByteArray&) override { throw std::runtime_error("locked"); }
    void remove(const QString&) override { throw std::runtime_error("locked"); }
};
