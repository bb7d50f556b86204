// Layout of the reminder group; see the header.
#include "RemindersGroup.h"

#include "Widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Widgets;

// The controls are created with the group as parent, which owns them. layOut comes last because it
// uses the pointers set here, and the header gives them no initial value.
RemindersGroup::RemindersGroup(QWidget* parent) : QGroupBox(QStringLiteral("Настройки событий"), parent) {
    setObjectName(QStringLiteral("GroupBox_NastrSob"));
    Label_TimeSob = label("Label_TimeSob", QStringLiteral("Время"), this);
    Time_Sob = edit("Time_Sob", this);
    // An optional first hour digit, one hour digit, two minute digits; blanks shown as blanks.
    Time_Sob->setInputMask(QStringLiteral("09:99; "));
    Time_Sob->setAlignment(Qt::AlignCenter);
    Time_Sob->setMaximumWidth(70);
    Label_DateSob = label("Label_DateSob", QStringLiteral("Дата"), this);
    Date_Sob = named(new DateEdit(this), "Date_Sob");
    Date_Sob->setMaximumWidth(120);
    Label_ILI = label("Label_ILI", QStringLiteral("ИЛИ"), this);
    Label_Sob = label("Label_Sob", QStringLiteral("Событие"), this);
    Edit_Sob = edit("Edit_Sob", this);
    Check_Pn = check("Check_Pn", QStringLiteral("Пн"), this);
    Check_Vt = check("Check_Vt", QStringLiteral("Вт"), this);
    Check_Sr = check("Check_Sr", QStringLiteral("Ср"), this);
    Check_Cht = check("Check_Cht", QStringLiteral("Чт"), this);
    Check_Pt = check("Check_Pt", QStringLiteral("Пт"), this);
    Check_Sb = check("Check_Sb", QStringLiteral("Сб"), this);
    Check_Vs = check("Check_Vs", QStringLiteral("Вс"), this);
    Button_DobavSob = imageButton("Button_DobavSob", Pictures::ButtonIcon::Add, QStringLiteral(" Добавить "), this);
    Button_RedaktSob =
        imageButton("Button_RedaktSob", Pictures::ButtonIcon::Edit, QStringLiteral(" Редактировать "), this);
    Button_UdalSob = imageButton("Button_UdalSob", Pictures::ButtonIcon::Delete, QStringLiteral(" Удалить "), this);
    // The column order is a contract with RemindersController::wireLists, which answers column 0
    // with the time and date, column 1 with the name and anything else with the time left. Moving
    // a column here means changing the cases there.
    ListView_Sob = new VirtualListView(QStringLiteral("ListView_Sob"),
                                       {{QStringLiteral("Время, Дата"), 110, 50, 300},
                                        {QStringLiteral("Событие"), 290, 50, 500},
                                        {QStringLiteral("Осталось"), 90, 50, 200, Qt::AlignHCenter}},
                                       this);
    // The scroll bar belongs to the list view and is only borrowed here; giving the view another
    // one would delete it and leave this pointer dangling.
    ScrollBar_SobH = ListView_Sob->horizontalScrollBar();
    ScrollBar_SobH->setObjectName(QStringLiteral("ScrollBar_SobH"));
    layOut();
}

// The layout is built from the inside out: three lines make the left column, which stands beside
// the buttons, and that block stands above the list. The inner layouts start without a parent and
// are owned by the one they are added to; only the last is installed on the group itself.
void RemindersGroup::layOut() {
    auto* when = new QHBoxLayout;
    when->setSpacing(4);
    when->addWidget(Label_TimeSob);
    when->addWidget(Time_Sob);
    when->addSpacing(6);
    when->addWidget(Label_DateSob);
    when->addWidget(Date_Sob);
    when->addSpacing(6);
    when->addWidget(Label_ILI);
    // The stretch takes the spare width, so the time and date stay together at the left edge.
    when->addStretch();
    auto* days = new QHBoxLayout;
    days->setSpacing(4);
    // The boxes come from weekdayBoxes, so they stand on screen in the order of that array, Monday
    // first.
    for (QCheckBox* c : weekdayBoxes())
        days->addWidget(c);
    days->addStretch();
    auto* text = new QHBoxLayout;
    text->addWidget(Label_Sob);
    text->addWidget(Edit_Sob, 1);
    auto* left = new QVBoxLayout;
    left->setSpacing(3);
    left->addLayout(when);
    left->addLayout(days);
    left->addLayout(text);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(2);
    buttons->addWidget(Button_DobavSob);
    buttons->addWidget(Button_RedaktSob);
    buttons->addWidget(Button_UdalSob);
    auto* top = new QHBoxLayout;
    // Spare width goes to the left column, and through it to the event text; the buttons keep
    // their own width.
    top->addLayout(left, 1);
    top->addLayout(buttons);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(6, 4, 6, 6);
    box->setSpacing(4);
    box->addLayout(top);
    // The list alone has a stretch factor, so a taller window shows more reminders and does not
    // spread the controls above.
    box->addWidget(ListView_Sob, 1);
}
