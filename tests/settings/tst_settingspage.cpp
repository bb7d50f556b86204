// Fill and apply of the settings page over plain values, with the side effects recorded in order:
// the exact step order, the password and language rules, the single-account box, the interval
// versus the watchdog limit, and a failed save that stops the apply with the timer off.
#include "DataFile.h"
#include "Fakes.h"
#include "SettingsPage.h"
#include "UnsavedChanges.h"

#include <QTest>

namespace {

// Stands in for the real side effects of the settings page. The overrides append to one shared
// log, so comparing the list checks the order across different kinds of step as well as that each
// one ran. A call that was not expected shows up as an extra entry and fails the comparison.
class RecordingEffects : public SettingsEffects {
public:
    QStringList log;
    // The fields most recently given to showFields. Tests read them as what the controls display,
    // or edit them and hand them to the apply as a user's input.
    SettingsFields shown;
    QString failSave; // non-empty: ZapisDannyh throws with this text

    void showLists() override { log << QStringLiteral("lists"); }
    void ZagruzkaImap() override { log << QStringLiteral("ZagruzkaImap"); }
    // Joining an empty list gives an empty string, so a call without domains still logs "domains "
    // with its trailing blank, and the expected lists must contain that blank.
    void addDomains(const QStringList& urls) override { log << QStringLiteral("domains ") + urls.join(u','); }
    void PereschetOstal() override { log << QStringLiteral("PereschetOstal"); }
    void showFields(const SettingsFields& f) override {
        shown = f;
        log << QStringLiteral("show");
    }
    void setAlertTime(int ms) override { log << QStringLiteral("alert %1").arg(ms); }
    // A bool given to arg() is written as a number, hence "tray 0" and "tray 1" in the expected
    // lists; YarlykAvto logs the same way.
    void setStartInTray(bool on) override { log << QStringLiteral("tray %1").arg(on); }
    void startCheckTimer(int ms) override { log << QStringLiteral("timer on %1").arg(ms); }
    void stopCheckTimer() override { log << QStringLiteral("timer off"); }
    // The result is derived from the text, so a test can tell which text was hashed: "neu" gives
    // "pbkdf2$hash-of-neu". Empty text gives a null string but is logged as well, which lets
    // startupPassword count the call that removes a password.
    QString NovyiPass(const QString& text) override {
        log << QStringLiteral("NovyiPass ") + text;
        return text.isEmpty() ? QString() : QStringLiteral("pbkdf2$hash-of-") + text;
    }
    void PrimYazik() override { log << QStringLiteral("PrimYazik"); }
    void repaintMailPage() override { log << QStringLiteral("repaint"); }
    void StilOkna(quint8 i) override { log << QStringLiteral("StilOkna %1").arg(i); }
    void YarlykAvto(bool on) override { log << QStringLiteral("YarlykAvto %1").arg(on); }
    void ZapisDannyh() override {
        // Logged before the throw, so a failed save still leaves its entry and the error follows
        // it in the log.
        log << QStringLiteral("ZapisDannyh");
        if (!failSave.isEmpty())
            throw DataFileError(failSave);
    }
    void showError(const QString& text) override { log << QStringLiteral("error ") + text; }
};

// Appends to the accounts already present. Numbering starts again at user0 on each call, so two
// calls with n = 1 give two accounts with the same login; the tests here depend on how many there
// are.
void addAccounts(AppState& st, int n) {
    for (int i = 0; i < n; ++i) {
        auto em = st.newAccount();
        em->Login = QStringLiteral("user%1").arg(i);
        st.ListEm.push_back(std::move(em));
    }
}

void addImap(AppState& st, const QString& url) {
    auto im = std::make_unique<AListImap>();
    im->Url = url;
    st.ListImap.push_back(std::move(im));
}

} // namespace

// QtTest runs each private slot as a test and feeds a slot named X with the rows from X_data. The
// tests build their own AppState and recorder, so nothing carries over from one test or row to the
// next.
class TestSettingsPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fillRunsItsStepsInOrder() {
        AppState st;
        addAccounts(st, 2);
        st.ListSob.push_back(std::make_unique<AListSob>());
        RecordingEffects fx;
        // The state has no ListImap entries, so ZagruzkaImap has to come before the domains are
        // handed over. With default settings the fill expects a 60000 ms alert time and a first
        // timer run of 1000 ms, not the regular check interval.
        ZapolnNastr(st, fx);
        // Empty directory: fetched first; the fake fetch adds nothing, so no domains.
        QCOMPARE(fx.log, QStringList({"lists", "ZagruzkaImap", "domains ", "PereschetOstal", "show", "alert 60000",
                                      "tray 0", "timer on 1000"}));

