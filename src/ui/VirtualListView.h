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

#include "VirtualListModel.h"

#include <QTableView>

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
