// Small secrets kept for this user (refresh tokens of the browser sign-in, the key that seals
// passwords), by name. The real forms are the desktop's Secret Service through libsecret and, where
// none answers, a file in the user's data folder whose entries are sealed like the passwords; tests
// use a map in memory.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // Throw std::runtime_error when the store cannot be reached (a locked or absent keyring).
    virtual std::optional<QByteArray> lookup(const QString& name) = 0;
    virtual void store(const QString& name, const QByteArray& secret) = 0;
    virtual void remove(const QString& name) = 0;
};
