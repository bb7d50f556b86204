// Unsaved changes; see the header. The data are compared by a digest, so the window keeps no
// second copy of the account passwords.
#include "UnsavedChanges.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>

namespace {

// Each row streams just the member its kind selects, since the row's other member pointers may be
// null. Numbers go out as stored, unclamped, and nothing marks where one value ends, so the result
// depends on the table's order.
void writeTableSettings(QDataStream& out, const TNastr& n) {
    for (const SettingRow& row : settingsTable()) {
        switch (row.kind) {
        case SettingKind::Box:
            out << n.*row.box;
            break;
        case SettingKind::Number:
            out << n.*row.number;
            break;
        case SettingKind::Text:
            out << n.*row.text;
            break;
        }
    }
}

// Streams the user's data in a fixed order and hashes the bytes. Each list is preceded by its
// size, so records cannot be confused across the two lists. List order counts too: sorting or
// moving accounts gives another digest, even if no field changed.
QByteArray userDataDigest(const AppState& st) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << quint64(st.ListEm.size());
    for (const auto& em : st.ListEm)
        out << em->Domain << em->UrlVhod << em->Login << em->Parol << em->HostIMAP << em->PortIMAP;
    out << quint64(st.ListSob.size());
    for (const auto& sob : st.ListSob) {
        out << sob->Name << sob->Time << sob->Date;
        for (bool day : sob->DnNedel)
            out << day;
    }
    const TNastr& n = st.Nastr;
    // These two have no row in the table, so they are written by hand; without them a change of
    // skin or language would go unnoticed.
    out << n.SkinIndex << n.Lang;
    writeTableSettings(out, n);
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

bool sameText(const SettingRow& row, const QString& a, const QString& b) {
    // The language file is taken as typed, blanks included; every other text trimmed.
    if (row.id == Setting::FileLang)
        return a == b;
    return a.trimmed() == b.trimmed();
}

} // namespace

bool sameWhenApplied(const SettingsFields& a, const SettingsFields& b) {
    if (a.LangIndex != b.LangIndex)
        return false;
    for (const SettingRow& row : settingsTable()) {
        switch (row.kind) {
        case SettingKind::Box:
            if (a.nastr.*row.box != b.nastr.*row.box)
                return false;
            break;
        case SettingKind::Number:
            // Both sides are clamped before comparing. In a row limited to 1 to 60, for example,
            // 75 and 60 count as equal because both would be stored as 60.
            if (clampToRow(row, a.nastr.*row.number) != clampToRow(row, b.nastr.*row.number))
                return false;
            break;
        case SettingKind::Text:
            if (!sameText(row, a.nastr.*row.text, b.nastr.*row.text))
                return false;
            break;
        }
    }
    return true;
}

void UnsavedChanges::dataSaved(const AppState& st) {
    m_savedData = userDataDigest(st);
}

void UnsavedChanges::fieldsApplied(const SettingsFields& controls) {
    m_appliedFields = controls;
}

bool UnsavedChanges::pending(const AppState& st, const SettingsFields& controls) const {
    // Each baseline is empty until its first call, and pending answers false until both are there.
    if (!m_savedData || !m_appliedFields)
        return false;
    // Either half is enough: the digest finds data changed in the state but not saved, the
    // comparison finds controls edited but not yet applied.
    return userDataDigest(st) != *m_savedData || !sameWhenApplied(controls, *m_appliedFields);
}
