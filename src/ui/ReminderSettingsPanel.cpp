// Layout of the reminder settings panel; see the header.
#include "ReminderSettingsPanel.h"

#include "Widgets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Widgets;

// All controls are made first, with the panel as parent, and only then placed in rows, so Qt
// deletes them together with the panel and the public pointers are valid exactly as long as it
// lives. No signals are connected here: SettingsController sets the number ranges from its table
// and connects the sound box and the file button.
ReminderSettingsPanel::ReminderSettingsPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Panel_NastrN"));
    setFrameShape(QFrame::StyledPanel);
    Label_ZaSkolkPredupr = label("Label_ZaSkolkPredupr", QStringLiteral("За сколько минут предупредить"), this);
    Spin_ZaSkolkPredupr = spin(Setting::ZaSkolkPredupr, this);
    Check_IspZvukN = check(Setting::IspZvukN, QStringLiteral("Использовать стандартный звук windows"), this);
    Edit_FZvukN = edit(Setting::FZvukN, this);
    Button_FZvukN = button("Button_FZvukN", QStringLiteral("Фаил"), this);
    Button_FZvukN->setMinimumWidth(56);
    Check_PovtorZvukN = check(Setting::PovtorZvukN, QStringLiteral("Повторять звуковое уведомление, раз"), this);
    Spin_PovtorZvukIN = spin(Setting::PovtorZvukIN, this);
    Check_UdalProshSob =
        check(Setting::UdalProshSob, QStringLiteral("Удалять из списка события, которые прошли"), this);
    Check_PokSegodSob =
        check(Setting::PokSegodSob, QStringLiteral("Показать сегодняшние события, которые прошли"), this);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 4, 6, 4);
    v->setSpacing(1);
    // A row of controls; with `stretch` the first one takes the spare width, else a gap does.
    auto row = [&](std::initializer_list<QWidget*> ws, bool stretch) {
        // Made without a parent on purpose: addLayout below hands it to the column, which then
        // owns it.
        auto* h = new QHBoxLayout;
        bool first = true;
        for (QWidget* w : ws) {
            // With stretch on, the file row gives Edit_FZvukN factor 1 and Button_FZvukN factor 0,
            // so a wider panel lengthens the path field and not the button.
            h->addWidget(w, stretch && first ? 1 : 0);
            first = false;
        }
        if (!stretch)
            h->addStretch();
        v->addLayout(h);
    };
    Spin_ZaSkolkPredupr->setMinimumWidth(60);
    Spin_PovtorZvukIN->setMinimumWidth(60);
    row({Label_ZaSkolkPredupr, Spin_ZaSkolkPredupr}, false);
    v->addWidget(Check_IspZvukN);
    row({Edit_FZvukN, Button_FZvukN}, true);
    row({Check_PovtorZvukN, Spin_PovtorZvukIN}, false);
    v->addWidget(Check_UdalProshSob);
    v->addWidget(Check_PokSegodSob);
}
