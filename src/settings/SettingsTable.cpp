// The rows of the settings table and the copies that run over them.
#include "SettingsTable.h"

#include <algorithm>
#include <array>

namespace {

using K = SettingKind;

constexpr SettingRow box(Setting id, const char* control, bool TNastr::*member) {
    return {.id = id, .control = control, .kind = K::Box, .box = member};
}

constexpr SettingRow number(Setting id, const char* control, qint32 TNastr::*member, int min, int max) {
    return {.id = id, .control = control, .kind = K::Number, .number = member, .min = min, .max = max};
}

constexpr SettingRow text(Setting id, const char* control, QString TNastr::*member,
                          SettingApply apply = SettingApply::Copy) {
    return {.id = id, .control = control, .kind = K::Text, .text = member, .apply = apply};
}

using S = Setting;
using N = TNastr;

// Row order is part of the contract: settingRow uses the Setting value as an index, so each row
// must stand at the position of its enumerator. A row inserted or moved here needs the same change
// in the enum.
const std::array kTable{
    box(S::OtklSystBezop, "Check_OtklSystBezop", &N::OtklSystBezop),
    box(S::VklSystBezop, "Check_VklSystBezop", &N::VklSystBezop),
    box(S::ZapuskPass, "Check_ZapuskPass", &N::ZapuskPass),
    text(S::PassZapusk, "Edit_PassZapusk", &N::PassZapusk, SettingApply::OwnStep),
    text(S::FileLang, "Edit_lang", &N::FileLang, SettingApply::OwnStep),
    number(S::ProvEmSek, "Spin_ProvEmSek", &N::ProvEmSek, 30, 86400),
    box(S::ProvVseSrazu, "Check_ProvVseSrazu", &N::ProvVseSrazu),
    box(S::AutoZagr, "Check_AutoZagr", &N::AutoZagr),
    box(S::VTray, "Check_VTray", &N::VTray),
    box(S::OtobrTextEm, "Check_OtobrTextEm", &N::OtobrTextEm),
    number(S::VremPokVspOkn, "Spin_VremPokVspOkn", &N::VremPokVspOkn, 30, 86400),
    box(S::IspZvuk, "Check_IspZvuk", &N::IspZvuk),
    text(S::FZvuk, "Edit_FZvuk", &N::FZvuk),
    box(S::PovtorZvuk, "Check_PovtorZvuk", &N::PovtorZvuk),
    number(S::PovtorZvukI, "Spin_PovtorZvukI", &N::PovtorZvukI, 1, 999),
    number(S::ZaSkolkPredupr, "Spin_ZaSkolkPredupr", &N::ZaSkolkPredupr, 0, 60),
    box(S::PokSegodSob, "Check_PokSegodSob", &N::PokSegodSob),
    box(S::UdalProshSob, "Check_UdalProshSob", &N::UdalProshSob),
    box(S::IspZvukN, "Check_IspZvukN", &N::IspZvukN),
    text(S::FZvukN, "Edit_FZvukN", &N::FZvukN),
    box(S::PovtorZvukN, "Check_PovtorZvukN", &N::PovtorZvukN),
    number(S::PovtorZvukIN, "Spin_PovtorZvukIN", &N::PovtorZvukIN, 1, 999),
};

} // namespace

std::span<const SettingRow> settingsTable() {
    return kTable;
}

const SettingRow& settingRow(Setting id) {
    // The index is not checked, so id must be an enumerator that has a row.
    return kTable[std::size_t(id)];
}

int clampToRow(const SettingRow& row, int value) {
    // With the limits of ProvEmSek, 10 becomes 30 and 100000 becomes 86400. Needs min <= max, as
    // std::clamp does.
    return std::clamp(value, row.min, row.max);
}

void copyTableSettings(const TNastr& from, TNastr& to, bool applying) {
    for (const SettingRow& row : kTable) {
        // Button_PrimClick compares these fields with the old values in Nastr after this copy;
        // copying them here would make a new password or language file look unchanged.
        if (applying && row.apply == SettingApply::OwnStep)
            continue;
        // The kind tells which member pointer the row's builder filled, so only that one is
        // followed.
        switch (row.kind) {
        case K::Box:
            to.*row.box = from.*row.box;
            break;
        case K::Number:
            // Clamped on the fill too: a stored value out of range is shown at the nearest limit,
            // and the next apply stores that limit.
            to.*row.number = clampToRow(row, from.*row.number);
            break;
        case K::Text:
            // Typed text loses its outer blanks on apply, while the fill shows the stored text as
            // it is.
            to.*row.text = applying ? (from.*row.text).trimmed() : from.*row.text;
            break;
        }
    }
}
