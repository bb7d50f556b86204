// The reminder and event-log list models; see ReminderListModels.h.
#include "ReminderListModels.h"

#include "Clock.h"
#include "ReminderTimes.h"

#include <QColor>

// Table models for the reminder list and the event log. The base class keeps the headers and a row
// count, while the two derived models read each cell from AppState when the view asks for it. The
// count does not follow the lists by itself: after a list changes, ustanovitChislo must be called
// with the new size, or obnovitTeksty when only the contents changed. The state is held by
// reference and must outlive the models.
CountedListModel::CountedListModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), m_headers(std::move(headers)) {}

int CountedListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children; answering m_rows here
    // would make it look like a tree.
    return parent.isValid() ? 0 : m_rows;
}

int CountedListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant CountedListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headers.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_headers[section];
    if (role == Qt::TextAlignmentRole)
        return int(alignment(section));
    return {};
}

bool CountedListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
    // EditRole is accepted because it is the role Qt uses when setHeaderData is called without
    // one.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headers.size() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    m_headers[section] = value.toString();
    Q_EMIT headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags CountedListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags; // read-only
}

void CountedListModel::ustanovitChislo(int n) {
    n = qMax(0, n);
    if (n < m_rows) {
        // Both ends of the range are inclusive: going from 5 rows to 3 removes rows 3 and 4.
        // m_rows must change between the begin and end calls, as Qt requires.
        beginRemoveRows({}, n, m_rows - 1);
        m_rows = n;
        endRemoveRows();
    } else if (n > m_rows) {
        beginInsertRows({}, m_rows, n - 1);
        m_rows = n;
        endInsertRows();
    }
    // Rows are added and removed only at the end, wherever the list itself changed. If the first
    // of three entries goes, the remaining two rows show other entries, so all of them are
    // announced as changed.
    obnovitTeksty();
}

void CountedListModel::obnovitTeksty() {
    // With no rows the second index would be invalid, so nothing is sent.
    if (m_rows > 0)
        Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
}

Qt::Alignment CountedListModel::alignment(int) const {
    return Qt::AlignLeft | Qt::AlignVCenter;
}

SobListModel::SobListModel(AppState& st, QLocale locale, QObject* parent)
    : CountedListModel({QStringLiteral("Дата, Время"), QStringLiteral("Событие"), QStringLiteral("Осталось")}, parent),
      m_st(st), m_locale(std::move(locale)) {}

QVariant SobListModel::data(const QModelIndex& index, int role) const {
    // A row the view still counts may be gone from the list for a moment; it stays blank.
    if (!index.isValid() || index.row() >= int(m_st.ListSob.size()))
        return {};
    const AListSob& r = *m_st.ListSob[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            return TekstVremSob(r, m_st.YazikStroki, m_locale);
        case 1:
            return r.Name;
        default:
            return TekstOstal(r, m_st.YazikStroki);
        }
    case Qt::BackgroundRole:
        // The column is not looked at, so the colour covers the whole row. An entry in neither
        // state returns no value and keeps the view's own background.
        switch (RowColourOf(r)) {
        case RowColour::LastHour:
            return QColor(151, 255, 173);
        case RowColour::Passed:
            return QColor(255, 0, 0);
        default:
            return {};
        }
    case Qt::TextAlignmentRole:
        return int(alignment(index.column()));
    default:
        return {};
    }
}

Qt::Alignment SobListModel::alignment(int column) const {
    return column == 2 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
}

SobtyListModel::SobtyListModel(AppState& st, QLocale locale, QObject* parent)
    : CountedListModel({QStringLiteral("Дата, Время"), QStringLiteral("Событие")}, parent), m_st(st),
      m_locale(std::move(locale)) {}

QVariant SobtyListModel::data(const QModelIndex& index, int role) const {
    // Roles other than the display text get no value, which leaves alignment and colours of the
    // cells to the view.
    if (!index.isValid() || index.row() >= int(m_st.ListSobty.size()) || role != Qt::DisplayRole)
        return {};
    const AListSobty& e = *m_st.ListSobty[index.row()];
    return index.column() == 0 ? DataVremyaSobty(e.DT, m_locale) : e.Name;
}

QString DataVremyaSobty(double dt, const QLocale& locale) {
    const QDateTime t = DaysToDateTime(dt);
    // The date follows the locale while the time is always in 24-hour form: five past nine in the
    // evening reads 21:05:00.
    return ShortDate(t.date(), locale) + QStringLiteral("   ") + t.time().toString(QStringLiteral("HH:mm:ss"));
}
