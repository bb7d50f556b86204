// The account editor's decisions over ListEm; see AccountEditor.h.
#include "AccountEditor.h"

#include "Shell.h"
#include "YazikStroka.h"

#include <QLocale>

#include <algorithm>

QString upperCased(const QString& s) {
    return QLocale::system().toUpper(s);
}

AccountInputCheck ProvVvodEm(const AccountFields& fields, int editedIndex,
                             const std::vector<std::unique_ptr<AListEm>>& ListEm, const QStringList& YazikStroki) {
    const QString login = fields.Login.trimmed();
    const QString parol = fields.Parol.trimmed();
    const QString domain = fields.Domain.trimmed();
    if (login.isEmpty() || parol.isEmpty() || domain.isEmpty() || fields.HostIMAP.trimmed().isEmpty())
        return {AccountInputCheck::Incomplete, {}};

    // The password is part of the key: one address may be watched under two passwords.
    const QString upperLogin = upperCased(login);
    const QString upperPassword = upperCased(parol);
    const QString upperDomain = upperCased(domain);
    for (int i = 0; i < int(ListEm.size()); ++i) {
        if (i == editedIndex)
            continue;
        const AListEm& em = *ListEm[i];
        if (upperCased(em.Login) == upperLogin && upperCased(em.Parol) == upperPassword &&
            upperCased(em.Domain) == upperDomain)
            return {AccountInputCheck::Repeat, fields.Login + QLatin1Char('@') + fields.Domain + QLatin1Char(' ') +
                                                   Stroka(YazikStroki, YazikLine::AlreadyInList)};
    }
    return {AccountInputCheck::Ok, {}};
}

void ZapisEm(const AccountFields& fields, AListEm& em) {
    em.Domain = fields.Domain.trimmed();
    em.UrlVhod = fields.UrlVhod.trimmed();
    em.Login = fields.Login.trimmed();
    em.Parol = fields.Parol.trimmed();
    em.HostIMAP = fields.HostIMAP.trimmed();
    em.PortIMAP = fields.PortIMAP;
    // A changed account starts its check history afresh.
    em.ProvEm = 0;
    em.KolEm = 0;
}

bool sameMailbox(const AccountFields& fields, const AListEm& em) {
    // Host and domain names are case-blind (RFC 4343); a login may not be, so it must match exactly.
    return fields.Login.trimmed() == em.Login && fields.Domain.trimmed().compare(em.Domain, Qt::CaseInsensitive) == 0 &&
           fields.HostIMAP.trimmed().compare(em.HostIMAP, Qt::CaseInsensitive) == 0 && fields.PortIMAP == em.PortIMAP;
}

AccountFields fieldsFromAccount(const AListEm& em) {
    return {em.Domain, em.UrlVhod, em.Login, em.Parol, em.HostIMAP, em.PortIMAP};
}

QString webMailAddress(const AListEm& em) {
    if (!em.UrlVhod.isEmpty())
        return em.UrlVhod;
    return QStringLiteral("http://") + em.Domain.trimmed();
}

QString accountColumnText(const AListEm& em, int column) {
    switch (column) {
    case EmColLogin:
        return em.Login;
    case EmColDomain:
        return em.Domain;
    case EmColHost:
        return em.HostIMAP;
    case EmColPort:
        return QString::number(em.PortIMAP);
    default:
        return {};
    }
}

