// The virtual list view and its model; see the header.
#include "VirtualListView.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>

VirtualListModel::VirtualListModel(QList<ListColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)) {}

void VirtualListModel::setRowCount(int rows) {
    beginResetModel();
    m_rows = qMax(0, rows);
    endResetModel();
}

void VirtualListModel::setHeader(int column, const QString& caption) {
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].caption = caption;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

bool VirtualListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole) || section < 0 ||
        section >= m_columns.size())
        return false;
    setHeader(section, value.toString());
    return true;
}

QString VirtualListModel::header(int column) const {
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).caption : QString();
}

void VirtualListModel::refresh() {
    if (m_rows > 0)
        Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
}

int VirtualListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int VirtualListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant VirtualListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_text ? m_text(index.row(), index.column()) : QString();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_columns.at(index.column()).align | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (m_background) {
            const QColor c = m_background(index.row());
            if (c.isValid())
                return c;
        }
        return {};
    default:
        return {};
    }
}

QVariant VirtualListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns.at(section).caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns.at(section).align | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags VirtualListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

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

void VirtualListView::vydelitStroku(int index, bool clearFirst) {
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
    setFocus();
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
