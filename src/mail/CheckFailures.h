// What a failed mail check tells the user. The check sorts its failure into a few kinds
// (CheckFailureKind, set where the failure happens: the connection, the certificate, the login);
// this file keeps the account's failure state from check to check and turns it into the plain words
// of the language table: lines for the tray hint (the window title where there is no tray), the
// tooltip of the account's row, and the pop-up that tells of a new failure. A failure that repeats
// stays in the hint and on the row but does not pop up again; a check that succeeds clears it all.
#pragma once

#include "CheckRunner.h"
#include "State.h"

#include <QString>
#include <QStringList>

#include <vector>

// Writes a finished check's outcome into its account: a completed check clears the failure, a
// failure of another kind than the one before is to be announced, and a stopped check says
// nothing about the account (whoever stopped it decides what it means first).
void noteCheckOutcome(AListEm& em, const CheckResult& result);

// A check that had to be stopped after it had run `elapsedMs`: when that is at least `patienceMs`
// the server did not answer in the time allowed, and the result says so; otherwise (the user's
// own stop, the end of the program) it stays a stop.
CheckResult judgeStoppedCheck(const CheckResult& result, qint64 elapsedMs, qint64 patienceMs);

// The failure in the program's language ("неверный пароль", ...); empty for None and Stopped.
QString failureText(const AppState& s, CheckFailureKind kind);
// "login@domain: <failure>" for an account whose latest check failed; empty otherwise.
QString failureLine(const AppState& s, const AListEm& em);
// The failure lines of every failing account, in list order.
QStringList failureLines(const AppState& s);
// The row's tooltip: the failure in words, then the check's own error text. Plain text (the error
// may quote the server); empty when the account has no failure.
QString failureTip(const AppState& s, const AListEm& em);
// The accounts whose failure has not popped up yet, in list order.
std::vector<AListEm*> unannouncedFailures(const AppState& s);
// The alert message (the alert's markup) of a new failure: the address in bold, then the failure.
QString failureMessage(const AppState& s, const AListEm& em);
