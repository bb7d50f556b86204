// The ways out of the program and what happens to changes the data file does not hold yet.
//
//   the window closed by the user, the tray's "Выход": nothing unsaved, the program ends; else the
//     question "save, discard, cancel" in the program's language. Save is "Применить /
//     Сохранить" and ends the program only when the save succeeded (a failed save is shown and the
//     program stays, so nothing is lost); discard ends without saving; cancel stays.
//   a quit signal (SIGTERM, SIGINT, SIGHUP), the application told to quit (the session's end; Qt
//     then closes every window), the message loop ending: nobody can answer, so what is unsaved is
//     saved unasked (a failure goes to stderr), then the program ends.
//   the session manager's commitData: what is unsaved is saved unasked; the program runs on.
//   the program ended while a question is open: that is nobody's answer; the question is left and
//     the unattended rule above applies.
//
// Nothing counts as unsaved until the pages are filled after a successful start-up check: while
// the start-up password is asked, and after the check has ended the program, the data file is
// left exactly as it is.
#include "AlertWindow.h"
#include "ErrorReport.h"
#include "QuitWatch.h"
#include "SettingsController.h"
#include "SystemTray.h"
#include "TAAForm1.h"
#include "UnsavedChanges.h"
#include "UserDialogs.h"
#include "WindowParts.h"
#include "WindowServices.h"
#include "Yazik.h"

#include <QCloseEvent>
#include <QThread>

void TAAForm1::trackChanges() {
    m_unsaved->dataSaved(m_state);
    m_unsaved->fieldsApplied(m_settings->readFields());
}

bool TAAForm1::hasUnsavedChanges() {
    return m_unsaved->pending(m_state, m_settings->readFields());
}

void TAAForm1::closeEvent(QCloseEvent* e) {
    if (!m_finished) {
        // As the application quits, Qt closes every window: that close is not the user's.
        if (m_quitWatch->quitting()) {
            endUnattended();
        } else if (confirmEnd()) {
            Zavershenie();
        } else {
            e->ignore();
            return;
        }
    }
    e->accept();
}

void TAAForm1::VihodClick() {
    if (confirmEnd())
        Zavershenie();
}

bool TAAForm1::confirmEnd() {
    if (m_finished || !hasUnsavedChanges())
        return true;
    const SaveQuestion question{
        languageLine(m_state, LanguageLine::SaveChangesQuestion), languageLine(m_state, LanguageLine::SaveChanges),
        languageLine(m_state, LanguageLine::DiscardChanges), languageLine(m_state, LanguageLine::StayInProgram)};
    const SaveAnswer answer = m_services->dialogs.askSaveChanges(question);
    if (m_finished)
        return true; // a quit signal came while the question was open; it has saved and ended
    switch (answer) {
    case SaveAnswer::Save:
        return m_settings->applyAndSave();
    case SaveAnswer::Discard:
        return true;
    case SaveAnswer::Stay:
        return false;
    case SaveAnswer::NoAnswer:
        endUnattended();
        return true;
    }
    return false;
}

void TAAForm1::saveUnattended() {
    if (m_finished || !hasUnsavedChanges())
        return;
    m_settings->applyAndSave(SettingsController::Apply::Unattended);
}

void TAAForm1::endUnattended() {
    if (m_finished)
        return;
    saveUnattended();
    Zavershenie();
}

void TAAForm1::Zavershenie() {
    if (m_finished)
        return;
    m_finished = true;
    m_errors->logged("OstanovConect", [this] { OstanovConect(); });
    QThread::msleep(300);
    m_parts->TrayIcon->setTrayVisible(false);
    m_parts->AdvAlertWindow1->hide();
    m_services->quit();
    m_services->dialogs.StandZvuk();
}
