// Fill and apply of the settings page. The order of the steps matters: the check timer is off
// while Nastr is half-copied and while the file is written, and a failed save must leave it off,
// so that nothing runs on settings the user was told could not be stored.
#include "SettingsPage.h"

#include "DataFile.h"
#include "UserDialogs.h"

#include <algorithm>
#include <exception>

SettingsFields fieldsFromSettings(const AppState& st) {
    const TNastr& n = st.Nastr;
    SettingsFields f;
    copyTableSettings(n, f.nastr, false);
    f.LangIndex = n.Lang <= 2 ? n.Lang : -1;
    f.ProvVseSrazuEnabled = st.ListEm.size() > 1;
    return f;
}

void ZapolnNastr(AppState& st, SettingsEffects& fx) {
    fx.showLists();

    if (st.ListImap.empty())
        fx.ZagruzkaImap();
    QStringList urls;
    for (const auto& im : st.ListImap)
        urls.append(im->Url);
    fx.addDomains(urls);

    fx.PereschetOstal();
    fx.showFields(fieldsFromSettings(st));

    fx.setAlertTime(st.Nastr.VremPokVspOkn * 1000);
    fx.setStartInTray(st.Nastr.VTray);

    // A program started with the session waits half a minute for the network to come up.
    const int first = st.Nastr.AutoZagr ? 30000 : 1000;
    // The watchdog limit is fixed for the run; a later apply changes only the interval.
    st.MaxSchetPotok = std::max(2, st.Nastr.ProvEmSek / 20);
    fx.startCheckTimer(first);
}

namespace {

// The field was filled with the stored form; unchanged means "keep the password".
void applyStartPassword(TNastr& n, const SettingsFields& f, SettingsEffects& fx) {
    const QString pass = f.nastr.PassZapusk.trimmed();
    if (pass != n.PassZapusk)
        n.PassZapusk = fx.NovyiPass(pass);
}

// With no language item selected there is no index to take; the built-in language stays.
void applyLanguage(TNastr& n, const SettingsFields& f, SettingsEffects& fx) {
    const int langIndex = f.LangIndex >= 0 ? f.LangIndex : n.Lang;
    if (f.nastr.FileLang != n.FileLang || langIndex != n.Lang) {
        n.Lang = quint8(langIndex);
        n.FileLang = f.nastr.FileLang;
        fx.PrimYazik();
        fx.repaintMailPage();
    }
}

// The save is the one step that can fail; its error must not leave the handler.
bool saveShowingError(SettingsEffects& fx) {
    try {
        fx.ZapisDannyh();
        return true;
    } catch (const DataFileError& e) {
        fx.showError(e.text());
    } catch (const std::exception& e) {
        fx.showError(QString::fromUtf8(e.what()));
    } catch (...) {
        // Not absorbed: the user is told the save failed, though not why.
        fx.showError(QStringLiteral("Не удалось сохранить данные."));
    }
    return false;
}

} // namespace

bool Button_PrimClick(AppState& st, const SettingsFields& f, SettingsEffects& fx, UserDialogs& dialogs) {
    TNastr& n = st.Nastr;
    fx.stopCheckTimer();

    copyTableSettings(f.nastr, n, true);
    applyStartPassword(n, f, fx);
    applyLanguage(n, f, fx);

    fx.StilOkna(n.SkinIndex);
    fx.YarlykAvto(n.AutoZagr);
    if (!saveShowingError(fx))
        return false;

    fx.setAlertTime(n.VremPokVspOkn * 1000);
    fx.setStartInTray(n.VTray);
    fx.startCheckTimer(n.ProvEmSek * 1000);
    dialogs.StandZvuk();
    return true;
}
