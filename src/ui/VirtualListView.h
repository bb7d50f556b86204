// The program's list views: a report-style table that holds no data of its own. The program tells
// it after every change of its list and supplies the cell texts (and, where wanted, a row
// background or a warning note) through callbacks, asked only for the rows on screen. Read-only, one whole row
// selected at a time, grid lines, the selection kept visible without the focus, and column
// widths kept within the limits given for each column. A list whose records can leave it or change
// places while the user has one selected also tells the model which record each row shows: the
// rows of records that leave are then removed where they stand, rows follow their records when
// the list is sorted or reordered, and the selection stays with the record the user chose or goes
// away with it, so that Edit and Delete act on the record the highlight shows.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QTableView>

#include <functional>
#include <memory>
#include <vector>

struct ListColumn {
    QString caption;
    int width = 100;
    int minWidth = 30;
    int maxWidth = 600;
    Qt::Alignment align = Qt::AlignLeft;
};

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

class VirtualListView : public QTableView {
    Q_OBJECT
public:
    VirtualListView(const QString& name, QList<ListColumn> columns, QWidget* parent = nullptr);

    // The view's own model. A part may put a model of its own on the view instead; the column
    // widths and limits stay, and the language tables set its headers through setHeaderData.
    VirtualListModel* listModel() const { return m_model; }
    void setModel(QAbstractItemModel* model) override;
    void setRowCount(int rows) { m_model->setRowCount(rows); }
    int selectedRow() const; // -1 when none

    enum class Focus {
        Take,     // the user's own command: the list takes the keyboard
        WhenFree, // news the user did not ask for: only when the list is shown and the user is
                  // not typing in another field of the window, decided once the event is handled
    };
    // VydelitStroku: selects row `index` (an index past the end means the last row), scrolls it
    // into view and gives the view the focus as `focus` says; with no rows nothing is selected.
    void selectRecordRow(int index, bool clearFirst, Focus focus = Focus::Take);

protected:
    void changeEvent(QEvent* e) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    void keepSelectionVisible();
    void applyColumnWidths();
    QList<ListColumn> m_columns;
    VirtualListModel* m_model;
};
