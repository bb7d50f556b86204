// How an account that signs in through the browser is told apart without a change to the data file:
// its password field holds this mark instead of a password (sealed like any password), and its
// refresh token lives in the secret store under the account's host and user. The mark begins with a
// control character that no one types into a password field.
#pragma once

#include "State.h"

#include <QString>

inline const QString kBrowserSignInMark = QStringLiteral("\u0001oauth2");

inline bool signsInThroughBrowser(const AListEm& em) {
    return em.Parol == kBrowserSignInMark;
}

// The secret store's name for the account's refresh token: its IMAP host and its user.
inline QString refreshTokenKey(const AListEm& em) {
    return QStringLiteral("oauth2-refresh-token:") + em.HostIMAP.trimmed().toLower() + QLatin1Char('/') +
           em.Login.trimmed() + QLatin1Char('@') + em.Domain.trimmed();
}
