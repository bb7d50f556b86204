// The new-mail alert, the tray icon's picture and hint, and the notification sounds with their
// repetition. After each pass of checking PokazNovPism totals the unread letters, puts one message
// per new letter (and per account whose check newly failed) into the alert window, plays the mail
// sound when the total rose and sets the tray, whose hint also names the accounts whose check
// failed; the blink timer alternates the tray picture and repeats the sounds until the user answers.
//
// The reminder side shares this object with the mail side: DobavSoob (kind 2, no letter) for its
// messages, IgratZvuk with the reminder sound, setTrayPicture/setTrayHint for the tray and switchBlinking
// for the blinking; it resets the counters in AppState (SchetMorg, SchetZvukN, IdetSob) itself,
// and the blink step here repeats its sound. Everything runs on the main thread.
#pragma once

#include "AlertView.h"
#include "MailWindowView.h"
#include "State.h"
#include "TrayView.h"

#include <QString>

class ErrorSink;
class QTimer;
class Shell;
class SoundPlayer;
class UserDialogs;

// The kind of an alert message that tells of a failed check (1 is a letter, 2 a reminder).
inline constexpr quint8 kVidCheckFailure = 3;

// Switches a timer on (leaving a running one alone, as the countdown must not restart) or off.
void switchTimer(QTimer& timer, bool on);

class AlertCenter {
public:
    AlertCenter(AppState& state, AlertView& alert, TrayView& tray, MailWindowView& view, Shell& shell,
                UserDialogs& dialogs, SoundPlayer& player, QTimer& timerMorgIcon, ErrorSink& errors);

    // Composition after a pass of checking (and after the watchdog stopped a check).
    void PokazNovPism();
    // The alert message of one letter. Sender and subject are escaped: they come from strangers.
    QString letterMessage(const AListPism& pism) const;
    // Adds a message: kind 1 with its letter for mail, kind 2 without one for a reminder, kind 3
    // (kVidCheckFailure) without one for a check that failed. The text goes in as it is.
    void DobavSoob(const QString& text, quint8 vid, AListPism* pism);

    // Plays a notification sound: the information sound when standard is set, else the file (a
    // bare name is looked for in the program's folder).
    void IgratZvuk(bool standard, const QString& file);

    // The tray picture (see TrayView) and hint.
    void setTrayPicture(int picture) { m_tray.setPicture(picture); }
    void setTrayHint(const QString& hint) { m_tray.setHint(hint); }

    // The blink timer, switched by a pass of checking too.
    void switchBlinking(bool on);
    // Every tick of the blink timer: the picture step, then the sound repetition step.
    void Timer_MorgIconTimer();
    void soundRepeatStep();

    // What the user does with the alert, the tray icon and the Letters list.
    void AlertClick();
    void AlertClose();
    void AlertDeleteMessage(int index);
    void TrayIconClick();
    void ListView_PismDblClick(int row);

    // The date in the system's short format, three blanks, the time as hh:mm:ss.
    static QString DataVremya(double dt);
    // Where a letter is read: its account's web mail page, else the account's domain.
    static QString AdresPism(const AListPism& pism);
    // A stranger's text made safe for the alert's markup.
    static QString escapeHtml(const QString& text);
    // The file a sound setting names: a bare name lives in the program's folder; empty stays empty.
    static QString soundPath(const QString& papkaProg, const QString& file);

    UserDialogs& dialogs() { return m_dialogs; }

private:
    void openLetter(const AListPism& pism);
    void composeTrayHint(const QStringList& failures);
    QString languageLine(int n, const char* russian) const;

    AppState& m_s;
    AlertView& m_alert;
    TrayView& m_tray;
    MailWindowView& m_view;
    Shell& m_shell;
    UserDialogs& m_dialogs;
    SoundPlayer& m_player;
    QTimer& m_blinkTimer;
    ErrorSink& m_errors;
};
