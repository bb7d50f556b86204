// The program's list views: a report-style table that holds no data of its own. The program sets
// the row count after every change of its list and supplies the cell texts (and, where wanted,
// a row background) through callbacks, asked only for the rows on screen. Read-only, one whole
// row selected at a time, grid lines, the selection kept visible without the focus, and column
// widths kept within the limits given for each column.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QTableView>

#include <functional>

struct ListColumn {
    QString caption;
    int width = 100;
    int minWidth = 30;
    int maxWidth = 600;
    Qt::Alignment align = Qt::AlignLeft;
};

class VirtualListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using RowText = std::function<QString(int row, int column)>;
    using RowBackground = std::function<QColor(int row)>; // invalid colour: the skin's own

    explicit VirtualListModel(QList<ListColumn> columns, QObject* parent = nullptr);

    void setRowCount(int rows); // also repaints every row
    void setRowText(RowText f) { m_text = std::move(f); }
    void setRowBackground(RowBackground f) { m_background = std::move(f); }
    void setHeader(int column, const QString& caption);
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    QString header(int column) const;
    void refresh(); // the list changed in place (sorted, reordered): ask again for every row

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    const QList<ListColumn>& columns() const { return m_columns; }

private:
    QList<ListColumn> m_columns;
    int m_rows = 0;
    RowText m_text;
    RowBackground m_background;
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
    // Selects row `index` (an index past the end means the last row), scrolls it into view and
    // gives the view the focus; with no rows nothing is selected.
    void vydelitStroku(int index, bool clearFirst);

protected:
    void changeEvent(QEvent* e) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    void keepSelectionVisible();
    void applyColumnWidths();
    QList<ListColumn> m_columns;
    VirtualListModel* m_model;
};
