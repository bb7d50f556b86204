// The current user's secret store, as the program and the tool open it: the desktop's keyring when
// one answers on the session bus (the key that seals the passwords moved into it too), otherwise the
// sealed file "secrets" of the data folder.
#pragma once

#include "MachineKeyProtection.h"
#include "SealedFileStore.h"
#include "SecretServiceStore.h"

#include <memory>

struct UserSecrets {
    UserSecrets();
    SecretStore& store() { return keyring ? static_cast<SecretStore&>(*keyring) : *file; }

    std::unique_ptr<SecretServiceStore> keyring;
    MachineKeyProtection protection;
    std::unique_ptr<SealedFileStore> file;
};

// The sealed file of the data folder, for secrets kept without a keyring.
QString sealedSecretsPath();
