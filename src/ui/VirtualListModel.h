// The model behind the program's list views. It holds no data of its own: the program tells it
// after every change of its list and supplies the cell texts (and, where wanted, a row background
// or a warning note) through callbacks, asked only for the rows on screen. A list whose records can
// leave it or change places while the user has one selected also tells the model which record
// each row shows: the rows of records that leave are then removed where they stand, and rows
// follow their records when the list is sorted or reordered.
#pragma once

#include "ListColumn.h"

#include <QAbstractTableModel>
#include <QColor>

#include <functional>
#include <memory>
#include <vector>

// The records of a list in list order; a record's address is its identity in the view.
template <class T> std::vector<const void*> recordsOf(const std::vector<std::unique_ptr<T>>& list) {
    std::vector<const void*> out;
    out.reserve(list.size());
    for (const auto& p : list)
        out.push_back(p.get());
    return out;
}

class VirtualListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using RowText = std::function<QString(int row, int column)>;
    using RowBackground = std::function<QColor(int row)>; // invalid colour: the skin's own
    using RowRecords = std::function<std::vector<const void*>()>;
    using RowNote = std::function<QString(int row)>; // empty: nothing to say about the row

    explicit VirtualListModel(QList<ListColumn> columns, QObject* parent = nullptr);

    void setRowCount(int rows); // also repaints every row; the selection is cleared
    void setRowText(RowText f) { m_text = std::move(f); }
    void setRowBackground(RowBackground f) { m_background = std::move(f); }
    // A warning about a row: a warning sign in its first column and the note, as plain text, in
    // the tooltip of each of its cells.
    void setRowNote(RowNote f) { m_note = std::move(f); }
    // The list's records, for syncRows and resetRows.
    void setRowRecords(RowRecords f) { m_records = std::move(f); }
    // The list gained, lost or reordered records: the rows of records that left are removed
    // where they stand, the others move to their records' new places (the highlight with them),
    // new records become new rows, and every row is read again.
    void syncRows();
    // The list was replaced as a whole (loading, a wipe): the rows start afresh, unselected.
    void resetRows();
    // Rows may be dragged; the dragged row's number travels under kRowMimeType.
    void setRowsDraggable(bool on) { m_draggable = on; }
    static const QString kRowMimeType;
    void setHeader(int column, const QString& caption);
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    QString header(int column) const;
    void refresh(); // the records changed in place: ask again for every row

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    const QList<ListColumn>& columns() const { return m_columns; }

private:
    void removeRowsNotIn(const std::vector<const void*>& now);
    void reorderRowsAs(const std::vector<const void*>& now);
    void insertRowsFrom(const std::vector<const void*>& now);

    QList<ListColumn> m_columns;
    std::vector<const void*> m_rows; // the record each row shows (null where the list gave none)
    RowText m_text;
    RowBackground m_background;
    RowNote m_note;
    RowRecords m_records;
    bool m_draggable = false;
};
