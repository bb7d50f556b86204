// The current user's secret store, as the program opens it: the desktop's keyring when one answers
// on the session bus (the password key moved into it too), otherwise the sealed file of the data
// folder; and the browser sign-in's tokens over it, with the providers file beside the tool.
#pragma once

#include "MachineKeyProtection.h"
#include "OAuthTokens.h"
#include "SealedFileStore.h"
#include "SecretServiceStore.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

struct UserSecrets {
    UserSecrets();
    SecretStore& store() { return keyring ? static_cast<SecretStore&>(*keyring) : *file; }

    std::unique_ptr<SecretServiceStore> keyring;
    MachineKeyProtection protection;
    std::unique_ptr<SealedFileStore> file;
};

// The providers this build offers; throws ToolError when the file is bad.
std::vector<OAuthProvider> toolProviders();
