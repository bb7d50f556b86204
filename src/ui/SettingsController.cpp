// Widget side of the settings page; the decisions are in SettingsPage and FileChoice.
#include "SettingsController.h"

#include "Autostart.h"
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
    const QVariant data = box->itemData(row);
    bool ok = false;
    const int v = data.toInt(&ok);
    return data.isValid() && ok ? v : row;
}

void setRange(QSpinBox* spin, int lo, int hi) {
    if (!spin)
        return;
    spin->setRange(lo, hi);
    spin->setSingleStep(1);
}

} // namespace

template <typename T> T* SettingsController::control(const char* name) const {
    return m_root->findChild<T*>(QLatin1String(name));
}

SettingsController::SettingsController(QWidget* root, AppState& st, UserDialogs& dialogs, AutostartEntry& autostart,
                                       Hooks hooks, QObject* parent)
    : QObject(parent), m_root(root), m_st(st), m_dialogs(dialogs), m_autostart(autostart), m_hooks(std::move(hooks)) {
    using L = SettingsLimits;
    setRange(control<QSpinBox>("Spin_ProvEmSek"), L::ProvEmSekMin, L::ProvEmSekMax);
    setRange(control<QSpinBox>("Spin_VremPokVspOkn"), L::VremPokVspOknMin, L::VremPokVspOknMax);
    setRange(control<QSpinBox>("Spin_PovtorZvukI"), L::PovtorZvukIMin, L::PovtorZvukIMax);
    setRange(control<QSpinBox>("Spin_PovtorZvukIN"), L::PovtorZvukIMin, L::PovtorZvukIMax);
    setRange(control<QSpinBox>("Spin_ZaSkolkPredupr"), L::ZaSkolkPreduprMin, L::ZaSkolkPreduprMax);
    if (auto* pass = control<QLineEdit>("Edit_PassZapusk"))
        pass->setEchoMode(QLineEdit::Password);

    auto hook = [this](const char* name, void (SettingsController::*slot)()) {
        if (auto* b = control<QAbstractButton>(name))
            connect(b, &QAbstractButton::clicked, this, slot);
    };
    hook("Button_Prim", &SettingsController::Button_PrimClick);
    hook("Button_PrimN", &SettingsController::Button_PrimClick);
    hook("Check_IspZvuk", &SettingsController::Check_IspZvukClick);
    hook("Check_IspZvukN", &SettingsController::Check_IspZvukNClick);
    hook("Button_FZvuk", &SettingsController::Button_FZvukClick);
    hook("Button_FZvukN", &SettingsController::Button_FZvukNClick);
    hook("Button_lang", &SettingsController::Button_langClick);
    hook("Check_OtklSystBezop", &SettingsController::Check_OtklSystBezopClick);
    hook("Check_VklSystBezop", &SettingsController::Check_VklSystBezopClick);
}

SettingsFields SettingsController::readFields() const {
    // A control the window does not have leaves its setting as it is.
    SettingsFields f = fieldsFromSettings(m_st);
    auto box = [this](const char* name, bool& v) {
        if (auto* c = control<QAbstractButton>(name))
            v = c->isChecked();
    };
    auto spin = [this](const char* name, int& v) {
        if (auto* c = control<QSpinBox>(name))
            v = c->value();
    };
    auto edit = [this](const char* name, QString& v) {
        if (auto* c = control<QLineEdit>(name))
            v = c->text();
    };
    box("Check_OtklSystBezop", f.Check_OtklSystBezop);
    box("Check_VklSystBezop", f.Check_VklSystBezop);
    box("Check_ZapuskPass", f.Check_ZapuskPass);
    edit("Edit_PassZapusk", f.Edit_PassZapusk);
    if (auto* lang = control<QComboBox>("OfficeComboBox_lang"))
        f.LangIndex = lang->currentIndex() >= 0 ? pictureIndex(lang, lang->currentIndex()) : -1;
    edit("Edit_lang", f.Edit_lang);
    spin("Spin_ProvEmSek", f.Spin_ProvEmSek);
    box("Check_ProvVseSrazu", f.Check_ProvVseSrazu);
    box("Check_AutoZagr", f.Check_AutoZagr);
    box("Check_VTray", f.Check_VTray);
    box("Check_OtobrTextEm", f.Check_OtobrTextEm);
    spin("Spin_VremPokVspOkn", f.Spin_VremPokVspOkn);
    box("Check_IspZvuk", f.Check_IspZvuk);
    edit("Edit_FZvuk", f.Edit_FZvuk);
    box("Check_PovtorZvuk", f.Check_PovtorZvuk);
    spin("Spin_PovtorZvukI", f.Spin_PovtorZvukI);
    spin("Spin_ZaSkolkPredupr", f.Spin_ZaSkolkPredupr);
    box("Check_PokSegodSob", f.Check_PokSegodSob);
    box("Check_UdalProshSob", f.Check_UdalProshSob);
    box("Check_IspZvukN", f.Check_IspZvukN);
    edit("Edit_FZvukN", f.Edit_FZvukN);
    box("Check_PovtorZvukN", f.Check_PovtorZvukN);
    spin("Spin_PovtorZvukIN", f.Spin_PovtorZvukIN);
    return f;
}

