// The rows of the reminder list ListView_Sob and of the event log ListView_Sobty. Each model holds
// no copy of its list: it keeps only the row count the view was last given, as a virtual list
// view does, and formats a cell when the view asks for it, so only rows on screen are formatted.
// Setting a new count inserts or removes rows at the end, so a selection keeps its position.
#pragma once

#include "State.h"

#include <QAbstractTableModel>
#include <QLocale>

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

    // The list's length changed: the view takes the new row count.
    void ustanovitChislo(int n);
    // Every shown cell is read again (a sort, an edit, the clock).
    void obnovitTeksty();

protected:
    virtual Qt::Alignment alignment(int column) const;

private:
    QStringList m_headers;
    int m_rows = 0;
};

class SobListModel : public CountedListModel {
    Q_OBJECT
public:
    SobListModel(AppState& st, QLocale locale, QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role) const override;

protected:
    Qt::Alignment alignment(int column) const override;

private:
    AppState& m_st;
    QLocale m_locale;
};

class SobtyListModel : public CountedListModel {
    Q_OBJECT
public:
    SobtyListModel(AppState& st, QLocale locale, QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role) const override;

private:
    AppState& m_st;
    QLocale m_locale;
};

// The short date, three blanks and "hh:nn:ss": how the event log shows a moment.
QString DataVremyaSobty(double dt, const QLocale& locale);
