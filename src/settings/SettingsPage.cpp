// Fill and apply of the settings page. The order of the steps matters: the check timer is off
// while Nastr is half-copied and while the file is written, and a failed save must leave it off,
// so that nothing runs on settings the user was told could not be stored.
#include "SettingsPage.h"

#include "DataFile.h"
#include "UserDialogs.h"

#include <algorithm>
#include <exception>

namespace {

int clampTo(int v, int lo, int hi) {
    return std::clamp(v, lo, hi);
}

} // namespace

SettingsFields fieldsFromSettings(const AppState& st) {
    const TNastr& n = st.Nastr;
    using L = SettingsLimits;
    SettingsFields f;
    f.Check_OtklSystBezop = n.OtklSystBezop;
    f.Check_VklSystBezop = n.VklSystBezop;
    f.Check_ZapuskPass = n.ZapuskPass;
    f.Edit_PassZapusk = n.PassZapusk;
    f.LangIndex = n.Lang <= 2 ? n.Lang : -1;
    f.Edit_lang = n.FileLang;
    f.Spin_ProvEmSek = clampTo(n.ProvEmSek, L::ProvEmSekMin, L::ProvEmSekMax);
    f.Check_ProvVseSrazu = n.ProvVseSrazu;
    f.ProvVseSrazuEnabled = st.ListEm.size() > 1;
    f.Check_AutoZagr = n.AutoZagr;
    f.Check_VTray = n.VTray;
    f.Check_OtobrTextEm = n.OtobrTextEm;
    f.Spin_VremPokVspOkn = clampTo(n.VremPokVspOkn, L::VremPokVspOknMin, L::VremPokVspOknMax);
    f.Check_IspZvuk = n.IspZvuk;
    f.Edit_FZvuk = n.FZvuk;
    f.Check_PovtorZvuk = n.PovtorZvuk;
    f.Spin_PovtorZvukI = clampTo(n.PovtorZvukI, L::PovtorZvukIMin, L::PovtorZvukIMax);
    f.Spin_ZaSkolkPredupr = clampTo(n.ZaSkolkPredupr, L::ZaSkolkPreduprMin, L::ZaSkolkPreduprMax);
    f.Check_PokSegodSob = n.PokSegodSob;
    f.Check_UdalProshSob = n.UdalProshSob;
    f.Check_IspZvukN = n.IspZvukN;
    f.Edit_FZvukN = n.FZvukN;
    f.Check_PovtorZvukN = n.PovtorZvukN;
    f.Spin_PovtorZvukIN = clampTo(n.PovtorZvukIN, L::PovtorZvukIMin, L::PovtorZvukIMax);
    return f;
}

void ZapolnNastr(AppState& st, SettingsEffects& fx) {
    fx.setRowCounts(int(st.ListEm.size()), int(st.ListSob.size()));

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

bool Button_PrimClick(AppState& st, const SettingsFields& f, SettingsEffects& fx, UserDialogs& dialogs) {
    TNastr& n = st.Nastr;
    using L = SettingsLimits;
    fx.stopCheckTimer();

    n.OtklSystBezop = f.Check_OtklSystBezop;
    n.VklSystBezop = f.Check_VklSystBezop;
    n.ZapuskPass = f.Check_ZapuskPass;
    // The field was filled with the stored form; unchanged means "keep the password".
    const QString pass = f.Edit_PassZapusk.trimmed();
    if (pass != n.PassZapusk)
        n.PassZapusk = fx.NovyiPass(pass);

    // With no language item selected there is no index to take; the built-in language stays.
    const int langIndex = f.LangIndex >= 0 ? f.LangIndex : n.Lang;
    if (f.Edit_lang != n.FileLang || langIndex != n.Lang) {
        n.Lang = quint8(langIndex);
        n.FileLang = f.Edit_lang;
        fx.PrimYazik();
        fx.repaintMailPage();
    }

    n.ProvEmSek = clampTo(f.Spin_ProvEmSek, L::ProvEmSekMin, L::ProvEmSekMax);
    n.ProvVseSrazu = f.Check_ProvVseSrazu;
    n.AutoZagr = f.Check_AutoZagr;
    n.VTray = f.Check_VTray;
    n.OtobrTextEm = f.Check_OtobrTextEm;
    n.VremPokVspOkn = clampTo(f.Spin_VremPokVspOkn, L::VremPokVspOknMin, L::VremPokVspOknMax);
    n.IspZvuk = f.Check_IspZvuk;
    n.FZvuk = f.Edit_FZvuk.trimmed();
    n.PovtorZvuk = f.Check_PovtorZvuk;
    n.PovtorZvukI = clampTo(f.Spin_PovtorZvukI, L::PovtorZvukIMin, L::PovtorZvukIMax);
    n.ZaSkolkPredupr = clampTo(f.Spin_ZaSkolkPredupr, L::ZaSkolkPreduprMin, L::ZaSkolkPreduprMax);
    n.PokSegodSob = f.Check_PokSegodSob;
    n.UdalProshSob = f.Check_UdalProshSob;
    n.IspZvukN = f.Check_IspZvukN;
    n.FZvukN = f.Edit_FZvukN.trimmed();
    n.PovtorZvukN = f.Check_PovtorZvukN;
    n.PovtorZvukIN = clampTo(f.Spin_PovtorZvukIN, L::PovtorZvukIMin, L::PovtorZvukIMax);

    fx.StilOkna(n.SkinIndex);
    fx.YarlykAvto(n.AutoZagr);

    // The save is the one step that can fail; its error must not leave the handler.
    try {
        fx.ZapisDannyh();
    } catch (const DataFileError& e) {
        fx.showError(e.text());
        return false;
    } catch (const std::exception& e) {
        fx.showError(QString::fromUtf8(e.what()));
        return false;
    } catch (...) {
        fx.showError(QStringLiteral("Не удалось сохранить данные."));
        return false;
    }

    fx.setAlertTime(n.VremPokVspOkn * 1000);
    fx.setStartInTray(n.VTray);
    fx.startCheckTimer(n.ProvEmSek * 1000);
    dialogs.StandZvuk();
    return true;
}
