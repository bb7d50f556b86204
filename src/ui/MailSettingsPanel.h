// The settings panel of the mail page: the check interval and alert settings, the mail sound,
// the language choice, the start-up password and protection boxes, and the buttons for checking
// now, choosing a skin, thanks and help. The settings page fills and applies these controls.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

class QGridLayout;

class MailSettingsPanel : public QFrame {
    Q_OBJECT
public:
    explicit MailSettingsPanel(QWidget* parent = nullptr);

    QLabel* Label_ProvEmSek;
    QSpinBox* Spin_ProvEmSek; // 30 to 86400
    QCheckBox* Check_ProvVseSrazu;
    QCheckBox* Check_AutoZagr;
    QCheckBox* Check_VTray;
    QCheckBox* Check_OtobrTextEm;
    QLabel* Label_VremPokVspOkn;
    QSpinBox* Spin_VremPokVspOkn; // 30 to 86400
    QCheckBox* Check_IspZvuk;
    QLineEdit* Edit_FZvuk;
    QPushButton* Button_FZvuk;
    QCheckBox* Check_PovtorZvuk;
    QSpinBox* Spin_PovtorZvukI;     // 1 to 999
    QLabel* Label_lang;             // "Язык / Language" in every language
    QComboBox* OfficeComboBox_lang; // item data: the language index (its picture number)
    QLabel* LabelS_lang;
    QLineEdit* Edit_lang;
    QPushButton* Button_lang;
    QCheckBox* Check_ZapuskPass;
    QLineEdit* Edit_PassZapusk; // characters hidden
    QCheckBox* Check_OtklSystBezop;
    QCheckBox* Check_VklSystBezop;
    QToolButton* Button_ProvEml; // check now
    QPushButton* Button_Skin;
    QToolButton* Poblagodar; // thanks
    QToolButton* Button_Help;

private:
    void createCheckControls();
    void createLanguageControls();
    void createProtectionControls();
    void createCommandButtons();
    void layOut();
    void layOutLanguage(QGridLayout* g, int& r);
};
