// The account list model; see EmListModel.h.
#include "EmListModel.h"

#include "AccountEditor.h"

#include <QMimeData>

// Maps table cells straight onto m_st.ListEm, reading sizes and texts from it at each call. The
// model cannot notice a change by itself, so code that alters the list must call obnovitChislo()
// when the number of rows changes and obnovitTeksty() when only the contents do. A drag carries
// nothing but a row number.
const QString EmListModel::kMimeType = QStringLiteral("application/x-lorvu-account-row");

EmListModel::EmListModel(AppState& st, QObject* parent)
    : QAbstractTableModel(parent), m_st(st), m_headers{QStringLiteral("Логин"), QStringLiteral("Домен"),
                                                       QStringLiteral("Хост IMAP"), QStringLiteral("Порт IMAP")} {}

int EmListModel::rowCount(const QModelIndex& parent) const {
    // Cells of a table have no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(m_st.ListEm.size());
}

int EmListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : EmColCount;
}

QVariant EmListModel::data(const QModelIndex& index, int role) const {
    // Guards against an index made before the list shrank.
    if (!index.isValid() || index.row() >= int(m_st.ListEm.size()))
        return {};
    if (role == Qt::DisplayRole)
        return TekstStolbcaEm(*m_st.ListEm[index.row()], index.column());
    if (role == Qt::TextAlignmentRole && index.column() == EmColPort)
        return int(Qt::AlignCenter);
    return {};
}

QVariant EmListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= EmColCount)
        return {};
    if (role == Qt::DisplayRole)
        return m_headers[section];
    if (role == Qt::TextAlignmentRole && section == EmColPort)
        return int(Qt::AlignCenter);
    return {};
}

bool EmListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
    // EditRole is the default role of this call, so it is accepted and sets the same text that
    // headerData() returns for DisplayRole.
    if (orientation != Qt::Horizontal || section < 0 || section >= EmColCount ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    m_headers[section] = value.toString();
    Q_EMIT headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags EmListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled; // read-only
}

QStringList EmListModel::mimeTypes() const {
    return {kMimeType};
}

QMimeData* EmListModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty())
        return nullptr;
    auto* md = new QMimeData;
    // The row goes as decimal text: dragging the third row sends "2". Only the first index counts.
    md->setData(kMimeType, QByteArray::number(indexes.first().row()));
    return md;
}

void EmListModel::obnovitChislo() {
    // The list has already changed by now, so nothing stands between the two calls; the reset just
    // makes views drop their old indexes.
    beginResetModel();
    endResetModel();
}

// An empty list has no last cell to name, so nothing is signalled; with 5 rows the range ends at
// row 4.
void EmListModel::obnovitTeksty() {
    if (!m_st.ListEm.empty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_st.ListEm.size()) - 1, EmColCount - 1));
}
