// The switchboard of the page "Напоминания": it connects the reminder editor's controls
// (Time_Sob, Date_Sob, Edit_Sob, the seven weekday boxes, the three buttons, ListView_Sob) to the
// editor logic, keeps the event log ListView_Sobty, and holds the scheduler, whose ticks the window
// runs on TimerSobtiy (ReminderTicks). The widgets belong to the window; the controller only borrows
// them. The alert window, tray, sound and data file are reached through ReminderAlerts.
#pragma once

#include "ReminderEditor.h"
#include "ReminderScheduler.h"

#include <QObject>

#include <array>

class ErrorReport;
class QAbstractButton;
class QCheckBox;
class QLineEdit;
class VirtualListView;

struct RemindersWidgets {
    QLineEdit* Time_Sob = nullptr;
    QLineEdit* Date_Sob = nullptr;
    QLineEdit* Edit_Sob = nullptr;
    std::array<QCheckBox*, 7> Check_Dni{}; // Check_Pn, Check_Vt, Check_Sr, Check_Cht, Check_Pt, Check_Sb, Check_Vs
    QAbstractButton* Button_DobavSob = nullptr;
    QAbstractButton* Button_RedaktSob = nullptr;
    QAbstractButton* Button_UdalSob = nullptr;
    VirtualListView* ListView_Sob = nullptr;
    VirtualListView* ListView_Sobty = nullptr;
};

class RemindersController : public QObject, public ReminderViews {
    Q_OBJECT
public:
    RemindersController(AppState& st, const Clock& clock, UserDialogs& dialogs, const ErrorReport& errors,
                        ReminderAlerts& alerts, const RemindersWidgets& w, QLocale locale = QLocale());

    ReminderEditor& editor() { return m_editor; }
    ReminderScheduler& scheduler() { return m_scheduler; }

    // Start-up: the blanks of the time field become zeros.
    void NuliVremeniSob();
    // ListSob was filled or emptied outside the editor (loading, the data wipe): the rows start
    // afresh and the time left of every reminder is computed.
    void resetRows();

    ReminderFields fields() const;
    void showFields(const ReminderFields& f);
    int selectedRow() const;

    // ReminderViews
    bool reminderPageActive() const override;
    void repaintReminderList() override;
    void reminderCountChanged() override;
    void eventLogAppended() override;

public Q_SLOTS:
    void Button_DobavSobClick();
    void Button_RedaktSobClick();
    void Button_UdalSobClick();
    void ListView_SobClick();
    void ListView_SobColumnClick(int column);
    void Time_SobDblClick();
    void Date_SobDblClick();
    // One tick of the scheduler; the window's timer handler catches what it throws.
    void TimerSobtiyTimer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wireLists(const QLocale& locale);

    AppState& m_st;
    const ErrorReport& m_errors;
    RemindersWidgets m_w;
    ReminderEditor m_editor;
    ReminderScheduler m_scheduler;
};