void SettingsController::showFields(const SettingsFields& f) {
    auto box = [this](const char* name, bool v) {
        if (auto* c = control<QAbstractButton>(name))
            c->setChecked(v);
    };
    auto spin = [this](const char* name, int v) {
        if (auto* c = control<QSpinBox>(name))
            c->setValue(v);
    };
    auto edit = [this](const char* name, const QString& v) {
        if (auto* c = control<QLineEdit>(name))
            c->setText(v);
    };
    // The protection boxes run their click handling as they are set: it binds the data to the
    // identifier read from the file and enables the dependent controls.
    box("Check_OtklSystBezop", f.Check_OtklSystBezop);
    Check_OtklSystBezopClick();
    box("Check_VklSystBezop", f.Check_VklSystBezop);
    Check_VklSystBezopClick();
    box("Check_ZapuskPass", f.Check_ZapuskPass);
    edit("Edit_PassZapusk", f.Edit_PassZapusk);

    if (auto* lang = control<QComboBox>("OfficeComboBox_lang")) {
        for (int i = 0; i < lang->count(); ++i) {
            if (pictureIndex(lang, i) == f.LangIndex) {
                lang->setCurrentIndex(i);
                break;
            }
        }
    }
    edit("Edit_lang", f.Edit_lang);

    spin("Spin_ProvEmSek", f.Spin_ProvEmSek);
    box("Check_ProvVseSrazu", f.Check_ProvVseSrazu);
    if (auto* c = control<QAbstractButton>("Check_ProvVseSrazu"))
        c->setEnabled(f.ProvVseSrazuEnabled);
    box("Check_AutoZagr", f.Check_AutoZagr);
    box("Check_VTray", f.Check_VTray);
    box("Check_OtobrTextEm", f.Check_OtobrTextEm);
    spin("Spin_VremPokVspOkn", f.Spin_VremPokVspOkn);
    box("Check_IspZvuk", f.Check_IspZvuk);
    edit("Edit_FZvuk", f.Edit_FZvuk);
    box("Check_PovtorZvuk", f.Check_PovtorZvuk);
    spin("Spin_PovtorZvukI", f.Spin_PovtorZvukI);
    spin("Spin_ZaSkolkPredupr", f.Spin_ZaSkolkPredupr);
    box("Check_PokSegodSob", f.Check_PokSegodSob);
    box("Check_UdalProshSob", f.Check_UdalProshSob);
    box("Check_IspZvukN", f.Check_IspZvukN);
    edit("Edit_FZvukN", f.Edit_FZvukN);
    box("Check_PovtorZvukN", f.Check_PovtorZvukN);
    spin("Spin_PovtorZvukIN", f.Spin_PovtorZvukIN);

    // setChecked does not emit clicked; the sound fields follow their boxes from the first paint on.
    Check_IspZvukClick();
    Check_IspZvukNClick();
}

void SettingsController::ZapolnNastr() {
    ::ZapolnNastr(m_st, *this);
}

void SettingsController::Button_PrimClick() {
    ::Button_PrimClick(m_st, readFields(), *this, m_dialogs);
}

// The sound file field is for the own sound only: with the desktop's sound there is nothing to choose.
static void followBox(QAbstractButton* box, QLineEdit* edit, QAbstractButton* button) {
    if (!box || !edit)
        return;
    edit->setEnabled(!box->isChecked());
    if (button)
        button->setEnabled(edit->isEnabled());
}

void SettingsController::Check_IspZvukClick() {
    followBox(control<QAbstractButton>("Check_IspZvuk"), control<QLineEdit>("Edit_FZvuk"),
              control<QAbstractButton>("Button_FZvuk"));
}

