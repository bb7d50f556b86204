// The check of typed account fields; see AccountInputCheck.h.
#include "AccountInputCheck.h"

#include "AccountList.h"
#include "YazikStroka.h"

// Refuses blank fields first, then scans the list and stops at the first account with the same
// key, so an incomplete entry is never reported as a repeat.
AccountInputCheck ProvVvodEm(const AccountFields& fields, int editedIndex,
                             const std::vector<std::unique_ptr<AListEm>>& ListEm, const QStringList& YazikStroki) {
    const QString login = fields.Login.trimmed();
    const QString password = fields.Parol.trimmed();
    const QString domain = fields.Domain.trimmed();
    // The host must be filled in but is not compared below: the same key on another host or port
    // still counts as a repeat.
    if (login.isEmpty() || password.isEmpty() || domain.isEmpty() || fields.HostIMAP.trimmed().isEmpty())
        return {AccountInputCheck::Incomplete, {}};

    // The password is part of the key: one address may be watched under two passwords.
    const QString upperLogin = upperCased(login);
    const QString upperPassword = upperCased(password);
    const QString upperDomain = upperCased(domain);
    for (int i = 0; i < int(ListEm.size()); ++i) {
        // Without this skip, an edit that changes only the host would match its own record.
        if (i == editedIndex)
            continue;
        const AListEm& em = *ListEm[i];
        // Passwords differing only in case match too: "Abc" equals "aBC".
        if (upperCased(em.Login) == upperLogin && upperCased(em.Parol) == upperPassword &&
            upperCased(em.Domain) == upperDomain)
            return {AccountInputCheck::Repeat, fields.Login + QLatin1Char('@') + fields.Domain + QLatin1Char(' ') +
                                                   Stroka(YazikStroki, LanguageLine::AlreadyInList)};
    }
    return {AccountInputCheck::Ok, {}};
}
