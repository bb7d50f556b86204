// The reminder settings panel of the reminders page: how far ahead to warn, the reminder sound and
// its repetition, and what happens to reminders that have passed.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

class ReminderSettingsPanel : public QFrame {
    Q_OBJECT
public:
    explicit ReminderSettingsPanel(QWidget* parent = nullptr);

    QLabel* Label_ZaSkolkPredupr;
    QSpinBox* Spin_ZaSkolkPredupr; // 0 to 60
    QCheckBox* Check_IspZvukN;
    QLineEdit* Edit_FZvukN;
    QPushButton* Button_FZvukN;
    QCheckBox* Check_PovtorZvukN;
    QSpinBox* Spin_PovtorZvukIN; // 1 to 999
    QCheckBox* Check_UdalProshSob;
    QCheckBox* Check_PokSegodSob;
};
