// The Letters group "Письма" of the mail page: the list of every letter reported this run. It is
// shown only while there is something in it (ObnovPaneli).
#pragma once

#include "VirtualListView.h"

#include <QGroupBox>
#include <QScrollBar>

class LettersGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit LettersGroup(QWidget* parent = nullptr);

    VirtualListView* ListView_Pism; // date and time, account, sender, subject
    QScrollBar* ScrollBarH_Pism;    // the list's horizontal scroll bar
};
