// The reminders page's handlers; see RemindersController.h.
#include "RemindersController.h"

#include "Clock.h"
#include "UserDialogs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

#include <exception>

namespace {

QHeaderView* headerOf(QAbstractItemView* view) {
    if (auto* tree = qobject_cast<QTreeView*>(view))
        return tree->header();
    if (auto* table = qobject_cast<QTableView*>(view))
        return table->horizontalHeader();
    return nullptr;
}

// Read-only, whole rows, grid lines where the view has them, the selection kept without focus.
void nastroitSpisok(QAbstractItemView* view, QAbstractItemModel* model, std::initializer_list<int> widths,
                    int minWidth) {
    // Captions the window or the language tables already gave the view stay.
    if (QAbstractItemModel* old = view->model())
        for (int c = 0; c < qMin(old->columnCount(), model->columnCount()); ++c)
            model->setHeaderData(c, Qt::Horizontal, old->headerData(c, Qt::Horizontal, Qt::DisplayRole));
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (auto* tree = qobject_cast<QTreeView*>(view)) {
        tree->setRootIsDecorated(false);
        tree->setItemsExpandable(false);
        tree->setUniformRowHeights(true);
        tree->setAllColumnsShowFocus(true);
    }
    if (auto* table = qobject_cast<QTableView*>(view)) {
        table->setShowGrid(true);
        table->verticalHeader()->hide();
    }
    if (QHeaderView* header = headerOf(view)) {
        header->setMinimumSectionSize(minWidth);
        header->setStretchLastSection(false);
        header->setSortIndicatorShown(false);
        int c = 0;
        for (int wd : widths)
            header->resizeSection(c++, wd);
    }
}

} // namespace

RemindersController::RemindersController(AppState& st, const Clock& clock, UserDialogs& dialogs, ReminderAlerts& alerts,
                                         const RemindersWidgets& w, QTimer* timer, QLocale locale, QObject* parent)
    : QObject(parent), m_st(st), m_dialogs(dialogs), m_w(w), m_editor(st, clock, dialogs, locale),
      m_scheduler(st, clock, *this, alerts, locale), m_sobModel(new SobListModel(st, locale, this)),
      m_sobtyModel(new SobtyListModel(st, locale, this)) {
    // The masks and the date field's calendar come with the widgets; the double clicks are ours.
    m_w.Time_Sob->installEventFilter(this);
    m_w.Date_Sob->installEventFilter(this);

    nastroitSpisok(m_w.ListView_Sob, m_sobModel, {110, 290, 90}, 50);
    nastroitSpisok(m_w.ListView_Sobty, m_sobtyModel, {125, 360}, 50);
    if (QHeaderView* header = headerOf(m_w.ListView_Sob)) {
        header->setSectionsClickable(true);
        connect(header, &QHeaderView::sectionClicked, this, &RemindersController::ListView_SobColumnClick);
    }
    connect(m_w.ListView_Sob, &QAbstractItemView::clicked, this, &RemindersController::ListView_SobClick);
    connect(m_w.Button_DobavSob, &QAbstractButton::clicked, this, &RemindersController::Button_DobavSobClick);
    connect(m_w.Button_RedaktSob, &QAbstractButton::clicked, this, &RemindersController::Button_RedaktSobClick);
    connect(m_w.Button_UdalSob, &QAbstractButton::clicked, this, &RemindersController::Button_UdalSobClick);

    if (timer) {
        timer->stop();
        timer->setInterval(1000);
        connect(timer, &QTimer::timeout, this, &RemindersController::TimerSobtiyTimer);
    }
}

// Handlers never let an exception into the event loop: it is shown and the command ends.
template <class F> void RemindersController::guarded(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        m_dialogs.SoobVnimanie(QString::fromLocal8Bit(e.what()), true);
    }
}

void RemindersController::NuliVremeniSob() {
    m_w.Time_Sob->setText(::NuliVremeniSob(m_w.Time_Sob->displayText()));
}

void RemindersController::obnovitStroki() {
    PereschetOstal(m_st, m_editor.clock());
    m_sobModel->ustanovitChislo(int(m_st.ListSob.size()));
    m_sobtyModel->ustanovitChislo(int(m_st.ListSobty.size()));
}

