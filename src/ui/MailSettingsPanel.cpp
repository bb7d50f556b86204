// Layout of the mail settings panel; see the header.
#include "MailSettingsPanel.h"

#include "SettingsPage.h"
#include "Widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>

using namespace Widgets;
using L = SettingsLimits;

MailSettingsPanel::MailSettingsPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Panel_Nastr"));
    setFrameShape(QFrame::StyledPanel);

    Label_ProvEmSek = label("Label_ProvEmSek", QStringLiteral("Проверять каждые, сек"), this);
    Spin_ProvEmSek = spin("Spin_ProvEmSek", L::ProvEmSekMin, L::ProvEmSekMax, TNastr{}.ProvEmSek, this);
    Check_ProvVseSrazu = check("Check_ProvVseSrazu", QStringLiteral("Проверять всю почту сразу"), this);
    Check_ProvVseSrazu->setEnabled(false); // needs more than one account
    Check_AutoZagr = check("Check_AutoZagr", QStringLiteral("Поместить программу в автозагрузку"), this);
    Check_VTray = check("Check_VTray", QStringLiteral("При запуске сворачиваться в трей"), this);
    Check_OtobrTextEm =
        check("Check_OtobrTextEm", QStringLiteral("Отображать часть текста письма в сплывающем окне"), this);
    Label_VremPokVspOkn =
        label("Label_VremPokVspOkn", QStringLiteral("Время отображения всплывающего окна, сек"), this);
    Spin_VremPokVspOkn =
        spin("Spin_VremPokVspOkn", L::VremPokVspOknMin, L::VremPokVspOknMax, TNastr{}.VremPokVspOkn, this);
    Check_IspZvuk = check("Check_IspZvuk", QStringLiteral("Использовать стандартный звук windows"), this);
    Edit_FZvuk = edit("Edit_FZvuk", this);
    Button_FZvuk = button("Button_FZvuk", QStringLiteral("Фаил"), this);
    Check_PovtorZvuk = check("Check_PovtorZvuk", QStringLiteral("Повторять звуковое уведомление, раз"), this);
    Spin_PovtorZvukI = spin("Spin_PovtorZvukI", L::PovtorZvukIMin, L::PovtorZvukIMax, TNastr{}.PovtorZvukI, this);
    Label_lang = label("Label_lang", QStringLiteral("Язык / Language"), this);
    OfficeComboBox_lang = named(new QComboBox(this), "OfficeComboBox_lang");
    OfficeComboBox_lang->addItem(Pictures::flag(0), QStringLiteral("  Русский"), 0);
    OfficeComboBox_lang->addItem(Pictures::flag(1), QStringLiteral("  Беларускi"), 1);
    OfficeComboBox_lang->addItem(Pictures::flag(2), QStringLiteral("  Український"), 2);
    LabelS_lang = label("LabelS_lang", QStringLiteral("Выбор языка из файла"), this);
    Edit_lang = edit("Edit_lang", this);
    Button_lang = button("Button_lang", QStringLiteral("Фаил"), this);
    Check_ZapuskPass = check("Check_ZapuskPass", QStringLiteral("Запускать программу только по паролю"), this);
    Edit_PassZapusk = edit("Edit_PassZapusk", this);
    Edit_PassZapusk->setEchoMode(QLineEdit::Password);
    Check_OtklSystBezop = check("Check_OtklSystBezop", QStringLiteral("Отключить систему безопасности"), this);
    Check_VklSystBezop =
        check("Check_VklSystBezop",
              QStringLiteral("Включить систему безопасности, если неделю запускается не на том ПК"), this);
    Button_ProvEml = imageButton("Button_ProvEml", Pictures::Knopka::Check, QStringLiteral(" Проверить "), this);
    Button_Skin = button("Button_Skin", QStringLiteral("Выбор скина"), this);
    Button_Skin->setIcon(Pictures::button(Pictures::Knopka::Skin));
    Poblagodar =
        imageButton("Poblagodar", Pictures::Knopka::Thanks, QStringLiteral(" Поблагодарить разработчиков "), this);
    Button_Help = imageButton("Button_Help", Pictures::Knopka::Help, QStringLiteral(" Инструкция "), this);

    for (QPushButton* b : {Button_FZvuk, Button_lang})
        b->setMinimumWidth(56);

    auto* g = new QGridLayout(this);
    g->setContentsMargins(6, 4, 6, 4);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(1);
    int r = 0;
    auto spinRow = [&](QLabel* l, QSpinBox* s) {
        auto* h = new QHBoxLayout;
        h->addWidget(l);
        h->addWidget(s);
        s->setMinimumWidth(80);
        h->addStretch();
        g->addLayout(h, r++, 0, 1, 2);
    };
    spinRow(Label_ProvEmSek, Spin_ProvEmSek);
    g->addWidget(Check_ProvVseSrazu, r++, 0, 1, 2);
    g->addWidget(Check_AutoZagr, r++, 0, 1, 2);
    g->addWidget(Check_VTray, r++, 0, 1, 2);
    g->addWidget(Check_OtobrTextEm, r++, 0, 1, 3);
    spinRow(Label_VremPokVspOkn, Spin_VremPokVspOkn);
    g->addWidget(Check_IspZvuk, r++, 0, 1, 3);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(Edit_FZvuk, 1);
        h->addWidget(Button_FZvuk);
        g->addLayout(h, r++, 0, 1, 3);
    }
    {
        auto* h = new QHBoxLayout;
        h->addWidget(Check_PovtorZvuk);
        h->addWidget(Spin_PovtorZvukI);
        Spin_PovtorZvukI->setMinimumWidth(60);
        h->addStretch();
        g->addLayout(h, r++, 0, 1, 3);
    }
    {
        auto* h = new QHBoxLayout;
        h->addWidget(Label_lang);
        h->addWidget(OfficeComboBox_lang);
        h->addSpacing(10);
        h->addWidget(LabelS_lang);
        h->addStretch();
        g->addLayout(h, r++, 0, 1, 3);
        auto* f = new QHBoxLayout;
        f->addWidget(Edit_lang, 1);
        f->addWidget(Button_lang);
        g->addLayout(f, r++, 0, 1, 3);
    }
    {
        auto* h = new QHBoxLayout;
        h->addWidget(Check_ZapuskPass);
        h->addWidget(Edit_PassZapusk, 1);
        g->addLayout(h, r++, 0, 1, 3);
    }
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
    g->setColumnStretch(1, 1);
}
