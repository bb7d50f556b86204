// A failure of the browser sign-in or of a token refresh. `refused` says the provider has judged the
// grant (a revoked or expired refresh token, a code it does not know): only signing in again helps.
// Messages never quote a token.
#pragma once

#include <QString>

#include <stdexcept>

struct OAuthError : std::runtime_error {
    OAuthError(const QString& message, bool refusedGrant = false)
        : std::runtime_error(message.toStdString()), refused(refusedGrant) {}
    QString message() const { return QString::fromStdString(what()); }
    bool refused;
};
