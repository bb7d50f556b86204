// Widget side of the settings page; the decisions are in SettingsPage and FileChoice.
#include "SettingsController.h"

#include "Autostart.h"
#include "ErrorReport.h"
#include "MailSettingsPanel.h"
#include "ReminderSettingsPanel.h"
#include "SoundFileDialog.h"
#include "StartPassword.h"
#include "StartupCheck.h"
#include "UserDialogs.h"
#include "Yazik.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QWidget>

namespace {

// The language list's items carry the picture (flag) index as their data; without it the row is
// the index.
int pictureIndex(const QComboBox* box, int row) {
    // An item in row 2 that carries 5 gives 5; one with no data, or with data that is not a
    // number, gives 2.
    const QVariant data = box->itemData(row);
    bool ok = false;
    const int v = data.toInt(&ok);
    return data.isValid() && ok ? v : row;
}

} // namespace

SettingsController::SettingsController(const SettingsControls& controls, AppState& st, UserDialogs& dialogs,
                                       AutostartEntry& autostart, Hooks hooks, QObject* parent)
    : QObject(parent), m_controls(controls), m_st(st), m_dialogs(dialogs), m_autostart(autostart),
      m_hooks(std::move(hooks)) {
    // The ranges have to be set before any value is shown, because setValue clamps to the range in
    // force. A new QSpinBox allows 0 to 99, so a stored repetition count of 150 would otherwise
    // appear as 99 and be saved so.
    for (const SettingRow& row : settingsTable()) {
        if (row.kind == SettingKind::Number) {
            auto* spin = static_cast<QSpinBox*>(control(row.id));
            spin->setRange(row.min, row.max);
            spin->setSingleStep(1);
        }
    }
    // This changes only what is painted: text() still returns the typed characters, so readRow
    // gets the real password.
    m_controls.mail.Edit_PassZapusk->setEchoMode(QLineEdit::Password);
    connectControls();
}

void SettingsController::connectControls() {
    auto hook = [this](QAbstractButton* b, void (SettingsController::*slot)()) {
        // The signal is clicked, not toggled, so setting a box from code runs no handler.
        // showFields relies on this and calls the box handlers itself at the moments it needs
        // them.
        connect(b, &QAbstractButton::clicked, this, slot);
    };
    MailSettingsPanel& m = m_controls.mail;
    ReminderSettingsPanel& r = m_controls.reminders;
    hook(&m_controls.apply, &SettingsController::Button_PrimClick);
    // Both buttons run the same slot, and it reads the whole settings table, so either one applies
    // the mail and the reminder settings together.
    hook(&m_controls.applyReminders, &SettingsController::Button_PrimClick);
    hook(m.Check_IspZvuk, &SettingsController::Check_IspZvukClick);
    hook(r.Check_IspZvukN, &SettingsController::Check_IspZvukNClick);
    hook(m.Button_FZvuk, &SettingsController::Button_FZvukClick);
    hook(r.Button_FZvukN, &SettingsController::Button_FZvukNClick);
    hook(m.Button_lang, &SettingsController::Button_langClick);
    hook(m.Check_OtklSystBezop, &SettingsController::Check_OtklSystBezopClick);
    hook(m.Check_VklSystBezop, &SettingsController::Check_VklSystBezopClick);
}

