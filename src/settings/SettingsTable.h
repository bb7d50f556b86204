// The settings page as one table: every setting a control of the page edits, with the control's
// name, its kind, its member of TNastr (whose initialiser is the default) and, for numbers, the
// limits of the spin box. The fill, the apply and the widget side's read and show all run over
// this table. A new setting is thus four edits: a member of TNastr, a name in the Setting enum
// below with a row in the table (SettingsTable.cpp), a control in a panel (MailSettingsPanel or
// ReminderSettingsPanel, made from the row), and a case in the switch of
// SettingsController::control that hands the window that control for the row.
#pragma once

#include "State.h"

#include <span>

// The table's rows, in the table's order. The protection boxes come first: the show runs their
// click handling as it sets them, before the controls that handling enables.
enum class Setting {
    OtklSystBezop,
    VklSystBezop,
    ZapuskPass,
    PassZapusk,
    FileLang,
    ProvEmSek,
    ProvVseSrazu,
    AutoZagr,
    VTray,
    OtobrTextEm,
    VremPokVspOkn,
    IspZvuk,
    FZvuk,
    PovtorZvuk,
    PovtorZvukI,
    ZaSkolkPredupr,
    PokSegodSob,
    UdalProshSob,
    IspZvukN,
    FZvukN,
    PovtorZvukN,
    PovtorZvukIN,
};

enum class SettingKind { Box, Number, Text };

// How the apply takes a control's value into Nastr.
enum class SettingApply {
    Copy,    // as the control holds it: numbers clamped to the limits, texts trimmed
    OwnStep, // by a step of its own in the apply (the start-up password, the language file)
};

struct SettingRow {
    Setting id;
    const char* control; // the control's object name
    SettingKind kind;
    bool TNastr::*box = nullptr;
    qint32 TNastr::*number = nullptr;
    QString TNastr::*text = nullptr;
    int min = 0; // spin box limits, numbers only
    int max = 0;
    SettingApply apply = SettingApply::Copy;
};

// The rows in the order of Setting.
std::span<const SettingRow> settingsTable();
const SettingRow& settingRow(Setting id);

// A number clamped to its row's limits, as its spin box would hold it.
int clampToRow(const SettingRow& row, int value);

// Copies every row's value from one TNastr to another: numbers clamped, and with `applying` the
// texts trimmed and the OwnStep rows left out.
void copyTableSettings(const TNastr& from, TNastr& to, bool applying);
