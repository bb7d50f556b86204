// The settings page's switchboard over the two settings panels and the two apply buttons. It binds
// each row of the settings table to its panel control, gives the spin boxes their limits, keeps the
// sound fields in step with their boxes, runs the sound and language file dialogs, and turns the
// fill and the apply of SettingsPage into widget reads and writes over the table. What belongs to
// other parts of the window (the directory download, the reminder countdowns, the alert window,
// the language, the save, the check timer) comes in as hooks.
#pragma once

#include "FileChoice.h"
#include "SettingsPage.h"

#include <QObject>
#include <QPointer>

#include <functional>

class AutostartEntry;
class MailSettingsPanel;
class QAbstractButton;
class QLineEdit;
class QTimer;
class QWidget;
class ReminderSettingsPanel;
class UserDialogs;

// The controls the settings page works on.
struct SettingsControls {
    MailSettingsPanel& mail;
    ReminderSettingsPanel& reminders;
    QAbstractButton& apply;          // Button_Prim on the mail page
    QAbstractButton& applyReminders; // Button_PrimN on the reminders page
};

// Shown when the start-up entry is refused because the program's folder name is not valid UTF-8;
// like the data file's message it is the same in every language.
inline const QString kAutostartNotUtf8Text =
    QStringLiteral("Не могу поместить программу в автозагрузку: имя её папки не в кодировке UTF-8, и система не "
                   "сможет её запустить. Переименуйте папку и примените настройки снова.\n"
                   "The program cannot start with the session: the name of its folder is not valid UTF-8. "
                   "Rename the folder and apply the settings again.");

class SettingsController : public QObject, public SettingsEffects {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> showLists;
        std::function<void()> ZagruzkaImap;
        std::function<void(const QStringList&)> addDomains;
        std::function<void()> PereschetOstal;
        std::function<void()> Check_OtklSystBezopClick; // run as the fill sets the box
        std::function<void()> Check_VklSystBezopClick;
        std::function<void(int ms)> setAlertTime;
        std::function<void(bool)> setStartInTray;
        std::function<QString(const QString&)> NovyiPass;
        std::function<void()> PrimYazik;
        std::function<void()> repaintMailPage;
        std::function<void(quint8)> StilOkna;
        std::function<void()> ZapisDannyh;             // throws on failure
        std::function<void(const QString&)> playSound; // plays a file and returns when it ended
        std::function<void(const QString&)> showError; // default: a critical message box
        // After an apply that saved, with the fields it took.
        std::function<void(const SettingsFields&)> applied;
        FileDialogRunner soundDialog;    // default: OpenSoundDialog
        FileDialogRunner languageDialog; // default: OpenDialog
        QString exePath;                 // default: this executable
        QTimer* checkTimer = nullptr;    // the window's Timer_ProvEm
    };

    SettingsController(const SettingsControls& controls, AppState& st, UserDialogs& dialogs, AutostartEntry& autostart,
                       Hooks hooks, QObject* parent = nullptr);

    // The controls' values as the apply takes them.
    SettingsFields readFields() const;

    // "Применить / Сохранить"; false when the save failed. Unattended (the program ending where
    // nobody can answer): nothing is shown, a failure goes to stderr, and the language is applied
    // to the interface only at the next start.
    enum class Apply { Attended, Unattended };
    bool applyAndSave(Apply how = Apply::Attended);

    void ZapolnNastr();

    // SettingsEffects, over the widgets and hooks.
    void showLists() override;
    void ZagruzkaImap() override;
    void addDomains(const QStringList& urls) override;
    void PereschetOstal() override;
    void showFields(const SettingsFields& f) override;
    void setAlertTime(int ms) override;
    void setStartInTray(bool on) override;
    void startCheckTimer(int intervalMs) override;
    void stopCheckTimer() override;
    QString NovyiPass(const QString& text) override;
    void PrimYazik() override;
    void repaintMailPage() override;
    void StilOkna(quint8 skinIndex) override;
    void YarlykAvto(bool AutoZagr) override;
    void ZapisDannyh() override;
    void showError(const QString& text) override;

public Q_SLOTS:
    void Button_PrimClick();
    void Check_IspZvukClick();
    void Check_IspZvukNClick();
    void Button_FZvukClick();
    void Button_FZvukNClick();
    void Button_langClick();
    // The protection boxes, on a click and as the fill sets them: the data stay bound to the
    // identifier read from the file, and the password controls follow the boxes.
    void Check_OtklSystBezopClick();
    void Check_VklSystBezopClick();

private:
    QWidget* control(Setting id) const;
    void readRow(const SettingRow& row, TNastr& into) const;
    void showRow(const SettingRow& row, const TNastr& from);
    void connectControls();
    void chooseSoundFor(QLineEdit& field);
    void protectionControls();

    SettingsControls m_controls;
    AppState& m_st;
    UserDialogs& m_dialogs;
    AutostartEntry& m_autostart;
    Hooks m_hooks;
    bool m_unattended = false; // an apply nobody watches is running
};