ReminderFields RemindersController::polya() const {
    ReminderFields f;
    f.Name = m_w.Edit_Sob->text();
    f.Time = m_w.Time_Sob->displayText();
    f.Date = m_w.Date_Sob->displayText();
    for (int i = 0; i < 7; ++i)
        f.Days[i] = m_w.Check_Dni[i] && m_w.Check_Dni[i]->isChecked();
    return f;
}

void RemindersController::pokazatPolya(const ReminderFields& f) {
    m_w.Edit_Sob->setText(f.Name);
    m_w.Time_Sob->setText(f.Time);
    m_w.Date_Sob->setText(f.Date);
    for (int i = 0; i < 7; ++i)
        if (m_w.Check_Dni[i])
            m_w.Check_Dni[i]->setChecked(f.Days[i]);
}

int RemindersController::vybrannayaStroka() const {
    const QItemSelectionModel* sel = m_w.ListView_Sob->selectionModel();
    const QModelIndexList rows = sel ? sel->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void RemindersController::VydelitStroku(QAbstractItemView* view, int row, bool clearFirst) {
    QItemSelectionModel* sel = view->selectionModel();
    const int n = view->model()->rowCount();
    if (clearFirst || n == 0)
        sel->clearSelection();
    if (n == 0)
        return;
    row = qBound(0, row, n - 1);
    const QModelIndex idx = view->model()->index(row, 0);
    view->scrollTo(idx);
    sel->setCurrentIndex(idx, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->viewport()->update();
    view->setFocus();
}

void RemindersController::Button_DobavSobClick() {
    guarded([&] {
        ReminderFields f = polya();
        const int row = m_editor.add(f);
        m_w.Time_Sob->setText(f.Time);
        if (row < 0)
            return;
        m_sobModel->ustanovitChislo(int(m_st.ListSob.size()));
        VydelitStroku(m_w.ListView_Sob, int(m_st.ListSob.size()), true);
    });
}

void RemindersController::Button_RedaktSobClick() {
    guarded([&] {
        const int i = vybrannayaStroka();
        if (i < 0)
            return;
        ReminderFields f = polya();
        const int row = m_editor.edit(i, f);
        m_w.Time_Sob->setText(f.Time);
        if (row < 0)
            return;
        m_sobModel->obnovitTeksty();
        VydelitStroku(m_w.ListView_Sob, row, true);
    });
}

void RemindersController::Button_UdalSobClick() {
    guarded([&] {
        const int i = vybrannayaStroka();
        if (i < 0)
            return;
        const int at = m_editor.remove(i, m_w.Edit_Sob->text());
        if (at < 0)
            return;
        m_sobModel->ustanovitChislo(int(m_st.ListSob.size()));
        VydelitStroku(m_w.ListView_Sob, at, true);
    });
}

void RemindersController::ListView_SobClick() {
    guarded([&] {
        const int i = vybrannayaStroka();
        if (i >= 0 && i < int(m_st.ListSob.size()))
            pokazatPolya(m_editor.fieldsOf(i));
    });
}

void RemindersController::ListView_SobColumnClick(int column) {
    guarded([&] {
        if (m_editor.sortBy(column))
            m_sobModel->obnovitTeksty();
    });
}

void RemindersController::Time_SobDblClick() {
    m_w.Time_Sob->setText(m_editor.currentTimeText());
}

void RemindersController::Date_SobDblClick() {
    m_w.Date_Sob->setText(m_editor.todayText());
}

void RemindersController::TimerSobtiyTimer() {
    // A timer tick shows nothing when it fails; the next one tries again.
    try {
        m_scheduler.TimerSobtiyTimer();
    } catch (const std::exception&) {
    }
}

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

bool RemindersController::reminderPageActive() const {
    return m_w.ListView_Sob->isVisible();
}

void RemindersController::repaintReminderList() {
    m_sobModel->obnovitTeksty();
}

void RemindersController::reminderCountChanged() {
    m_sobModel->ustanovitChislo(int(m_st.ListSob.size()));
}

void RemindersController::eventLogAppended() {
    m_sobtyModel->ustanovitChislo(int(m_st.ListSobty.size()));
    VydelitStroku(m_w.ListView_Sobty, int(m_st.ListSobty.size()), true);
}