// The control of each row of the settings table. The switch has no default, so a row without a
// control is a compiler warning; its kind decides the control's class (a box, a spin box, a line).
QWidget* SettingsController::control(Setting id) const {
    const MailSettingsPanel& m = m_controls.mail;
    const ReminderSettingsPanel& r = m_controls.reminders;
    switch (id) {
    case Setting::OtklSystBezop:
        return m.Check_OtklSystBezop;
    case Setting::VklSystBezop:
        return m.Check_VklSystBezop;
    case Setting::ZapuskPass:
        return m.Check_ZapuskPass;
    case Setting::PassZapusk:
        return m.Edit_PassZapusk;
    case Setting::FileLang:
        return m.Edit_lang;
    case Setting::ProvEmSek:
        return m.Spin_ProvEmSek;
    case Setting::ProvVseSrazu:
        return m.Check_ProvVseSrazu;
    case Setting::AutoZagr:
        return m.Check_AutoZagr;
    case Setting::VTray:
        return m.Check_VTray;
    case Setting::OtobrTextEm:
        return m.Check_OtobrTextEm;
    case Setting::VremPokVspOkn:
        return m.Spin_VremPokVspOkn;
    case Setting::IspZvuk:
        return m.Check_IspZvuk;
    case Setting::FZvuk:
        return m.Edit_FZvuk;
    case Setting::PovtorZvuk:
        return m.Check_PovtorZvuk;
    case Setting::PovtorZvukI:
        return m.Spin_PovtorZvukI;
    case Setting::ZaSkolkPredupr:
        return r.Spin_ZaSkolkPredupr;
    case Setting::PokSegodSob:
        return r.Check_PokSegodSob;
    case Setting::UdalProshSob:
        return r.Check_UdalProshSob;
    case Setting::IspZvukN:
        return r.Check_IspZvukN;
    case Setting::FZvukN:
        return r.Edit_FZvukN;
    case Setting::PovtorZvukN:
        return r.Check_PovtorZvukN;
    case Setting::PovtorZvukIN:
        return r.Spin_PovtorZvukIN;
    }
    // Reached only for a value outside the cases above. readRow and showRow use the result without
    // a null test, so each row of the table needs its case here.
    return nullptr;
}

void SettingsController::readRow(const SettingRow& row, TNastr& into) const {
    QWidget* c = control(row.id);
    switch (row.kind) {
    case SettingKind::Box:
        // The row holds a pointer to the member of TNastr it stands for, and its kind tells which
        // of box, number and text is meant. The kind also decides the cast, so a row must match
        // both the member's type and the class of the widget that control returns.
        into.*row.box = static_cast<QAbstractButton*>(c)->isChecked();
        break;
    case SettingKind::Number:
        into.*row.number = static_cast<QSpinBox*>(c)->value();
        break;
    case SettingKind::Text:
        into.*row.text = static_cast<QLineEdit*>(c)->text();
        break;
    }
}

void SettingsController::showRow(const SettingRow& row, const TNastr& from) {
    QWidget* c = control(row.id);
    switch (row.kind) {
    case SettingKind::Box:
        static_cast<QAbstractButton*>(c)->setChecked(from.*row.box);
        break;
    case SettingKind::Number:
        // A stored number outside the range appears as the nearest limit, and the next save writes
        // that limit: 75 minutes for ZaSkolkPredupr, whose box runs from 0 to 60, becomes 60.
        static_cast<QSpinBox*>(c)->setValue(from.*row.number);
        break;
    case SettingKind::Text:
        static_cast<QLineEdit*>(c)->setText(from.*row.text);
        break;
    }
}

SettingsFields SettingsController::readFields() const {
    // Starting from the current settings lets whatever has no row in the table keep its value
    // through a save.
    SettingsFields f = fieldsFromSettings(m_st);
    for (const SettingRow& row : settingsTable())
        readRow(row, f.nastr);
    const QComboBox* lang = m_controls.mail.OfficeComboBox_lang;
    // The picture index is stored, not the row, and -1 means that no language is selected.
    f.LangIndex = lang->currentIndex() >= 0 ? pictureIndex(lang, lang->currentIndex()) : -1;
    return f;
}

void SettingsController::showFields(const SettingsFields& f) {
    for (const SettingRow& row : settingsTable()) {
        // After the first protection box is set, the other may still show its old state. The
        // handler of whichever comes second works out the enabled controls again with both boxes
        // up to date, so the order of the table does not matter.
        showRow(row, f.nastr);
        // The protection boxes run their click handling as they are set: it binds the data to the
        // identifier read from the file and enables the dependent controls.
        if (row.id == Setting::OtklSystBezop)
            Check_OtklSystBezopClick();
        else if (row.id == Setting::VklSystBezop)
            Check_VklSystBezopClick();
    }
    QComboBox* lang = m_controls.mail.OfficeComboBox_lang;
    for (int i = 0; i < lang->count(); ++i) {
        // The reverse of readFields: the row is looked up by picture index. If no item carries it,
        // the selection stays as it was.
        if (pictureIndex(lang, i) == f.LangIndex) {
            lang->setCurrentIndex(i);
            break;
        }
    }
    m_controls.mail.Check_ProvVseSrazu->setEnabled(f.ProvVseSrazuEnabled);

    // setChecked does not emit clicked; the sound fields follow their boxes from the first paint on.
    Check_IspZvukClick();
    Check_IspZvukNClick();
}

