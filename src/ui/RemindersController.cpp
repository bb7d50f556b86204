// The reminders page's handlers; see RemindersController.h.
#include "RemindersController.h"

#include "Clock.h"
#include "ErrorReport.h"
#include "ReminderTimes.h"
#include "UserDialogs.h"
#include "VirtualListView.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QColor>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>

namespace {

// How the event log shows a moment: the short date, three blanks and "hh:nn:ss".
QString eventTimeText(double dt, const QLocale& locale) {
    // Only the date follows the locale; the time pattern is fixed, so an evening hour reads 21
    // under every locale.
    const QDateTime t = DaysToDateTime(dt);
    return ShortDate(t.date(), locale) + QStringLiteral("   ") + t.time().toString(QStringLiteral("HH:mm:ss"));
}

// Any other state gives an invalid QColor, meaning no colour of the row's own. The background
// callback in wireLists answers the same for a row whose record is gone.
QColor reminderRowColour(const AListSob& r) {
    switch (RowColourOf(r)) {
    case RowColour::LastHour:
        return QColor(151, 255, 173);
    case RowColour::Passed:
        return QColor(255, 0, 0);
    default:
        return {};
    }
}

} // namespace

// The scheduler receives this object as its ReminderViews while the constructor is still running.
// That works because m_w and m_editor are declared before m_scheduler and so are built first; keep
// that order in the header if members are added. The widget struct is copied, but it holds plain
// pointers, so the widgets must outlive the controller.
RemindersController::RemindersController(AppState& st, const Clock& clock, UserDialogs& dialogs,
                                         const ErrorReport& errors, ReminderAlerts& alerts, const RemindersWidgets& w,
                                         QLocale locale)
    : m_st(st), m_errors(errors), m_w(w), m_editor(st, clock, dialogs, locale),
      m_scheduler(st, clock, *this, alerts, locale) {
    // The masks and the date field's calendar come with the widgets; the double clicks are ours.
    m_w.Time_Sob->installEventFilter(this);
    m_w.Date_Sob->installEventFilter(this);

    wireLists(locale);
    connect(m_w.ListView_Sob->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &RemindersController::ListView_SobColumnClick);
    connect(m_w.ListView_Sob, &QAbstractItemView::clicked, this, &RemindersController::ListView_SobClick);
    connect(m_w.Button_DobavSob, &QAbstractButton::clicked, this, &RemindersController::Button_DobavSobClick);
    connect(m_w.Button_RedaktSob, &QAbstractButton::clicked, this, &RemindersController::Button_RedaktSobClick);
    connect(m_w.Button_UdalSob, &QAbstractButton::clicked, this, &RemindersController::Button_UdalSobClick);
}

// The two lists ask for the texts of the rows on screen; a row the view still counts while its
// record is gone for a moment stays blank.
void RemindersController::wireLists(const QLocale& locale) {
    // The callbacks live in the models, longer than this call. They hold the state by reference,
    // so it must outlive both lists, and copy the locale, whose reference ends with the
    // constructor.
    AppState& st = m_st;
    VirtualListModel* sob = m_w.ListView_Sob->listModel();
    sob->setRowRecords([&st] { return recordsOf(st.ListSob); });
    sob->setRowText([&st, locale](int row, int column) {
        if (row >= int(st.ListSob.size()))
            return QString();
        const AListSob& r = *st.ListSob[size_t(row)];
        switch (column) {
        case 0:
            return TekstVremSob(r, st.YazikStroki, locale);
        case 1:
            return r.Name;
        default:
            return TekstOstal(r, st.YazikStroki);
        }
    });
    // The row is checked against the list here as well, because the colour is asked for separately
    // from the texts.
    sob->setRowBackground([&st](int row) {
        return row < int(st.ListSob.size()) ? reminderRowColour(*st.ListSob[size_t(row)]) : QColor();
    });
    VirtualListModel* sobty = m_w.ListView_Sobty->listModel();
    sobty->setRowRecords([&st] { return recordsOf(st.ListSobty); });
    sobty->setRowText([&st, locale](int row, int column) {
        if (row >= int(st.ListSobty.size()))
            return QString();
        const AListSobty& e = *st.ListSobty[size_t(row)];
        return column == 0 ? eventTimeText(e.DT, locale) : e.Name;
    });
}

// The masked field is read with displayText because text() drops the blanks: a mask content of "
// 9:5 " would arrive as "9:5", and the place of each missing digit would be lost. The leading ::
// picks the free function; the bare name would find this method.
void RemindersController::NuliVremeniSob() {
    m_w.Time_Sob->setText(::NuliVremeniSob(m_w.Time_Sob->displayText()));
}

// The time left is computed before the models are reset, so that the rows the views then ask for
// already show the new values.
void RemindersController::resetRows() {
    PereschetOstal(m_st, m_editor.clock());
    m_w.ListView_Sob->listModel()->resetRows();
    m_w.ListView_Sobty->listModel()->resetRows();
}