        // With ListImap already filled, ZagruzkaImap must not appear and the two urls arrive in
        // list order. PereschetOstal is expected although ListSob is empty here. The 45 in
        // VremPokVspOkn is passed on in milliseconds as 45000, and this state starts the timer
        // with 30000 instead of 1000.
        AppState st2;
        addImap(st2, QStringLiteral("mail.ru"));
        addImap(st2, QStringLiteral("gmail.com"));
        st2.Nastr.AutoZagr = true;
        st2.Nastr.VTray = true;
        st2.Nastr.VremPokVspOkn = 45;
        RecordingEffects fx2;
        ZapolnNastr(st2, fx2);
        QCOMPARE(fx2.log, QStringList({"lists", "domains mail.ru,gmail.com", "PereschetOstal", "show", "alert 45000",
                                       "tray 1", "timer on 30000"}));
    }

    // The expected limits fit whole division of the interval by 20 with a lower bound of 2. So 59
    // / 20 gives 2, 60 / 20 gives 3 and 86400 / 20 gives 4320, while 30 / 20 would give 1 and is
    // raised to 2. The 59 and 60 rows pin the rounding down.
    void watchdogLimit_data() {
        QTest::addColumn<int>("ProvEmSek");
        QTest::addColumn<int>("expected");
        QTest::addRow("30 s") << 30 << 2;
        QTest::addRow("59 s") << 59 << 2;
        QTest::addRow("60 s") << 60 << 3;
        QTest::addRow("100 s") << 100 << 5;
        QTest::addRow("86400 s") << 86400 << 4320;
    }
    void watchdogLimit() {
        QFETCH(int, ProvEmSek);
        QFETCH(int, expected);
        AppState st;
        st.Nastr.ProvEmSek = ProvEmSek;
        RecordingEffects fx;
        ZapolnNastr(st, fx);
        QCOMPARE(st.MaxSchetPotok, expected);
    }

    void fillPutsTheSettingsIntoTheControls() {
        AppState st;
        addAccounts(st, 1);
        TNastr& n = st.Nastr;
        n.ProvVseSrazu = true;
        // The fill limits what it shows: 0 becomes 1 here, and the 600 on the next line becomes
        // 60.
        n.PovtorZvukI = 0;      // below the spin box's limit
        n.ZaSkolkPredupr = 600; // above it
        n.Lang = 2;
        n.FileLang = QStringLiteral("de.lng");
        // The stored form goes into the field as it is. The apply relies on this, since it
        // recognises an untouched password by comparing the field with the stored text.
        n.PassZapusk = QStringLiteral("stored-form");
        n.FZvuk = QStringLiteral("/home/u/ding.wav");
        RecordingEffects fx;
        ZapolnNastr(st, fx);
        const SettingsFields& f = fx.shown;
        QVERIFY(f.nastr.ProvVseSrazu);
        // With a single account the box is disabled but keeps its tick, so value and enabled state
        // are checked separately.
        QVERIFY(!f.ProvVseSrazuEnabled);
        QCOMPARE(f.nastr.PovtorZvukI, 1);
        QCOMPARE(f.nastr.ZaSkolkPredupr, 60);
        QCOMPARE(f.LangIndex, 2);
        QCOMPARE(f.nastr.FileLang, QStringLiteral("de.lng"));
        QCOMPARE(f.nastr.PassZapusk, QStringLiteral("stored-form"));
        QCOMPARE(f.nastr.FZvuk, QStringLiteral("/home/u/ding.wav"));
        // FZvukN and VklSystBezop were not set above, so these two checks pin their defaults.
        QCOMPARE(f.nastr.FZvukN, QStringLiteral("budilnik.wav"));
        QVERIFY(f.nastr.VklSystBezop);

        // A second account is enough to enable the box. fieldsFromSettings is called directly
        // because no side effects matter here.
        addAccounts(st, 1);
        QVERIFY(fieldsFromSettings(st).ProvVseSrazuEnabled);
        st.Nastr.Lang = 7; // no such item: the selection stays
        QCOMPARE(fieldsFromSettings(st).LangIndex, -1);
    }

    // Feeds the filled fields straight back. The full log comparison also proves what must be
    // absent: no NovyiPass, because the password is untouched, and no PrimYazik or repaint,
    // because the language is the same. The window style, autostart and save steps run regardless.
    void applyUnchangedSavesAgainAndBeeps() {
        AppState st;
        st.Nastr.PassZapusk = QStringLiteral("pbkdf2$stored");
        st.Nastr.AutoZagr = true;
        const TNastr before = st.Nastr;
        RecordingEffects fx;
        FakeDialogs dialogs;
        QVERIFY(Button_PrimClick(st, fieldsFromSettings(st), fx, dialogs));
        // The timer goes off first and comes back on last, so it is stopped while settings change
        // and are saved. It restarts with the full interval, 60 s as 60000 ms, unlike the short
        // first run after a fill.
        QCOMPARE(fx.log, QStringList({"timer off", "StilOkna 81", "YarlykAvto 1", "ZapisDannyh", "alert 60000",
                                      "tray 0", "timer on 60000"}));
        QCOMPARE(dialogs.beeps, 1);
        QVERIFY(dialogs.boxes.isEmpty());
        QCOMPARE(st.Nastr.PassZapusk, before.PassZapusk);
        QCOMPARE(st.Nastr.FZvuk, before.FZvuk);
        QCOMPARE(st.Nastr.Lang, before.Lang);
    }

    void applyCopiesEveryControl() {
        AppState st;
        SettingsFields f = fieldsFromSettings(st);
        f.nastr.OtklSystBezop = true;
        f.nastr.VklSystBezop = false;
        f.nastr.ZapuskPass = true;
        f.nastr.ProvEmSek = 120;
        f.nastr.ProvVseSrazu = true;
        f.nastr.AutoZagr = true;
        f.nastr.VTray = true;
        f.nastr.OtobrTextEm = true;
        f.nastr.VremPokVspOkn = 31;
        f.nastr.IspZvuk = true;
        // Blanks and tabs at the ends are trimmed before storing, while the blank inside the name
        // stays: "  a b.wav \t" becomes "a b.wav".
        f.nastr.FZvuk = QStringLiteral("  a b.wav \t");
        f.nastr.PovtorZvuk = false;
        f.nastr.PovtorZvukI = 999;
        f.nastr.ZaSkolkPredupr = 0;
        f.nastr.PokSegodSob = true;
        f.nastr.UdalProshSob = false;
        f.nastr.IspZvukN = true;
        f.nastr.FZvukN = QStringLiteral(" /x/y.wav ");
        f.nastr.PovtorZvukN = false;
        f.nastr.PovtorZvukIN = 1;
        RecordingEffects fx;
        FakeDialogs dialogs;
        QVERIFY(Button_PrimClick(st, f, fx, dialogs));
        const TNastr& n = st.Nastr;
        QVERIFY(n.OtklSystBezop && !n.VklSystBezop && n.ZapuskPass);
        QCOMPARE(n.ProvEmSek, 120);
        QVERIFY(n.ProvVseSrazu && n.AutoZagr && n.VTray && n.OtobrTextEm && n.IspZvuk && !n.PovtorZvuk);
        QCOMPARE(n.VremPokVspOkn, 31);
        QCOMPARE(n.FZvuk, QStringLiteral("a b.wav"));
        QCOMPARE(n.PovtorZvukI, 999);
        QCOMPARE(n.ZaSkolkPredupr, 0);
        QVERIFY(n.PokSegodSob && !n.UdalProshSob && n.IspZvukN && !n.PovtorZvukN);
        QCOMPARE(n.FZvukN, QStringLiteral("/x/y.wav"));
        QCOMPARE(n.PovtorZvukIN, 1);
        // The alert time and tray steps must use the values just applied, not the earlier ones: 31
        // s gives 31000 ms.
        QVERIFY(fx.log.contains(QStringLiteral("alert 31000")));
        QVERIFY(fx.log.contains(QStringLiteral("tray 1")));
        QCOMPARE(fx.log.last(), QStringLiteral("timer on 120000"));
    }

    // The newHash column tells whether NovyiPass is called, not whether a hash comes out. Clearing
    // a password calls it with empty text, so those rows expect an empty result together with
    // true.
    void startupPassword_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("newHash");
        QTest::addRow("left as filled keeps it") << "pbkdf2$abc"
                                                 << "pbkdf2$abc"
                                                 << "pbkdf2$abc" << false;
        // The field is trimmed before it is compared with the stored form. Without that, stray
        // blanks would cause the stored hash to be hashed again as a new password.
        QTest::addRow("blanks around the filled form") << "pbkdf2$abc"
                                                       << "  pbkdf2$abc "
                                                       << "pbkdf2$abc" << false;
        // The comparison works on the text alone, so a stored password without the pbkdf2 prefix
        // also stays as it is when the field is untouched.
        QTest::addRow("older plain password kept") << "secret"
                                                   << "secret"
                                                   << "secret" << false;
        QTest::addRow("cleared removes it") << "pbkdf2$abc"
                                            << ""
                                            << "" << true;
        QTest::addRow("blanks only remove it") << "pbkdf2$abc"
                                               << "   "
                                               << "" << true;
        // Trimming also comes before hashing: " neu " differs from the stored form, NovyiPass
        // receives "neu", and the fake returns "pbkdf2$hash-of-neu".
        QTest::addRow("new text sets a new one") << "pbkdf2$abc"
                                                 << " neu "
                                                 << "pbkdf2$hash-of-neu" << true;
        QTest::addRow("first password") << ""
                                        << "neu"
                                        << "pbkdf2$hash-of-neu" << true;
        QTest::addRow("none and none") << ""
                                       << ""
                                       << "" << false;
    }
    void startupPassword() {
        QFETCH(QString, stored);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QFETCH(bool, newHash);
        AppState st;
        st.Nastr.PassZapusk = stored;
        // Starting from the filled fields leaves the password as the one possible difference.
        SettingsFields f = fieldsFromSettings(st);
        f.nastr.PassZapusk = field;
        RecordingEffects fx;
        FakeDialogs dialogs;
        QVERIFY(Button_PrimClick(st, f, fx, dialogs));
        // The fake returns a null string for empty text; QString treats null and empty as equal,
        // so the rows expecting "" match.
        QCOMPARE(st.Nastr.PassZapusk, expected);
        QCOMPARE(fx.log.filter(QStringLiteral("NovyiPass")).size(), newHash ? 1 : 0);
    }

    void language_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("applies");
        // Index 0 without a file equals the defaults of a fresh AppState, so this row is no
        // change.
        QTest::addRow("same choice") << 0 << "" << false;
        QTest::addRow("another built-in language") << 1 << "" << true;
        QTest::addRow("a language file") << 0 << "de.lng" << true;
        // Unlike the sound paths, the language file name is stored untrimmed, so the blanks are
        // part of the choice.
        QTest::addRow("file with blanks kept as typed") << 0 << " de.lng " << true;
    }
    void language() {
        QFETCH(int, index);
        QFETCH(QString, file);
        QFETCH(bool, applies);
        AppState st;
        SettingsFields f = fieldsFromSettings(st);
        f.LangIndex = index;
        f.nastr.FileLang = file;
        RecordingEffects fx;
        FakeDialogs dialogs;
        QVERIFY(Button_PrimClick(st, f, fx, dialogs));
        QCOMPARE(fx.log.contains(QStringLiteral("PrimYazik")), applies);
        QCOMPARE(fx.log.contains(QStringLiteral("repaint")), applies);
        QCOMPARE(int(st.Nastr.Lang), index);
        QCOMPARE(st.Nastr.FileLang, file);
        // The language comes before the copy of the rest, the page repaint right after it.
        if (applies)
            QCOMPARE(fx.log.indexOf(QStringLiteral("repaint")), fx.log.indexOf(QStringLiteral("PrimYazik")) + 1);

        // The same choice again does not apply the language a second time.
        RecordingEffects again;
        // The choice is compared with what the first apply stored in the state. This holds for "
        // de.lng " too, because its blanks were kept.
        QVERIFY(Button_PrimClick(st, f, again, dialogs));
        QVERIFY(!again.log.contains(QStringLiteral("PrimYazik")));
    }

    void singleAccountStillAppliesTheBox() {
        AppState st;
        addAccounts(st, 1);
        st.Nastr.ProvVseSrazu = true;
        RecordingEffects fx;
        ZapolnNastr(st, fx);
        QVERIFY(!fx.shown.ProvVseSrazuEnabled);
        st.Nastr.ProvVseSrazu = false; // shows the value comes from the (disabled) box
        FakeDialogs dialogs;
        // The fields captured by the fill still hold true, while the state was set to false.
        // Ending with true proves that the apply copies the box without regard to its being
        // disabled.
        QVERIFY(Button_PrimClick(st, fx.shown, fx, dialogs));
        QVERIFY(st.Nastr.ProvVseSrazu);
    }

    // The fill works out the limit from the default 60 s as 3. An interval of 300 s would give 15
    // by the same rule, but the apply changes just the timer and leaves the limit at 3.
    void newIntervalAtOnceWatchdogLimitKept() {
        AppState st;
        RecordingEffects fx;
        ZapolnNastr(st, fx);
        QCOMPARE(st.MaxSchetPotok, 3);
        SettingsFields f = fx.shown;
        f.nastr.ProvEmSek = 300;
        fx.log.clear();
        FakeDialogs dialogs;
        QVERIFY(Button_PrimClick(st, f, fx, dialogs));
        QCOMPARE(st.Nastr.ProvEmSek, 300);
        QCOMPARE(fx.log.last(), QStringLiteral("timer on 300000"));
        QCOMPARE(st.MaxSchetPotok, 3);
    }

    void failedSaveStopsWithTimerOff() {
        AppState st;
        SettingsFields f = fieldsFromSettings(st);
        f.nastr.AutoZagr = true;
        f.nastr.ProvEmSek = 90;
        RecordingEffects fx;
        fx.failSave = QStringLiteral("Не могу записать \"/opt/lorvu/Posl.kvd\". Permission denied");
        FakeDialogs dialogs;
        QVERIFY(!Button_PrimClick(st, f, fx, dialogs));
        // Nothing may follow the error entry: no alert time, no tray step and no timer start. The
        // window style and autostart steps stand before the save, so they have already run when it
        // fails. The exception's text reaches showError unchanged.
        QCOMPARE(fx.log, QStringList({"timer off", "StilOkna 81", "YarlykAvto 1", "ZapisDannyh",
                                      "error Не могу записать \"/opt/lorvu/Posl.kvd\". Permission denied"}));
        // The beep marks a successful apply, so a failed one must stay silent.
        QCOMPARE(dialogs.beeps, 0);
        // The settings took effect in memory; the next apply that saves restarts the timer.
        QCOMPARE(st.Nastr.ProvEmSek, 90);
        fx.failSave.clear();
        fx.log.clear();
        QVERIFY(Button_PrimClick(st, f, fx, dialogs));
        QCOMPARE(fx.log.last(), QStringLiteral("timer on 90000"));
    }

    // Two readings of the controls are the same change exactly when the apply would store the
    // same settings from them.
    void sameWhenApplied_data() {
        // The edit column is a key that the test body below turns into one change to the second
        // reading. The empty key matches no branch and leaves both readings identical.
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("same");
        QTest::addRow("nothing") << "" << true;
        QTest::addRow("blanks around the sound file") << "sound blanks" << true;
        QTest::addRow("both spins past the limit") << "spin past limit" << true;
        QTest::addRow("another sound file") << "sound" << false;
        // Counts as a change because language file names are not trimmed, in contrast to the sound
        // file row with blanks.
        QTest::addRow("a blank after the language file") << "lang file blank" << false;
        QTest::addRow("a password typed") << "password" << false;
        QTest::addRow("another language") << "language" << false;
        QTest::addRow("a box ticked") << "box" << false;
    }
    void sameWhenApplied() {
        QFETCH(QString, edit);
        QFETCH(bool, same);
        AppState st;
        const SettingsFields a = fieldsFromSettings(st);
        SettingsFields b = a;
        if (edit == QLatin1String("sound blanks"))
            b.nastr.FZvuk = QLatin1Char(' ') + a.nastr.FZvuk + QLatin1Char(' ');
        else if (edit == QLatin1String("spin past limit"))
            b.nastr.ProvEmSek = 100000; // the spin box holds 86400 at most, as the apply takes it
        else if (edit == QLatin1String("sound"))
            b.nastr.FZvuk = QStringLiteral("other.wav");
        else if (edit == QLatin1String("lang file blank"))
            b.nastr.FileLang = a.nastr.FileLang + QLatin1Char(' ');
        else if (edit == QLatin1String("password"))
            b.nastr.PassZapusk = QStringLiteral("secret");
        else if (edit == QLatin1String("language"))
            b.LangIndex = 2;
        else if (edit == QLatin1String("box"))
            b.nastr.VTray = !a.nastr.VTray;
        // Used by the spin row alone, which compares 86400 with 100000. Both are stored as 86400,
        // so they count as the same; against the default interval the row would show a real
        // change.
        SettingsFields limit = a;
        limit.nastr.ProvEmSek = 86400;
        // The leading :: is needed because this slot has the same name as the function under test
        // and would hide it.
        QCOMPARE(::sameWhenApplied(edit == QLatin1String("spin past limit") ? limit : a, b), same);
    }
};

// No GUI application is created, which is enough because the fields are plain values and the
// effects and dialogs are fakes.
QTEST_GUILESS_MAIN(TestSettingsPage)
#include "tst_settingspage.moc"
