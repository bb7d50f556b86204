// Our stand-in for the desktop's per-user data protection: account passwords are sealed with
// AES-256-GCM under a key that only this user on this computer can rebuild. A random 256-bit
// secret lives in the user's private data folder (mode 0600, made on first use); the actual key
// is derived from it with HKDF-SHA256 and the machine identifier mixed in, so a copy of the
// secret and the data file taken to another computer still opens nothing.
#pragma once

#include "DataProtection.h"

class SecretStore;
#include <QString>

#include <optional>

class MachineKeyProtection : public DataProtection {
public:
    // keyFile holds the secret; machineIdFile names this computer (normally /etc/machine-id).
    MachineKeyProtection(QString keyFile, QString machineIdFile);

    // The current user's protection: userDataFolder()/account.key, bound to /etc/machine-id
    // (or /var/lib/dbus/machine-id when that is missing).
    static MachineKeyProtection ForCurrentUser();

    // Keeps the secret in the desktop's keyring from now on (null: the key file alone). An existing
    // key file is moved there once: it goes only after the keyring's copy has been read back equal.
    // Once moved, a later start whose keyring does not answer fails to open or seal anything and
    // says why; it never makes a new key in place of the one in the keyring.
    void useKeyring(SecretStore* keyring) { m_keyring = keyring; }
    static constexpr const char* kKeyringName = "account-key";

    QByteArray Protect(const QByteArray& plain, const QByteArray& binding) override;
    std::optional<QByteArray> Unprotect(const QByteArray& sealed, const QByteArray& binding) override;
    QString keyProblem() override;

private:
    // The derived key; with create set, a missing secret is made first. Throws std::runtime_error.
    QByteArray key(bool create);
    QByteArray secretFromKeyring(bool create);
    QString movedMark() const { return m_keyFile + QStringLiteral(".in-keyring"); }

    QString m_keyFile;
    QString m_machineIdFile;
    QByteArray m_key; // cached after the first successful derivation
    SecretStore* m_keyring = nullptr;
};
