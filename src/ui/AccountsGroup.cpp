// Layout of the account group; see the header.
#include "AccountsGroup.h"

#include "Widgets.h"

#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Widgets;

// Creates the account controls as children of the group and only then calls layOut, which places
// the widgets it finds in the public members. Those members have no initial value, so a new
// control has to be created before that call. No signals are connected here; users of the group
// such as BrowserSignInField attach to the controls themselves. The browser sign-in button starts
// hidden and appears once that class finds a provider for the typed account.
AccountsGroup::AccountsGroup(QWidget* parent) : QGroupBox(QStringLiteral("Настройки E-mail"), parent) {
    setObjectName(QStringLiteral("GroupBox_NastrEm"));

    Label_PNDomain = label("Label_PNDomain", QStringLiteral("Домен"), this);
    Combo_PNDomain = named(new QComboBox(this), "Combo_PNDomain");
    // Must come before the completer() calls below: a combo box that is not editable has no
    // completer and would return null.
    Combo_PNDomain->setEditable(true);
    // Text typed by the user stays in the line edit and is not added to the items when Enter is
    // pressed.
    Combo_PNDomain->setInsertPolicy(QComboBox::NoInsert);
    Combo_PNDomain->setMaxVisibleItems(23);
    Combo_PNDomain->completer()->setCompletionMode(QCompleter::InlineCompletion);
    Combo_PNDomain->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    Label_UrlVhod = label("Label_UrlVhod", QStringLiteral("URL входящих"), this);
    Edit_UrlVhod = edit("Edit_UrlVhod", this);
    Label_PNLogin = label("Label_PNLogin", QStringLiteral("Логин"), this);
    Edit_PNLogin = edit("Edit_PNLogin", this);
    Label_PNParol = label("Label_PNParol", QStringLiteral("Пароль"), this);
    PasswordEdit_PNParol = edit("PasswordEdit_PNParol", this);
    PasswordEdit_PNParol->setEchoMode(QLineEdit::Password);
    Button_PNBrowserSignIn = named(new QToolButton(this), "Button_PNBrowserSignIn");
    Button_PNBrowserSignIn->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Button_PNBrowserSignIn->hide();
    Label_PNHostIMAP = label("Label_PNHostIMAP", QStringLiteral("Хост IMAP"), this);
    Edit_PNHostIMAP = edit("Edit_PNHostIMAP", this);
    Label_PNPortIMAP = label("Label_PNPortIMAP", QStringLiteral("Порт IMAP"), this);
    Spin_PNPortIMAP = spin("Spin_PNPortIMAP", 0, 99999, 993, this);
    Button_Dobav = imageButton("Button_Dobav", Pictures::ButtonIcon::Add, QStringLiteral(" Добавить "), this);
    Button_Redakt = imageButton("Button_Redakt", Pictures::ButtonIcon::Edit, QStringLiteral(" Редактировать "), this);
    Button_Udal = imageButton("Button_Udal", Pictures::ButtonIcon::Delete, QStringLiteral(" Удалить "), this);

    ListView_Em = new VirtualListView(QStringLiteral("ListView_Em"),
                                      {{QStringLiteral("Логин"), 150, 50, 300},
                                       {QStringLiteral("Домен"), 140, 50, 300},
                                       {QStringLiteral("Хост IMAP"), 140, 50, 300},
                                       {QStringLiteral("Порт IMAP"), 75, 30, 100, Qt::AlignHCenter}},
                                      this);
    ListView_Em->horizontalScrollBar()->setObjectName(QStringLiteral("ScrollBarH_DopOt"));
    ListView_Em->verticalScrollBar()->setObjectName(QStringLiteral("ScrollBarV_DopOt"));
    layOut();
}

// Puts label and field pairs in a grid of three rows, with the buttons to their right and the list
// below. The inner layouts are created without a parent and get their owner when they are added to
// the outer one.
void AccountsGroup::layOut() {
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(6);
    fields->setVerticalSpacing(3);
    fields->addWidget(Label_PNDomain, 0, 0);
    fields->addWidget(Combo_PNDomain, 0, 1);
    fields->addWidget(Label_UrlVhod, 0, 2);
    fields->addWidget(Edit_UrlVhod, 0, 3);
    fields->addWidget(Label_PNLogin, 1, 0);
    fields->addWidget(Edit_PNLogin, 1, 1);
    fields->addWidget(Label_PNParol, 1, 2);
    // Field and button share one grid cell. A hidden widget takes no room in a layout, so the
    // field fills the cell until the button is shown.
    auto* password = new QHBoxLayout;
    password->setSpacing(3);
    password->addWidget(PasswordEdit_PNParol, 1);
    password->addWidget(Button_PNBrowserSignIn);
    fields->addLayout(password, 1, 3);
    fields->addWidget(Label_PNHostIMAP, 2, 0);
    fields->addWidget(Edit_PNHostIMAP, 2, 1);
    fields->addWidget(Label_PNPortIMAP, 2, 2);
    fields->addWidget(Spin_PNPortIMAP, 2, 3);
    // Only the two field columns grow with the window; labels and buttons keep their natural
    // width.
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(2);
    buttons->addWidget(Button_Dobav);
    buttons->addWidget(Button_Redakt);
    buttons->addWidget(Button_Udal);
    buttons->addStretch();
    // Starts at row 0, column 4 and spans three rows, so the button column does not stretch the
    // height of a single field row.
    fields->addLayout(buttons, 0, 4, 3, 1);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(6, 4, 6, 6);
    box->setSpacing(4);
    box->addLayout(fields);
    // The stretch factor gives the list the spare height.
    box->addWidget(ListView_Em, 1);
}
