// Layout of the mail settings panel; see the header.
#include "MailSettingsPanel.h"

#include "Widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>

using namespace Widgets;

// Creates the panel's controls and places them in a grid of three columns. The four create steps
// must come before layOut, which uses the pointers they set; the pointers have no value until
// then. Controls that stand for a setting are made with their Setting key, the others with an
// object name, and each has the panel as its parent. No signal is connected and no stored value is
// loaded here.
MailSettingsPanel::MailSettingsPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Panel_Nastr"));
    setFrameShape(QFrame::StyledPanel);
    createCheckControls();
    createLanguageControls();
    createProtectionControls();
    createCommandButtons();
    layOut();
}

void MailSettingsPanel::createCheckControls() {
    Label_ProvEmSek = label("Label_ProvEmSek", QStringLiteral("Проверять каждые, сек"), this);
    Spin_ProvEmSek = spin(Setting::ProvEmSek, this);
    Check_ProvVseSrazu = check(Setting::ProvVseSrazu, QStringLiteral("Проверять всю почту сразу"), this);
    Check_ProvVseSrazu->setEnabled(false); // needs more than one account
    Check_AutoZagr = check(Setting::AutoZagr, QStringLiteral("Поместить программу в автозагрузку"), this);
    Check_VTray = check(Setting::VTray, QStringLiteral("При запуске сворачиваться в трей"), this);
    Check_OtobrTextEm =
        check(Setting::OtobrTextEm, QStringLiteral("Отображать часть текста письма в сплывающем окне"), this);
    Label_VremPokVspOkn =
        label("Label_VremPokVspOkn", QStringLiteral("Время отображения всплывающего окна, сек"), this);
    Spin_VremPokVspOkn = spin(Setting::VremPokVspOkn, this);
    Check_IspZvuk = check(Setting::IspZvuk, QStringLiteral("Использовать стандартный звук windows"), this);
    Edit_FZvuk = edit(Setting::FZvuk, this);
    Button_FZvuk = button("Button_FZvuk", QStringLiteral("Фаил"), this);
    Check_PovtorZvuk = check(Setting::PovtorZvuk, QStringLiteral("Повторять звуковое уведомление, раз"), this);
    Spin_PovtorZvukI = spin(Setting::PovtorZvukI, this);
}

void MailSettingsPanel::createLanguageControls() {
    Label_lang = label("Label_lang", QStringLiteral("Язык / Language"), this);
    OfficeComboBox_lang = named(new QComboBox(this), "OfficeComboBox_lang");
    // The last argument is the item's data, the same number that picks the flag. Code that looks a
    // language up should go by this data, so that the captions can change freely.
    OfficeComboBox_lang->addItem(Pictures::flag(0), QStringLiteral("  Русский"), 0);
    OfficeComboBox_lang->addItem(Pictures::flag(1), QStringLiteral("  Беларускi"), 1);
    OfficeComboBox_lang->addItem(Pictures::flag(2), QStringLiteral("  Український"), 2);
    LabelS_lang = label("LabelS_lang", QStringLiteral("Выбор языка из файла"), this);
    Edit_lang = edit(Setting::FileLang, this);
    Button_lang = button("Button_lang", QStringLiteral("Фаил"), this);
}

void MailSettingsPanel::createProtectionControls() {
    Check_ZapuskPass = check(Setting::ZapuskPass, QStringLiteral("Запускать программу только по паролю"), this);
    Edit_PassZapusk = edit(Setting::PassZapusk, this);
    // Hides the characters on screen only; text() still returns what was typed.
    Edit_PassZapusk->setEchoMode(QLineEdit::Password);
    Check_OtklSystBezop = check(Setting::OtklSystBezop, QStringLiteral("Отключить систему безопасности"), this);
    Check_VklSystBezop =
        check(Setting::VklSystBezop,
              QStringLiteral("Включить систему безопасности, если неделю запускается не на том ПК"), this);
}

void MailSettingsPanel::createCommandButtons() {
    Button_ProvEml = imageButton("Button_ProvEml", Pictures::ButtonIcon::Check, QStringLiteral(" Проверить "), this);
    Button_Skin = button("Button_Skin", QStringLiteral("Выбор скина"), this);
    Button_Skin->setIcon(Pictures::button(Pictures::ButtonIcon::Skin));
    Poblagodar =
        imageButton("Poblagodar", Pictures::ButtonIcon::Thanks, QStringLiteral(" Поблагодарить разработчиков "), this);
    Button_Help = imageButton("Button_Help", Pictures::ButtonIcon::Help, QStringLiteral(" Инструкция "), this);
    // One lower limit for both file buttons keeps short captions from making them narrow; a longer
    // translated caption can still widen them.
    for (QPushButton* b : {Button_FZvuk, Button_lang})
        b->setMinimumWidth(56);
}

