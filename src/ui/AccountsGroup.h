// The account group "Настройки E-mail" of the mail page: the editor fields, the add, edit and
// delete buttons and the account list. The account editor wires these controls; the group only
// builds and lays them out.
#pragma once

#include "VirtualListView.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

class AccountsGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit AccountsGroup(QWidget* parent = nullptr);

    QLabel* Label_PNDomain;
    QComboBox* Combo_PNDomain; // editable; the domains of the server directory
    QLabel* Label_UrlVhod;
    QLineEdit* Edit_UrlVhod;
    QLabel* Label_PNLogin;
    QLineEdit* Edit_PNLogin;
    QLabel* Label_PNParol;
    QLineEdit* PasswordEdit_PNParol;     // characters hidden
    QToolButton* Button_PNBrowserSignIn; // beside the password; shown for providers of the browser sign-in
    QLabel* Label_PNHostIMAP;
    QLineEdit* Edit_PNHostIMAP;
    QLabel* Label_PNPortIMAP;
    QSpinBox* Spin_PNPortIMAP; // 0 to 99999, starts at 993
    QToolButton* Button_Dobav;
    QToolButton* Button_Redakt;
    QToolButton* Button_Udal;
    VirtualListView* ListView_Em; // columns Login, Domain, HostIMAP, PortIMAP

private:
    void layOut();
};
