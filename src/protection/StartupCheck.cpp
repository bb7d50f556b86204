// The start-up check; the rules are in the header.
#include "StartupCheck.h"

#include "DataFile.h"
#include "StartPassword.h"

#include <cmath>
#include <exception>

namespace {

// What the password dialog gave: no answer is the program being ended while it was open.
enum class Answer { Right, Wrong, None };

void emptyLists(AppState& st, StartupEffects& fx) {
    st.ListEm.clear();
    st.ListImap.clear();
    st.ListSob.clear();
    fx.listsEmptied();
}

// A save inside the check: its failure is shown, and the check goes on to its end, so a wrong
// password still ends the program and a right one still starts it. False when it failed.
bool save(StartupEffects& fx) {
    try {
        fx.ZapisDannyh();
        return true;
    } catch (const DataFileError& e) {
        fx.showError(e.text());
    } catch (const std::exception& e) {
        fx.showError(QString::fromUtf8(e.what()));
    }
    return false;
}

StartupOutcome end(StartupEffects& fx) {
    fx.disableApply();
    fx.terminate();
    return StartupOutcome::End;
}

// The wipe of the switched-off mode: what remains is a file with no accounts, reminders,
// directory or password, in normal mode, re-arming on, dated today, with the identifier it had.
void wipe(AppState& st, qint32 today, StartupEffects& fx) {
    const std::vector<std::unique_ptr<AListEm>> gone = std::move(st.ListEm);
    emptyLists(st, fx);
    TNastr& n = st.Nastr;
    st.TekKompId = n.KompId;
    n.PassZapusk.clear();
    n.DataPass = today;
    n.OtklSystBezop = false;
    n.VklSystBezop = true;
    // Only a file without the accounts lets their sign-ins go; after a failed save the old file
    // still names them.
    if (save(fx))
        fx.accountsWiped(gone);
}

} // namespace

StartupOutcome ProvZapusk(AppState& st, const Clock& clock, StartupEffects& fx) {
    if (!st.PervPaint)
        return StartupOutcome::NotFirst;
    st.PervPaint = false;
    TNastr& n = st.Nastr;
    const double now = NowDays(clock);
    const auto today = qint32(std::floor(now));
    const bool D = n.KompId != st.TekKompId;
    const bool P = !n.PassZapusk.isEmpty();
    auto ask = [&] {
        fx.StandZvuk();
        const std::optional<QString> typed = fx.askPassword();
        if (!typed)
            return Answer::None;
        st.VvedPass = typed->trimmed();
        return SverkaPass(st.VvedPass, n.PassZapusk) ? Answer::Right : Answer::Wrong;
    };

    if (!n.OtklSystBezop) {
        if (P && (D || n.ZapuskPass)) {
            const Answer a = ask();
            if (a == Answer::None)
                return end(fx);
            if (a == Answer::Wrong) {
                emptyLists(st, fx);
                return end(fx);
            }
            n.DataPass = today;
        }
        return StartupOutcome::Start;
    }

    if (!n.VklSystBezop || !P)
        return StartupOutcome::Start;
    const bool weekAway = D && double(n.DataPass) + 7 < now;
    if (!weekAway) {
        st.DataSeti = fx.networkDate();
        if (today == st.DataSeti)
            return StartupOutcome::Start;
    }
    const Answer a = ask();
    if (a == Answer::None)
        return end(fx);
    if (a == Answer::Wrong) {
        wipe(st, today, fx);
        return end(fx);
    }
    if (n.DataPass != today) {
        n.DataPass = today;
        save(fx);
    }
    return StartupOutcome::Start;
}

void KeepFileIdentifier(AppState& st) {
    if (!st.Nastr.KompId.isEmpty())
        st.TekKompId = st.Nastr.KompId;
}