void SettingsController::Check_IspZvukNClick() {
    followBox(control<QAbstractButton>("Check_IspZvukN"), control<QLineEdit>("Edit_FZvukN"),
              control<QAbstractButton>("Button_FZvukN"));
}

void SettingsController::vyborZvukaDlya(QLineEdit* field) {
    if (!field)
        return;
    FileDialogRunner runner = m_hooks.soundDialog;
    if (!runner)
        runner = [this](const FileDialogStart& s) { return SoundFileDialog::run(m_root, s, m_hooks.playSound); };
    field->setText(VyborZvuka(field->text(), m_st, runner));
}

void SettingsController::Button_FZvukClick() {
    vyborZvukaDlya(control<QLineEdit>("Edit_FZvuk"));
}

void SettingsController::Button_FZvukNClick() {
    vyborZvukaDlya(control<QLineEdit>("Edit_FZvukN"));
}

void SettingsController::Button_langClick() {
    auto* edit = control<QLineEdit>("Edit_lang");
    if (!edit)
        return;
    FileDialogRunner runner = m_hooks.languageDialog;
    if (!runner)
        runner = [this](const FileDialogStart& s) { return ZapustitDialogYazika(m_root, s, Stroka(m_st, YazikLine::OpenLanguageFile)); };
    if (const auto chosen = VyborYazika(edit->text(), m_st.PapkaProg, runner, m_dialogs))
        edit->setText(*chosen);
}

// Switched-off mode: the weekly re-arming box applies only there, the start-up password box only
// outside it; the password is needed unless the protection is off for good.
void SettingsController::protectionControls() {
    auto* otkl = control<QAbstractButton>("Check_OtklSystBezop");
    auto* vkl = control<QAbstractButton>("Check_VklSystBezop");
    if (!otkl || !vkl)
        return;
    vkl->setEnabled(otkl->isChecked());
    if (auto* zapusk = control<QAbstractButton>("Check_ZapuskPass"))
        zapusk->setEnabled(!otkl->isChecked());
    if (auto* pass = control<QLineEdit>("Edit_PassZapusk"))
        pass->setEnabled(!otkl->isChecked() || vkl->isChecked());
}

void SettingsController::Check_OtklSystBezopClick() {
    if (m_hooks.Check_OtklSystBezopClick) {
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
    KeepFileIdentifier(m_st);
    protectionControls();
}

void SettingsController::setRowCounts(int accounts, int reminders) {
    if (m_hooks.setRowCounts)
        m_hooks.setRowCounts(accounts, reminders);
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

QTimer* SettingsController::checkTimer() const {
    return m_hooks.checkTimer ? m_hooks.checkTimer : m_root->findChild<QTimer*>(QStringLiteral("Timer_ProvEm"));
}

void SettingsController::startCheckTimer(int intervalMs) {
    if (auto* t = checkTimer()) {
        t->setInterval(intervalMs);
        t->start();
    }
}

void SettingsController::stopCheckTimer() {
    if (auto* t = checkTimer())
        t->stop();
}

QString SettingsController::NovyiPass(const QString& text) {
    return m_hooks.NovyiPass ? m_hooks.NovyiPass(text) : ::NovyiPass(text);
}

void SettingsController::PrimYazik() {
    if (m_hooks.PrimYazik)
        m_hooks.PrimYazik();
}

void SettingsController::repaintMailPage() {
    if (m_hooks.repaintMailPage)
        m_hooks.repaintMailPage();
    else if (auto* page = m_root->findChild<QWidget*>(QStringLiteral("TabSheet_NOsn")))
        page->update();
}

void SettingsController::StilOkna(quint8 skinIndex) {
    if (m_hooks.StilOkna)
        m_hooks.StilOkna(skinIndex);
}

void SettingsController::YarlykAvto(bool AutoZagr) {
    const QString exe = m_hooks.exePath.isEmpty() ? QCoreApplication::applicationFilePath() : m_hooks.exePath;
    if (::YarlykAvto(AutoZagr, m_autostart, exe, m_st.PapkaProg) == YarlykResult::UnnamedPath)
        m_dialogs.SoobVnimanie(kTekstAvtozagruzkaNeUtf8, true);
}

void SettingsController::ZapisDannyh() {
    m_hooks.ZapisDannyh();
}

void SettingsController::showError(const QString& text) {
    if (m_hooks.showError) {
        m_hooks.showError(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Lorvu Mail"), text, QMessageBox::Ok, m_root);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
}
