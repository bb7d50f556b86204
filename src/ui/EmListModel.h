// The rows of ListView_Em: a table model over ListEm that holds no copy of the accounts and gives
// each cell's text when the view asks for it, so only the rows on screen are ever formatted.
// The editor tells it when ListEm changed; the column headers are set by the language tables.
#pragma once

#include "State.h"

#include <QAbstractTableModel>

class EmListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit EmListModel(AppState& st, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

    // ListEm gained or lost rows: the view re-reads its row count (its selection is cleared).
    void obnovitChislo();
    // The rows stayed but their contents moved (sort, drop, edit): every cell is re-read and the
    // selection keeps its row positions.
    void obnovitTeksty();

    static const QString kMimeType;

private:
    AppState& m_st;
    QStringList m_headers;
};
