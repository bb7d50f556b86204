// The date field with its drop-down calendar; see the header.
#include "DateEdit.h"

#include "ReminderTimes.h"

#include <QAction>
#include <QCalendarWidget>
#include <QStyle>
#include <QTextCharFormat>
#include <QVBoxLayout>

// Keeps a date as text in a masked line edit, with a popup calendar as a second way to fill it.
// The mask, setDate() and date() all take their pattern from format(), so text written by one is
// read by the other. showCalendar() starts from the typed date, and a click in the calendar goes
// back through setDate() and hides the popup.
DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent) {
    QString mask = format();
    for (QChar& c : mask)
        if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y'))
            c = QLatin1Char('9');
    // In a Qt mask 9 lets a digit stay untyped, and the space after ';' is the blank character:
    // dd.MM.yyyy becomes "99.99.9999; ".
    setInputMask(mask + QStringLiteral("; "));
    setAlignment(Qt::AlignCenter);
    setMaxLength(10);
    m_popup = new QWidget(this, Qt::Popup);
    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(false);
    auto* l = new QVBoxLayout(m_popup);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_calendar);
    QAction* drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("DateEdit_Calendar"));
    connect(drop, &QAction::triggered, this, &DateEdit::showCalendar);
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate d) {
        setDate(d);
        m_popup->hide();
    });
}

QString DateEdit::format() {
    return ShortDateFormat(QLocale());
}

void DateEdit::setDate(const QDate& d) {
    setText(d.isValid() ? d.toString(format()) : QString());
}

QDate DateEdit::date() const {
    return QDate::fromString(text(), format());
}

void DateEdit::showCalendar() {
    const QDate d = date();
    // An empty or half-typed field opens the calendar on today.
    m_calendar->setSelectedDate(d.isValid() ? d : QDate::currentDate());
    // No special mark for today: the calendar's own bold today is switched back to plain.
    QTextCharFormat plain;
    plain.setFontWeight(QFont::Normal);
    m_calendar->setDateTextFormat(QDate::currentDate(), plain);
    m_popup->adjustSize();
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
}