// The free function of the same name does the work and is given this object to reach the widgets;
// without the :: the name would mean this method.
void SettingsController::ZapolnNastr() {
    ::ZapolnNastr(m_st, *this);
}

void SettingsController::Button_PrimClick() {
    applyAndSave();
}

// The fields are read once, at the start, and the same copy goes to the save and to the applied
// hook. The hook runs only after a successful save.
bool SettingsController::applyAndSave(Apply how) {
    const SettingsFields fields = readFields();
    // The flag holds only while the call below runs, and that call comes back into this object.
    // PrimYazik, YarlykAvto and showError read it there, to keep from opening a box that nobody
    // would close.
    m_unattended = how == Apply::Unattended;
    const bool saved = ::Button_PrimClick(m_st, fields, *this, m_dialogs);
    m_unattended = false;
    if (saved && m_hooks.applied)
        m_hooks.applied(fields);
    return saved;
}

// The sound file field is for the own sound only: with the desktop's sound there is nothing to choose.
static void followBox(const QAbstractButton& box, QLineEdit& edit, QAbstractButton& button) {
    // The field is disabled, not cleared: its path is still read and saved, and is there again
    // when the box is unticked.
    edit.setEnabled(!box.isChecked());
    button.setEnabled(edit.isEnabled());
}

void SettingsController::Check_IspZvukClick() {
    const MailSettingsPanel& m = m_controls.mail;
    followBox(*m.Check_IspZvuk, *m.Edit_FZvuk, *m.Button_FZvuk);
}

void SettingsController::Check_IspZvukNClick() {
    const ReminderSettingsPanel& r = m_controls.reminders;
    followBox(*r.Check_IspZvukN, *r.Edit_FZvukN, *r.Button_FZvukN);
}

void SettingsController::chooseSoundFor(QLineEdit& field) {
    // A hook, when set, takes the place of the real dialog; otherwise the dialog opens over the
    // mail panel and gets the playSound hook.
    FileDialogRunner runner = m_hooks.soundDialog;
    if (!runner)
        runner = [this](const FileDialogStart& s) {
            return SoundFileDialog::run(&m_controls.mail, s, m_hooks.playSound);
        };
    // The result is written back unconditionally, so VyborZvuka decides what the field holds after
    // a cancelled dialog. The settings themselves change only when they are applied.
    field.setText(VyborZvuka(field.text(), m_st, runner));
}

void SettingsController::Button_FZvukClick() {
    chooseSoundFor(*m_controls.mail.Edit_FZvuk);
}

void SettingsController::Button_FZvukNClick() {
    chooseSoundFor(*m_controls.reminders.Edit_FZvukN);
}

void SettingsController::Button_langClick() {
    QLineEdit* edit = m_controls.mail.Edit_lang;
    FileDialogRunner runner = m_hooks.languageDialog;
    if (!runner)
        runner = [this](const FileDialogStart& s) {
            return runLanguageDialog(&m_controls.mail, s, Stroka(m_st, LanguageLine::OpenLanguageFile));
        };
    // An empty result leaves the field alone. A chosen file only fills in the field here; the
    // language is not switched until the settings are applied.
    if (const auto chosen = chooseLanguageFile(edit->text(), m_st.PapkaProg, runner, m_dialogs))
        edit->setText(*chosen);
}

// Switched-off mode: the weekly re-arming box applies only there, the start-up password box only
// outside it; the password is needed unless the protection is off for good.
void SettingsController::protectionControls() {
    const MailSettingsPanel& m = m_controls.mail;
    const bool off = m.Check_OtklSystBezop->isChecked();
    m.Check_VklSystBezop->setEnabled(off);
    m.Check_ZapuskPass->setEnabled(!off);
    // With the first box unticked the password can be edited. With it ticked the field is enabled
    // only if Check_VklSystBezop is ticked too, even though that box has just been enabled above.
    m.Edit_PassZapusk->setEnabled(!off || m.Check_VklSystBezop->isChecked());
}

void SettingsController::Check_OtklSystBezopClick() {
    if (m_hooks.Check_OtklSystBezopClick) {
        // The hook replaces the whole handling: neither the identifier nor the enabled controls
        // are touched after it, so a hook that needs them must see to both.
        m_hooks.Check_OtklSystBezopClick();
        return;
    }
    // A save after this keeps the identifier the data were read with (this computer's on a first
    // start, when no file gave one).
    KeepFileIdentifier(m_st);
    protectionControls();
}

