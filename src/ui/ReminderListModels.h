// The rows of the reminder list ListView_Sob and of the event log ListView_Sobty. Each model holds
// no copy of its list: it remembers only which record each row showed when the view last heard
// of the list, and formats a cell when the view asks for it, so only rows on screen are
// formatted. When records leave the list their own rows are removed, wherever they stand, so a
// selection stays with the record the user chose or goes away with it.
#pragma once

#include "State.h"

#include <QAbstractTableModel>
#include <QLocale>

#include <vector>

// Rows stay in step with a list of which only the length is known.
class CountedListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    CountedListModel(QStringList headers, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The list gained or lost records: the rows of records that left are removed where they
    // stand, records appended at the end become new rows, and every cell is read again.
    void syncRows();
    // The list was replaced as a whole (loading, a wipe): the view starts afresh, unselected.
    void resetRows();
    // Every shown cell is read again (a sort, an edit, the clock).
    void obnovitTeksty();

protected:
    virtual Qt::Alignment alignment(int column) const;
    // The records of the list, in list order; a record's address is its identity here.
    virtual std::vector<const void*> currentRecords() const = 0;

private:
    QStringList m_headers;
    std::vector<const void*> m_rows; // the record each row shows
};

class SobListModel : public CountedListModel {
    Q_OBJECT
public:
    SobListModel(AppState& st, QLocale locale, QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role) const override;

protected:
    Qt::Alignment alignment(int column) const override;
    std::vector<const void*> currentRecords() const override;

private:
    AppState& m_st;
    QLocale m_locale;
};

class SobtyListModel : public CountedListModel {
    Q_OBJECT
public:
    SobtyListModel(AppState& st, QLocale locale, QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role) const override;

protected:
    std::vector<const void*> currentRecords() const override;

private:
    AppState& m_st;
    QLocale m_locale;
};

// The short date, three blanks and "hh:nn:ss": how the event log shows a moment.
QString DataVremyaSobty(double dt, const QLocale& locale);