int compareAccounts(const AListEm& a, const AListEm& b, int column) {
    // Texts compare by character code after upper-casing, not by collation, so the order does
    // not depend on anything but the locale's case rules.
    auto texts = [](const QString& x, const QString& y) {
        const int c = upperCased(x).compare(upperCased(y), Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };
    switch (column) {
    case EmColLogin:
        return texts(a.Login, b.Login);
    case EmColDomain:
        return texts(a.Domain, b.Domain);
    case EmColHost:
        return texts(a.HostIMAP, b.HostIMAP);
    case EmColPort:
        return a.PortIMAP < b.PortIMAP ? -1 : (a.PortIMAP > b.PortIMAP ? 1 : 0);
    default:
        return 0;
    }
}

std::optional<int> AccountEditor::Dobav(const AccountFields& fields) {
    const AccountInputCheck check = ProvVvodEm(fields, -1, m_st.ListEm, m_st.YazikStroki);
    if (check.kind == AccountInputCheck::Repeat)
        m_dialogs.SoobVnimanie(check.warning, true);
    if (!check.ok())
        return std::nullopt;
    auto em = m_st.newAccount();
    ZapisEm(fields, *em);
    m_dialogs.StandZvuk();
    m_st.ListEm.push_back(std::move(em));
    return int(m_st.ListEm.size()) - 1;
}

std::optional<int> AccountEditor::Redakt(const AccountFields& fields, int selected) {
    if (!validRow(selected))
        return std::nullopt;
    const AccountInputCheck check = ProvVvodEm(fields, selected, m_st.ListEm, m_st.YazikStroki);
    if (check.kind == AccountInputCheck::Repeat)
        m_dialogs.SoobVnimanie(check.warning, true);
    if (!check.ok())
        return std::nullopt;
    // Overwritten in place: the record keeps its place. An edit that names another mailbox gives
    // it a fresh Id, so that a check of the old mailbox still running cannot hand it that
    // mailbox's mark and count. One that leaves the mailbox as it was (a new web address or
    // password) keeps what the checks know of it, or every unread letter would be announced, and
    // listed, a second time.
    AListEm& em = *m_st.ListEm[selected];
    const bool same = sameMailbox(fields, em);
    const double mark = em.ProvEm;
    const qint32 count = em.KolEm;
    ZapisEm(fields, em);
    if (same) {
        em.ProvEm = mark;
        em.KolEm = count;
    } else {
        m_st.renewId(em);
    }
    m_dialogs.StandZvuk();
    return selected;
}

std::optional<int> AccountEditor::Udal(const AccountFields& fields, int selected) {
    if (!validRow(selected))
        return std::nullopt;
    // The address in the question is the one in the editor fields, as the user sees it.
    const QString question = Stroka(m_st, YazikLine::DeleteAccount) + QStringLiteral(": ") + fields.Login +
                             QLatin1Char('@') + fields.Domain + QStringLiteral(" ?");
    if (!m_dialogs.ZaprosDaNet(question, true))
        return std::nullopt;
    m_st.ListEm.erase(m_st.ListEm.begin() + selected);
    m_dialogs.StandZvuk();
    return selected; // the row that moved into place, or past the end (clamped to the new last row)
}

bool AccountEditor::sortBy(int column) {
    if (m_st.ListEm.empty() || column < 0 || column >= EmColCount)
        return false;
    SortUbyvEm = column == SortStolbEm ? !SortUbyvEm : false;
    SortStolbEm = column;
    const bool descending = SortUbyvEm;
    std::stable_sort(m_st.ListEm.begin(), m_st.ListEm.end(), [column, descending](const auto& a, const auto& b) {
        const int c = compareAccounts(*a, *b, column);
        return descending ? c > 0 : c < 0;
    });
    m_dialogs.StandZvuk();
    return true;
}

bool AccountEditor::moveAccount(int selected, int target) {
    const int n = int(m_st.ListEm.size());
    if (n < 2 || target < 0 || target >= n || !validRow(selected) || selected == target)
        return false;
    auto em = std::move(m_st.ListEm[selected]);
    m_st.ListEm.erase(m_st.ListEm.begin() + selected);
    m_st.ListEm.insert(m_st.ListEm.begin() + target, std::move(em));
    return true;
}

bool AccountEditor::openWebMail(int selected) {
    if (!validRow(selected))
        return false;
    m_shell.open(webMailAddress(*m_st.ListEm[selected])); // a failure to open is not reported
    m_dialogs.StandZvuk();
    return true;
}