void SettingsController::Check_VklSystBezopClick() {
    if (m_hooks.Check_VklSystBezopClick) {
        m_hooks.Check_VklSystBezopClick();
        return;
    }
    // The same step as for the other protection box, because either can be the first one the user
    // clicks.
    KeepFileIdentifier(m_st);
    protectionControls();
}

void SettingsController::showLists() {
    // This hook and most of those below are optional. Each is tested first, because calling an
    // empty std::function throws; an unset one makes the step do nothing.
    if (m_hooks.showLists)
        m_hooks.showLists();
}

void SettingsController::ZagruzkaImap() {
    if (m_hooks.ZagruzkaImap)
        m_hooks.ZagruzkaImap();
}

void SettingsController::addDomains(const QStringList& urls) {
    if (m_hooks.addDomains)
        m_hooks.addDomains(urls);
}

void SettingsController::PereschetOstal() {
    if (m_hooks.PereschetOstal)
        m_hooks.PereschetOstal();
}

void SettingsController::setAlertTime(int ms) {
    if (m_hooks.setAlertTime)
        m_hooks.setAlertTime(ms);
}

void SettingsController::setStartInTray(bool on) {
    if (m_hooks.setStartInTray)
        m_hooks.setStartInTray(on);
}

void SettingsController::startCheckTimer(int intervalMs) {
    if (QTimer* t = m_hooks.checkTimer) {
        // Starting a timer that already runs restarts it, so the next check comes a full new
        // interval from now and not at the moment planned before.
        t->setInterval(intervalMs);
        t->start();
    }
}

void SettingsController::stopCheckTimer() {
    if (QTimer* t = m_hooks.checkTimer)
        t->stop();
}

QString SettingsController::NovyiPass(const QString& text) {
    // Here an unset hook does not skip the step: the free function computes the result, since the
    // caller needs a value.
    return m_hooks.NovyiPass ? m_hooks.NovyiPass(text) : ::NovyiPass(text);
}

void SettingsController::PrimYazik() {
    // A language file that fails its check would show its warning, with nobody there to close it.
    if (m_unattended)
        return;
    if (m_hooks.PrimYazik)
        m_hooks.PrimYazik();
}

void SettingsController::repaintMailPage() {
    // Without a hook the whole panel is marked for repainting. update() only queues the paint, so
    // nothing is drawn before control returns to the event loop.
    if (m_hooks.repaintMailPage)
        m_hooks.repaintMailPage();
    else
        m_controls.mail.update();
}

void SettingsController::StilOkna(quint8 skinIndex) {
    if (m_hooks.StilOkna)
        m_hooks.StilOkna(skinIndex);
}

void SettingsController::YarlykAvto(bool AutoZagr) {
    // The hook's path takes precedence, so the entry can name another program file than the one
    // running.
    const QString exe = m_hooks.exePath.isEmpty() ? QCoreApplication::applicationFilePath() : m_hooks.exePath;
    // UnnamedPath is the only result reported to the user; every other one ends here silently.
    if (::YarlykAvto(AutoZagr, m_autostart, exe, m_st.PapkaProg) != YarlykResult::UnnamedPath)
        return;
    if (m_unattended)
        ErrorReport::log("the start-up entry", kAutostartNotUtf8Text);
    else
        m_dialogs.SoobVnimanie(kAutostartNotUtf8Text, true);
}

void SettingsController::ZapisDannyh() {
    // Unlike the optional hooks this one is called untested, so it must be set before the first
    // save: a save that wrote nothing must not pass as done.
    m_hooks.ZapisDannyh();
}

void SettingsController::showError(const QString& text) {
    // The unattended case is tested before the hook, so at that time even a hook that would show
    // the text is passed over and the log gets it.
    if (m_unattended) {
        ErrorReport::log("the save at the end", text);
        return;
    }
    if (m_hooks.showError) {
        m_hooks.showError(text);
        return;
    }
    // The box lives on the stack and exec blocks until it is closed, so the caller goes on only
    // after the user has answered.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Lorvu Mail"), text, QMessageBox::Ok, &m_controls.mail);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
}
