// A date field that may stay empty: a masked line edit ("  .  .    " when empty, blanks where
// nothing was typed) with a button that drops down a calendar. Weeks start on Monday, without
// week numbers and without a mark for today. The date reads and writes in the locale's short
// date order and separator, with two-digit day and month and a four-digit year.
#pragma once

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;

class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);
    static QString format();
    void setDate(const QDate& d); // an invalid date empties the field
    QDate date() const;           // invalid when the text is not a whole date
    QCalendarWidget* calendar() const { return m_calendar; }
    void showCalendar();

private:
    QWidget* m_popup;
    QCalendarWidget* m_calendar;
};
