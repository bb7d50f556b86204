// The virtual list view; see the header.
#include "VirtualListView.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

namespace {

// The user is typing in `w`: a text field (an editable combo box's included), a spin box.
bool isTypingField(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

// A list may take the keyboard unasked when the user can see it and is not typing elsewhere in
// its window.
bool mayTakeFocus(const QWidget* view) {
    const QWidget* holder = view->window()->focusWidget();
    return view->isVisible() && (holder == view || !isTypingField(holder));
}

} // namespace

VirtualListView::VirtualListView(const QString& name, QList<ListColumn> columns, QWidget* parent)
    : QTableView(parent), m_columns(columns), m_model(new VirtualListModel(columns, this)) {
    setObjectName(name);
    setModel(m_model);
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setShowGrid(true);
    setWordWrap(false);
    setAlternatingRowColors(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setMinimumSectionSize(20);
    applyColumnWidths();
    // Keep each column within its own limits when the user drags a border.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        const auto& cols = m_columns;
        if (col < 0 || col >= cols.size())
            return;
        const int clamped = qBound(cols.at(col).minWidth, size, cols.at(col).maxWidth);
        if (clamped != size)
            horizontalHeader()->resizeSection(col, clamped);
    });
    keepSelectionVisible();
}

void VirtualListView::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    applyColumnWidths();
}

void VirtualListView::applyColumnWidths() {
    horizontalHeader()->setTextElideMode(Qt::ElideRight);
    for (int i = 0; i < m_columns.size(); ++i)
        setColumnWidth(i, m_columns.at(i).width);
}

int VirtualListView::selectedRow() const {
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void VirtualListView::selectRecordRow(int index, bool clearFirst, Focus focus) {
    QAbstractItemModel* m = model();
    const int n = m ? m->rowCount() : 0;
    if (clearFirst)
        clearSelection();
    if (n <= 0)
        return;
    const int row = qBound(0, index, n - 1);
    const QModelIndex idx = m->index(row, 0);
    scrollTo(idx);
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    viewport()->update();
    if (focus == Focus::Take) {
        setFocus();
        return;
    }
    // What shows the list (a group that appears with its first row) may come later in the same
    // event, so the decision waits for it.
    QTimer::singleShot(0, this, [this] {
        if (mayTakeFocus(this))
            setFocus();
    });
}

void VirtualListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    // A selected row that leaves takes its selection with it. The view would otherwise move the
    // highlight to a neighbouring row, and Edit or Delete would then act on a record the user
    // never chose.
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.parent() == parent && current.row() >= start && current.row() <= end)
        selectionModel()->clear();
    QTableView::rowsAboutToBeRemoved(parent, start, end);
}

void VirtualListView::changeEvent(QEvent* e) {
    QTableView::changeEvent(e);
    if (e->type() == QEvent::PaletteChange)
        keepSelectionVisible();
}

void VirtualListView::keepSelectionVisible() {
    const QPalette cur = palette();
    const QColor hl = cur.color(QPalette::Active, QPalette::Highlight);
    const QColor ht = cur.color(QPalette::Active, QPalette::HighlightedText);
    if (cur.color(QPalette::Inactive, QPalette::Highlight) == hl &&
        cur.color(QPalette::Inactive, QPalette::HighlightedText) == ht)
        return; // already the same: avoid a change event loop
    // Only these two roles are set here, so every other role still follows the skin.
    QPalette p;
    p.setColor(QPalette::Inactive, QPalette::Highlight, hl);
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, ht);
    setPalette(p);
}
