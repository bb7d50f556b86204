// The reminder group "Настройки событий" of the reminders page: time, date or weekdays, the text,
// the add, edit and delete buttons and the reminder list. The reminder editor wires them.
#pragma once

#include "DateEdit.h"
#include "VirtualListView.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>

#include <array>

class RemindersGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RemindersGroup(QWidget* parent = nullptr);

    QLabel* Label_TimeSob;
    QLineEdit* Time_Sob; // masked hh:nn, blanks where nothing was typed
    QLabel* Label_DateSob;
    DateEdit* Date_Sob;
    QLabel* Label_ILI;
    QLabel* Label_Sob;
    QLineEdit* Edit_Sob;
    QCheckBox* Check_Pn;
    QCheckBox* Check_Vt;
    QCheckBox* Check_Sr;
    QCheckBox* Check_Cht;
    QCheckBox* Check_Pt;
    QCheckBox* Check_Sb;
    QCheckBox* Check_Vs;
    std::array<QCheckBox*, 7> weekdayBoxes() const {
        return {Check_Pn, Check_Vt, Check_Sr, Check_Cht, Check_Pt, Check_Sb, Check_Vs};
    }
    QToolButton* Button_DobavSob;
    QToolButton* Button_RedaktSob;
    QToolButton* Button_UdalSob;
    VirtualListView* ListView_Sob; // time and date, event, time left
    QScrollBar* ScrollBar_SobH;

private:
    void layOut();
};