// Time and date are taken as displayed, blanks included, and are not checked here; the editor gets
// them as typed.
ReminderFields RemindersController::fields() const {
    ReminderFields f;
    f.Name = m_w.Edit_Sob->text();
    f.Time = m_w.Time_Sob->displayText();
    f.Date = m_w.Date_Sob->displayText();
    // Index 0 is Monday and 6 is Sunday, the order of Check_Dni. A box that was not supplied
    // counts as unticked, and showFields skips it likewise.
    for (int i = 0; i < 7; ++i)
        f.Days[i] = m_w.Check_Dni[i] && m_w.Check_Dni[i]->isChecked();
    return f;
}

void RemindersController::showFields(const ReminderFields& f) {
    m_w.Edit_Sob->setText(f.Name);
    m_w.Time_Sob->setText(f.Time);
    m_w.Date_Sob->setText(f.Date);
    for (int i = 0; i < 7; ++i)
        if (m_w.Check_Dni[i])
            m_w.Check_Dni[i]->setChecked(f.Days[i]);
}

int RemindersController::selectedRow() const {
    return m_w.ListView_Sob->selectedRow();
}

// The editor may rewrite the time in the fields it is given, so that text goes back into Time_Sob
// even when the negative row says nothing was added. The rows are synchronised before the
// selection, since the new record has no row until then.
void RemindersController::Button_DobavSobClick() {
    m_errors.shown([&] {
        ReminderFields f = fields();
        const int row = m_editor.add(f);
        m_w.Time_Sob->setText(f.Time);
        if (row < 0)
            return;
        m_w.ListView_Sob->listModel()->syncRows();
        m_w.ListView_Sob->selectRecordRow(int(m_st.ListSob.size()), true);
    });
}

// Without a selected row nothing happens, not even to the time field. Once the editor has been
// asked, its version of the time is shown whether or not it accepted the change.
void RemindersController::Button_RedaktSobClick() {
    m_errors.shown([&] {
        const int i = selectedRow();
        if (i < 0)
            return;
        ReminderFields f = fields();
        const int row = m_editor.edit(i, f);
        m_w.Time_Sob->setText(f.Time);
        if (row < 0)
            return;
        m_w.ListView_Sob->listModel()->refresh();
        m_w.ListView_Sob->selectRecordRow(row, true);
    });
}

// The editor gets the row together with the text now in Edit_Sob, which may differ from the
// record's name if the user has typed since. A negative answer leaves rows and selection alone;
// otherwise the removed row must leave the view before the position returned is selected in the
// shortened list.
void RemindersController::Button_UdalSobClick() {
    m_errors.shown([&] {
        const int i = selectedRow();
        if (i < 0)
            return;
        const int at = m_editor.remove(i, m_w.Edit_Sob->text());
        if (at < 0)
            return;
        m_w.ListView_Sob->listModel()->syncRows();
        m_w.ListView_Sob->selectRecordRow(at, true);
    });
}

// The upper bound matters because the view can still count a row whose record has just left the
// list; such a click leaves the fields as they are.
void RemindersController::ListView_SobClick() {
    m_errors.shown([&] {
        const int i = selectedRow();
        if (i >= 0 && i < int(m_st.ListSob.size()))
            showFields(m_editor.fieldsOf(i));
    });
}

void RemindersController::ListView_SobColumnClick(int column) {
    m_errors.shown([&] {
        // The highlight moves with the reminder it shows.
        if (m_editor.sortBy(column))
            m_w.ListView_Sob->listModel()->syncRows();
    });
}

void RemindersController::Time_SobDblClick() {
    m_w.Time_Sob->setText(m_editor.currentTimeText());
}

void RemindersController::Date_SobDblClick() {
    m_w.Date_Sob->setText(m_editor.todayText());
}

void RemindersController::TimerSobtiyTimer() {
    m_scheduler.TimerSobtiyTimer();
}

// Returning true ends the double click here, so the line edit does not also select the word under
// the mouse. Other events go on to the widget untouched.
bool RemindersController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_w.Time_Sob) {
            Time_SobDblClick();
            return true;
        }
        if (watched == m_w.Date_Sob) {
            Date_SobDblClick();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// isVisible is false as soon as any parent is hidden, so a list on a tab that is not in front
// counts as inactive. A minimised window does not change the answer.
bool RemindersController::reminderPageActive() const {
    return m_w.ListView_Sob->isVisible();
}

void RemindersController::repaintReminderList() {
    m_w.ListView_Sob->listModel()->refresh();
}

void RemindersController::reminderCountChanged() {
    m_w.ListView_Sob->listModel()->syncRows();
}

void RemindersController::eventLogAppended() {
    // The new records need their rows before the selection below can reach them.
    m_w.ListView_Sobty->listModel()->syncRows();
    // News the user did not ask for: the log may be on a hidden page, or the user typing elsewhere.
    m_w.ListView_Sobty->selectRecordRow(int(m_st.ListSobty.size()), true, VirtualListView::Focus::WhenFree);
}
