// The account editor's commands over ListEm; see AccountEditor.h.
#include "AccountEditor.h"

#include "AccountInputCheck.h"
#include "AccountList.h"
#include "Shell.h"
#include "YazikStroka.h"

#include <algorithm>

std::optional<int> AccountEditor::addAccount(const AccountFields& fields) {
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

std::optional<int> AccountEditor::editAccount(const AccountFields& fields, int selected) {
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

std::optional<int> AccountEditor::deleteAccount(const AccountFields& fields, int selected) {
    if (!validRow(selected))
        return std::nullopt;
    // The address in the question is the one in the editor fields, as the user sees it.
    const QString question = Stroka(m_st, LanguageLine::DeleteAccount) + QStringLiteral(": ") + fields.Login +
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
