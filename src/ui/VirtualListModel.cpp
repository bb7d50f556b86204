// The virtual list model; see the header.
#include "VirtualListModel.h"

#include <QApplication>
#include <QMimeData>
#include <QStyle>
#include <QTextDocument>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

const QString VirtualListModel::kRowMimeType = QStringLiteral("application/x-lorvu-list-row");

VirtualListModel::VirtualListModel(QList<ListColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)) {}

void VirtualListModel::setRowCount(int rows) {
    beginResetModel();
    m_rows.assign(size_t(qMax(0, rows)), nullptr);
    endResetModel();
}

void VirtualListModel::syncRows() {
    if (!m_records)
        return;
    const std::vector<const void*> now = m_records();
    removeRowsNotIn(now);
    reorderRowsAs(now);
    insertRowsFrom(now);
    refresh();
}

void VirtualListModel::removeRowsNotIn(const std::vector<const void*>& now) {
    const std::unordered_set<const void*> present(now.begin(), now.end());
    // From the end, so the rows still to be looked at keep their numbers; a run of rows that
    // left goes at once.
    for (int last = int(m_rows.size()) - 1; last >= 0; --last) {
        if (present.count(m_rows[size_t(last)]))
            continue;
        int first = last;
        while (first > 0 && !present.count(m_rows[size_t(first - 1)]))
            --first;
        beginRemoveRows({}, first, last);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        endRemoveRows();
        last = first;
    }
}

void VirtualListModel::reorderRowsAs(const std::vector<const void*>& now) {
    // Every row left shows a record still in the list; put them in the list's order as a layout
    // change, so that the selection and the current row move with their records.
    std::unordered_map<const void*, int> oldRow;
    for (int r = 0; r < int(m_rows.size()); ++r)
        oldRow.emplace(m_rows[size_t(r)], r);
    std::vector<const void*> order;
    order.reserve(m_rows.size());
    for (const void* rec : now)
        if (oldRow.count(rec))
            order.push_back(rec);
    if (order == m_rows)
        return;
    std::vector<int> newRow(m_rows.size());
    for (int r = 0; r < int(order.size()); ++r)
        newRow[size_t(oldRow.at(order[size_t(r)]))] = r;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from)
        to.append(index(newRow[size_t(i.row())], i.column()));
    changePersistentIndexList(from, to);
    m_rows = std::move(order);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void VirtualListModel::insertRowsFrom(const std::vector<const void*>& now) {
    // The rows are the list's records in its order with the new ones left out: each run of new
    // records goes in where it stands.
    size_t at = 0;
    while (at < now.size()) {
        if (at < m_rows.size() && m_rows[at] == now[at]) {
            ++at;
            continue;
        }
        // now[at] is new; the run ends at the next record that has a row (they come in the same
        // order in both), or at the end of the list.
        size_t end = now.size();
        if (at < m_rows.size())
            end = size_t(std::find(now.begin() + std::ptrdiff_t(at), now.end(), m_rows[at]) - now.begin());
        beginInsertRows({}, int(at), int(end) - 1);
        m_rows.insert(m_rows.begin() + std::ptrdiff_t(at), now.begin() + std::ptrdiff_t(at),
                      now.begin() + std::ptrdiff_t(end));
        endInsertRows();
        at = end;
    }
}

void VirtualListModel::resetRows() {
    if (!m_records)
        return;
    beginResetModel();
    m_rows = m_records();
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
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, int(m_columns.size()) - 1));
}

int VirtualListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int VirtualListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant VirtualListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size()))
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
    case Qt::ToolTipRole:
    case Qt::DecorationRole: {
        const QString note = m_note ? m_note(index.row()) : QString();
        if (note.isEmpty())
            return {};
        if (role == Qt::DecorationRole)
            return index.column() == 0 ? QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning) : QVariant();
        // Tooltips take markup when they look like it; a note may quote a server, so it is always
        // shown as the text it is.
        return Qt::convertFromPlainText(note, Qt::WhiteSpaceNormal);
    }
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
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable; // read-only
    return m_draggable ? f | Qt::ItemIsDragEnabled : f;
}

QStringList VirtualListModel::mimeTypes() const {
    return {kRowMimeType};
}

QMimeData* VirtualListModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty() || !m_draggable)
        return nullptr;
    auto* md = new QMimeData;
    md->setData(kRowMimeType, QByteArray::number(indexes.first().row()));
    return md;
}
