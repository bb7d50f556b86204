// The logic behind the reminder editor: checking what the user typed against the list, writing a
// record from the fields, adding, changing and deleting reminders, filling the fields from a
// chosen reminder and sorting the list by a column. The widgets only gather the fields into a
// ReminderFields and show the outcome; everything that decides lives here and is tested without them.
#pragma once

#include "ReminderTimes.h"
#include "State.h"

#include <QLocale>

#include <array>

class Clock;
class UserDialogs;

// The editor's fields as the user left them.
struct ReminderFields {
    QString Name;               // Edit_Sob
    QString Time;               // Time_Sob, "hh:nn" with blanks where nothing was typed
    QString Date;               // Date_Sob, the short date or blanks
    std::array<bool, 7> Days{}; // Check_Pn .. Check_Vs
};

class ReminderEditor {
public:
    ReminderEditor(AppState& state, const Clock& clock, UserDialogs& dialogs, QLocale locale = QLocale());

    // Whether the fields make an acceptable reminder in place of the one at editedIndex (-1 when
    // adding). Blank text, an unreadable time, or neither a weekday nor a date are refused
    // silently; a repeat of a reminder with the same text is refused with a warning box.
    // The time field's blanks become zeros in `f`, which the caller writes back.
    bool ProvVvodSob(ReminderFields& f, int editedIndex);
    // Fills the record from the fields (BilSoob untouched), recomputes the time left, beeps.
    void ZapisSob(AListSob& r, ReminderFields& f);

    // Button handlers. Each returns the row to select afterwards, or -1 when nothing changed.
    int add(ReminderFields& f);
    int edit(int row, ReminderFields& f);
    // Asks first, quoting the text field as it stands; removes the reminder that was selected
    // when the question was put, wherever it stands once the user has answered.
    int remove(int row, const QString& fieldText);

    // The fields showing the reminder of a row (a click on the list).
    ReminderFields fieldsOf(int row) const;
    // Double clicks on the time and date fields.
    QString currentTimeText() const;
    QString todayText() const;

    // A click on a column header: same column flips the direction, another sorts ascending.
    // Returns false when the list is empty (nothing happens then).
    bool sortBy(int column);
    int SortStolbSob() const { return m_sortColumn; }
    bool SortUbyvSob() const { return m_sortDescending; }

    const QLocale& locale() const { return m_locale; }
    const Clock& clock() const { return m_clock; }

private:
    AppState& m_state;
    const Clock& m_clock;
    UserDialogs& m_dialogs;
    QLocale m_locale;
    int m_sortColumn = 0;
    bool m_sortDescending = false;
};