namespace {

// A row of the grid holding a horizontal run of widgets; a null entry is the stretch.
void gridRow(QGridLayout* g, int row, int columns, std::initializer_list<std::pair<QWidget*, int>> widgets) {
    // Made without a parent on purpose: addLayout below hands the row to the grid, which then owns
    // it.
    auto* h = new QHBoxLayout;
    for (const auto& [w, stretch] : widgets) {
        // The number paired with a null entry is not read; the stretch takes the spare width, so
        // the widgets before it stay packed to the left.
        if (w)
            h->addWidget(w, stretch);
        else
            h->addStretch();
    }
    // The row starts at column 0. With columns = 2 it leaves column 2 free for other cells; with 3
    // it takes the full width.
    g->addLayout(h, row, 0, 1, columns);
}

} // namespace

void MailSettingsPanel::layOut() {
    auto* g = new QGridLayout(this);
    g->setContentsMargins(6, 4, 6, 4);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(1);
    Spin_ProvEmSek->setMinimumWidth(80);
    Spin_VremPokVspOkn->setMinimumWidth(80);
    Spin_PovtorZvukI->setMinimumWidth(60);
    // The next free grid row. Each r++ uses the row and then moves on, so the order of these
    // statements is the order on screen, and a control is moved by moving its line.
    int r = 0;
    // Rows 0 and 1 must span only two columns, since their cells in column 2 hold the command
    // buttons and the skin button. A wider span would lay the controls over each other.
    gridRow(g, r++, 2, {{Label_ProvEmSek, 0}, {Spin_ProvEmSek, 0}, {nullptr, 0}});
    g->addWidget(Check_ProvVseSrazu, r++, 0, 1, 2);
    g->addWidget(Check_AutoZagr, r++, 0, 1, 2);
    g->addWidget(Check_VTray, r++, 0, 1, 2);
    g->addWidget(Check_OtobrTextEm, r++, 0, 1, 3);
    gridRow(g, r++, 2, {{Label_VremPokVspOkn, 0}, {Spin_VremPokVspOkn, 0}, {nullptr, 0}});
    g->addWidget(Check_IspZvuk, r++, 0, 1, 3);
    // The stretch of 1 gives the spare width to the file name field, while the button keeps its
    // own size.
    gridRow(g, r++, 3, {{Edit_FZvuk, 1}, {Button_FZvuk, 0}});
    gridRow(g, r++, 3, {{Check_PovtorZvuk, 0}, {Spin_PovtorZvukI, 0}, {nullptr, 0}});
    // Takes two rows and advances r by reference: it is 9 before the call and 11 after it, so the
    // password row follows directly.
    layOutLanguage(g, r);
    gridRow(g, r++, 3, {{Check_ZapuskPass, 0}, {Edit_PassZapusk, 1}});
    g->addWidget(Check_OtklSystBezop, r++, 0, 1, 3);
    g->addWidget(Check_VklSystBezop, r++, 0, 1, 3);

    // The command buttons sit in the upper right corner, beside the short check boxes.
    auto* cmds = new QHBoxLayout;
    cmds->setSpacing(3);
    cmds->addStretch();
    cmds->addWidget(Button_ProvEml);
    cmds->addWidget(Poblagodar);
    cmds->addWidget(Button_Help);
    g->addLayout(cmds, 0, 2);
    g->addWidget(Button_Skin, 1, 2, Qt::AlignRight);
    // Column 1 takes the spare width, which pushes the command buttons in column 2 to the right
    // edge.
    g->setColumnStretch(1, 1);
}

// The counter is shared with layOut by reference; passed by value, the rows after the language
// block would land on top of it.
void MailSettingsPanel::layOutLanguage(QGridLayout* g, int& r) {
    auto* h = new QHBoxLayout;
    h->addWidget(Label_lang);
    h->addWidget(OfficeComboBox_lang);
    h->addSpacing(10);
    h->addWidget(LabelS_lang);
    h->addStretch();
    g->addLayout(h, r++, 0, 1, 3);
    gridRow(g, r++, 3, {{Edit_lang, 1}, {Button_lang, 0}});
}
