// The user's secret store; see UserSecrets.h.
#include "UserSecrets.h"

#include "DataFile.h"

// Connects the keyring, possibly null, then builds the protection that the sealed file refers to,
// so the member order matters.
UserSecrets::UserSecrets()
    : keyring(SecretServiceStore::connect()), protection(MachineKeyProtection::ForCurrentUser()),
      file(std::make_unique<SealedFileStore>(sealedSecretsPath(), protection)) {
    protection.useKeyring(keyring.get());
}

QString sealedSecretsPath() {
    return userDataFolder() + QStringLiteral("/secrets");
}
