// The start-up check row by row with a fake clock, fake identifiers and a fake network date; the
// files it leaves (the wipe, a wrong password, a right one on a new day) on real files; the
// mail-check gate; and the binding of a first start.
#include "AccessGate.h"
#include "DataFile.h"
#include "FakeClock.h"
#include "MachineKeyProtection.h"
#include "StartPassword.h"
#include "StartupCheck.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds a state for each test, runs it through ProvZapusk, the password gate or the save code,
// and compares what is left in memory and on disk. Recorder takes the place of the outside: it
// supplies the typed password and the network date, and counts the calls that come back. Where a
// test needs a real file, savedState writes it first, saveTo joins Recorder's save to the same
// file, and readBack loads the result into a fresh state. Dates are day numbers counted back from
// the day of kNow, so the results do not depend on the day of the run.
const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 30));

// A real hash text, with few iterations so that the table runs quickly.
QString hashOf(const QString& pass) {
    return PassHashText(pass, QByteArray(16, 's'), 1000);
}

// Ending the program and disabling the apply are only counted here, so the test process lives on
// after StartupOutcome::End and can look at the state left behind.
class Recorder : public StartupEffects {
public:
    std::optional<QString> typed; // nothing: the program is ended while the dialog is open
    // 0 means that no time server answered; decisionTable passes it for a row whose netAgo is -1.
    qint32 net = 0;
    int beeps = 0, asked = 0, netAsked = 0, saves = 0, emptied = 0, disabled = 0, terminated = 0;
    QStringList errors;
    QStringList wiped; // logins of the accounts the wipe let go
    // Empty by default, so a save is then counted and nothing reaches the disk. A test may set it
    // to write the real file or to throw.
    std::function<void()> onSave;

    void StandZvuk() override { ++beeps; }
    std::optional<QString> askPassword() override {
        ++asked;
        return typed;
    }
    qint32 networkDate() override {
        ++netAsked;
        return net;
    }
    void ZapisDannyh() override {
        // Counted before the hook runs, so a save that throws still counts as an attempt.
        ++saves;
        if (onSave)
            onSave();
    }
    void showError(const QString& text) override { errors.append(text); }
    void listsEmptied() override { ++emptied; }
    void accountsWiped(const std::vector<std::unique_ptr<AListEm>>& gone) override {
        for (const auto& em : gone)
            wiped.append(em->Login);
    }
    void disableApply() override { ++disabled; }
    void terminate() override { ++terminated; }
};

// Puts one entry in each of the three lists, so that an emptied list can be told from an untouched
// one.
void fillLists(AppState& st) {
    auto em = st.newAccount();
    em->Domain = QStringLiteral("example.test");
    em->Login = QStringLiteral("user");
    em->Parol = QStringLiteral("mail-secret");
    em->HostIMAP = QStringLiteral("imap.example.test");
    em->PortIMAP = 993;
    st.ListEm.push_back(std::move(em));
    auto im = std::make_unique<AListImap>();
    im->Url = QStringLiteral("example.test");
    im->UrlImap = QStringLiteral("imap.example.test");
    im->PortImap = 993;
    st.ListImap.push_back(std::move(im));
    auto sob = std::make_unique<AListSob>();
    sob->Name = QStringLiteral("dentist");
    sob->Date = 46100;
    st.ListSob.push_back(std::move(sob));
}

// Gives an empty array when the file cannot be opened, so a caller that compares two readings must
// first check that the earlier one is not empty.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestStartupCheck : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Set in initTestCase, which QtTest runs before the data functions and the tests; they all
    // count their days from it.
    qint32 m_today = 0;

    // Made anew for each save or read, but always on the same two paths, so that what one object
    // protects the next can read back.
    MachineKeyProtection protection() {
        return MachineKeyProtection(m_tmp.filePath(QStringLiteral("keys/account.key")),
                                    m_tmp.filePath(QStringLiteral("machine-id")));
    }
    QString file() { return m_tmp.filePath(QStringLiteral("Posl.kvd")); }

    // A saved state bound to "BSTOREDID", running on "BTHISPCXX" when `elsewhere`.
    void savedState(AppState& st, bool otkl, bool elsewhere, const QString& pass) {
        fillLists(st);
        st.Nastr.ProvEmSek = 300;
        st.Nastr.PassZapusk = hashOf(pass);
        st.Nastr.OtklSystBezop = otkl;
        st.Nastr.VklSystBezop = true;
        // Three days ago is within the week, so in the switched-off mode this date alone does not
        // bring up the dialog. Tests that need the week to be over move it back to 8 days
        // afterwards, in memory only.
        st.Nastr.DataPass = m_today - 3;
        st.TekKompId = QStringLiteral("BSTOREDID");
        auto prot = protection();
        // The order matters here. The save runs while TekKompId is "BSTOREDID" and no identifier
        // has been read, so the file is bound to that name; only then does the state move to the
        // computer the test wants. Changing TekKompId earlier would bind the file to "BTHISPCXX"
        // and the elsewhere case would be lost.
        QVERIFY(ZapisDannyh(st, file(), prot));
        st.Nastr.KompId = QStringLiteral("BSTOREDID");
        st.TekKompId = elsewhere ? QStringLiteral("BTHISPCXX") : QStringLiteral("BSTOREDID");
        st.PervPaint = true;
    }

    // The hook keeps a reference to st, so st must outlive each save made through fx. The file
    // gets the state as it is at the moment of the save, not as it was when the hook was set.
    void saveTo(Recorder& fx, AppState& st) {
        fx.onSave = [this, &st] {
            auto prot = protection();
            ZapisDannyh(st, file(), prot);
        };
    }

    AppState readBack() {
        AppState back;
        auto prot = protection();
        const DataFileReadResult r = ReadDataFile(file(), back, prot);
        // Only a warning, because QVERIFY leaves with a bare return, which a function with a
        // result cannot use. The caller's comparisons then fail on the incomplete state.
        if (r.status != DataFileReadResult::Read)
            qWarning() << "data file not read whole:" << r.status;
        return back;
    }

private Q_SLOTS:
    // Puts the identifier file in place before the first protection() is used.
    void initTestCase() {
        QVERIFY(m_tmp.isValid());
        QFile id(m_tmp.filePath(QStringLiteral("machine-id")));
        QVERIFY(id.open(QIODevice::WriteOnly));
        id.write("0f1e2d3c4b5a69788796a5b4c3d2e1f0\n");
        m_today = DateToDayNumber(kNow.date());
    }

    void decisionTable_data();
    void decisionTable();
    void reArmingStartsAfterMidnight_data();
    void reArmingStartsAfterMidnight();
    void wipeLeavesTheDescribedFile();
    void wrongPasswordLeavesTheFileAlone();
    void rightPasswordOnNewDayWritesOnce();
    void failedWipeSaveStillEnds();
    void endedWhileAskingLeavesTheFile_data();
    void endedWhileAskingLeavesTheFile();
    void gateFollowsTheTypedPassword();
    void newPasswordClosesTheGate();
    void firstStartKeepsThisComputer();
    void firstSaveBindsTheRun();
};

void TestStartupCheck::decisionTable_data() {
    QTest::addColumn<bool>("otkl");
    QTest::addColumn<bool>("vkl");
    QTest::addColumn<bool>("zapuskPass");
    QTest::addColumn<bool>("passwordSet");
    QTest::addColumn<bool>("otherPc");    // D
    QTest::addColumn<int>("dataPassAgo"); // days before today
    QTest::addColumn<int>("netAgo");      // network date, days before today; -1: no server
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<int>("saves");
    QTest::addColumn<int>("dataPassAfterAgo");
    QTest::addColumn<bool>("answered"); // false: the program is ended while the dialog is open

    // The stored hash is of "secret". The right answer carries blanks around it to show that the
    // typed text is trimmed, and the wrong one differs only in the case of a letter.
    const QString right = QStringLiteral("  secret "), wrong = QStringLiteral("Secret");
    // clang-format off
    QTest::addRow("normal, no password")                 << false << true  << true  << false << true  << 3 << 0 << wrong << false << false << 0 << 3 << true;
    // In normal mode a right password moves DataPass to today in memory, but asks for no save.
    QTest::addRow("normal, other PC, right")             << false << true  << false << true  << true  << 3 << 0 << right << true  << false << 0 << 0 << true;
    QTest::addRow("normal, other PC, wrong")             << false << true  << false << true  << true  << 3 << 0 << wrong << true  << true  << 0 << 3 << true;
    QTest::addRow("normal, every start, right")          << false << true  << true  << true  << false << 3 << 0 << right << true  << false << 0 << 0 << true;
    // A cancelled dialog is an empty answer, not a missing one: answered stays true, and the empty
    // text is treated as a wrong password.
    QTest::addRow("normal, every start, cancelled")      << false << true  << true  << true  << false << 3 << 0 << QString() << true << true << 0 << 3 << true;
    QTest::addRow("normal, same PC, not every start")    << false << true  << false << true  << false << 3 << 0 << wrong << false << false << 0 << 3 << true;
    // With VklSystBezop off nothing is asked, even after 30 days on another computer and with no
    // time server.
    QTest::addRow("off, re-arming off")                  << true  << false << false << true  << true  << 30 << -1 << wrong << false << false << 0 << 30 << true;
    QTest::addRow("off, no password")                    << true  << true  << false << false << true  << 30 << -1 << wrong << false << false << 0 << 30 << true;
    // Here 8 days have passed on another computer, so the dialog comes although the network date
    // agrees. Both answers lead to one save with DataPass set to today: the right one starts the
    // program, the wrong one wipes.
    QTest::addRow("off, other PC for a week, right")     << true  << true  << false << true  << true  << 8 << 0 << right << true  << false << 1 << 0 << true;
    QTest::addRow("off, other PC for a week, wrong")     << true  << true  << false << true  << true  << 8 << 0 << wrong << true  << true  << 1 << 0 << true;
    QTest::addRow("off, other PC within the week")       << true  << true  << false << true  << true  << 3 << 0 << wrong << false << false << 0 << 3 << true;
    QTest::addRow("off, network date differs, right")    << true  << true  << false << true  << false << 3 << 1 << right << true  << false << 1 << 0 << true;
    // DataPass is already today, so the right password changes no date and no save is needed. In
    // the row above it was 3 days old, and one save follows.
    QTest::addRow("off, no time server, right today")    << true  << true  << false << true  << false << 0 << -1 << right << true  << false << 0 << 0 << true;
    QTest::addRow("off, no time server, wrong")          << true  << true  << false << true  << false << 3 << -1 << wrong << true  << true  << 1 << 0 << true;
    // On the same computer with an agreeing network date, neither the 30 days nor ZapuskPass
    // brings up the dialog while the mode is off.
    QTest::addRow("off, same PC, network agrees")        << true  << true  << true  << true  << false << 30 << 0 << wrong << false << false << 0 << 30 << true;
    QTest::addRow("normal, every start, program ended")  << false << true  << true  << true  << false << 3 << 0 << right << true  << true  << 0 << 3 << false;
    QTest::addRow("normal, other PC, program ended")     << false << true  << false << true  << true  << 3 << 0 << wrong << true  << true  << 0 << 3 << false;
    // Same state and typed text as the wrong-password row for this case, but with no answer given:
    // no save, and DataPass stays 8 days old.
    QTest::addRow("off, other PC for a week, program ended") << true << true << false << true << true << 8 << 0 << wrong << true  << true  << 0 << 8 << false;
    QTest::addRow("off, no time server, program ended")  << true  << true  << false << true  << false << 3 << -1 << wrong << true  << true  << 0 << 3 << false;
    // clang-format on
}

void TestStartupCheck::decisionTable() {
    QFETCH(bool, otkl);
    QFETCH(bool, vkl);
    QFETCH(bool, zapuskPass);
    QFETCH(bool, passwordSet);
    QFETCH(bool, otherPc);
    QFETCH(int, dataPassAgo);
    QFETCH(int, netAgo);
    QFETCH(QString, typed);
    QFETCH(bool, dialog);
    QFETCH(bool, ends);
    QFETCH(int, saves);
    QFETCH(int, dataPassAfterAgo);
    QFETCH(bool, answered);

    AppState st;
    fillLists(st);
    st.Nastr.OtklSystBezop = otkl;
    st.Nastr.VklSystBezop = vkl;
    st.Nastr.ZapuskPass = zapuskPass;
    st.Nastr.PassZapusk = passwordSet ? hashOf(QStringLiteral("secret")) : QString();
    st.Nastr.KompId = QStringLiteral("BSTOREDID");
    st.TekKompId = otherPc ? QStringLiteral("MOTHERPCX") : st.Nastr.KompId;
    st.Nastr.DataPass = m_today - dataPassAgo;
    st.PervPaint = true;
    FakeClock clock(kNow);
    Recorder fx;
    // An optional that holds an empty string and one that holds nothing are different cases: the
    // first is a cancelled dialog, the second a program ended while asking.
    fx.typed = answered ? std::optional<QString>(typed) : std::nullopt;
    fx.net = netAgo < 0 ? 0 : m_today - netAgo;

    const StartupOutcome outcome = ProvZapusk(st, clock, fx);

    QCOMPARE(outcome, ends ? StartupOutcome::End : StartupOutcome::Start);
    QCOMPARE(fx.asked, dialog ? 1 : 0);
    QCOMPARE(fx.beeps, fx.asked);
    QCOMPARE(fx.saves, saves);
    QCOMPARE(st.Nastr.DataPass, m_today - dataPassAfterAgo);
    QCOMPARE(fx.terminated, ends ? 1 : 0);
    QCOMPARE(fx.disabled, ends ? 1 : 0);
    // Ended while asking: nothing is emptied, wiped or remembered.
    QCOMPARE(st.ListEm.empty(), ends && answered);
    QCOMPARE(st.ListSob.empty(), ends && answered);
    QCOMPARE(st.ListImap.empty(), ends && answered);
    // Only the wipe of the switched-off mode clears the hash. In normal mode it survives a wrong
    // answer, so the next start asks again.
    QCOMPARE(st.Nastr.PassZapusk.isEmpty(), !passwordSet || (otkl && ends && answered));
    QVERIFY(!st.PervPaint);
    if (dialog)
        QCOMPARE(st.VvedPass, answered ? typed.trimmed() : QString());
    // A second paint does nothing.
    QCOMPARE(ProvZapusk(st, clock, fx), StartupOutcome::NotFirst);
}

void TestStartupCheck::reArmingStartsAfterMidnight_data() {
    QTest::addColumn<QTime>("time");
    QTest::addColumn<bool>("dialog");
    QTest::addRow("midnight itself") << QTime(0, 0) << false;
    QTest::addRow("one second after") << QTime(0, 0, 1) << true;
}

void TestStartupCheck::reArmingStartsAfterMidnight() {
    // DataPass + 7 is today: the dialog comes at any moment after the midnight that begins it.
    QFETCH(QTime, time);
    QFETCH(bool, dialog);
    AppState st;
    st.Nastr.OtklSystBezop = true;
    st.Nastr.PassZapusk = hashOf(QStringLiteral("secret"));
    st.Nastr.KompId = QStringLiteral("BSTOREDID");
    st.TekKompId = QStringLiteral("MOTHERPCX");
    // Exactly 7 days, the edge of the week. At 00:00:00 the week is not yet over and no dialog
    // comes; at 00:00:01 it does. The network date is set to today so that it cannot cause the
    // dialog by itself.
    st.Nastr.DataPass = m_today - 7;
    st.PervPaint = true;
    FakeClock clock(QDateTime(kNow.date(), time));
    Recorder fx;
    fx.net = m_today;
    fx.typed = QStringLiteral("secret");
    ProvZapusk(st, clock, fx);
    QCOMPARE(fx.asked, dialog ? 1 : 0);
}

void TestStartupCheck::wipeLeavesTheDescribedFile() {
    AppState st;
    savedState(st, true, true, QStringLiteral("secret"));
    // Needed to get the dialog at all: savedState leaves 3 days, and with an agreeing network date
    // that would start without asking.
    st.Nastr.DataPass = m_today - 8;
    FakeClock clock(kNow);
    Recorder fx;
    fx.typed = QStringLiteral("guess");
    fx.net = m_today;
    saveTo(fx, st);
    QCOMPARE(ProvZapusk(st, clock, fx), StartupOutcome::End);
    QCOMPARE(fx.saves, 1);
    QCOMPARE(fx.emptied, 1);
    QCOMPARE(fx.wiped, QStringList{QStringLiteral("user")});

    const AppState back = readBack();
    QVERIFY(back.ListEm.empty());
    QVERIFY(back.ListSob.empty());
    QVERIFY(back.ListImap.empty());
    QVERIFY(back.Nastr.PassZapusk.isEmpty());
    // The wipe also ends the switched-off mode, so the file it leaves is in normal mode with no
    // password.
    QVERIFY(!back.Nastr.OtklSystBezop);
    QVERIFY(back.Nastr.VklSystBezop);
    QCOMPARE(back.Nastr.DataPass, m_today);
    QCOMPARE(back.Nastr.KompId, QStringLiteral("BSTOREDID")); // the old identifier, not this PC's
    QCOMPARE(back.Nastr.ProvEmSek, 300);                      // the other settings stay
}

void TestStartupCheck::wrongPasswordLeavesTheFileAlone() {
    AppState st;
    savedState(st, false, true, QStringLiteral("secret"));
    const QByteArray before = readAll(file());
    // Without this, a file that could not be read would give two empty arrays, and the comparison
    // at the end would pass.
    QVERIFY(!before.isEmpty());
    FakeClock clock(kNow);
    Recorder fx;
    fx.typed = QStringLiteral("guess");
    saveTo(fx, st);
    QCOMPARE(ProvZapusk(st, clock, fx), StartupOutcome::End);
    QCOMPARE(fx.saves, 0);
    QCOMPARE(fx.terminated, 1);
    QVERIFY(fx.wiped.isEmpty());
    QCOMPARE(readAll(file()), before);
}

void TestStartupCheck::rightPasswordOnNewDayWritesOnce() {
    AppState st;
    savedState(st, true, true, QStringLiteral("secret"));
    FakeClock clock(kNow);
    Recorder fx;
    fx.typed = QStringLiteral("secret");
    fx.net = m_today - 1; // the network says another day: ask, even within the week
    saveTo(fx, st);
    QCOMPARE(ProvZapusk(st, clock, fx), StartupOutcome::Start);
    QCOMPARE(fx.saves, 1);
    const AppState back = readBack();
    QCOMPARE(back.Nastr.DataPass, m_today);
    // A right password binds the file to the computer in use, unlike the wipe, which leaves the
    // old identifier.
    QCOMPARE(back.Nastr.KompId, QStringLiteral("BTHISPCXX")); // now bound to this computer
    QCOMPARE(back.ListEm.size(), size_t(1));
    QCOMPARE(back.ListEm[0]->Parol, QStringLiteral("mail-secret"));
}

void TestStartupCheck::failedWipeSaveStillEnds() {
    AppState st;
    // Same computer, and fx.net stays 0: the missing time server is what brings up the dialog, and
    // the wrong guess then leads to the wipe.
    savedState(st, true, false, QStringLiteral("secret"));
    FakeClock clock(kNow);
    Recorder fx;
    fx.typed = QStringLiteral("guess");
    // The exception passes through Recorder into ProvZapusk, which must turn it into showError and
    // still end the program.
    fx.onSave = [] { throw DataFileError(QStringLiteral("disk full")); };
    QCOMPARE(ProvZapusk(st, clock, fx), StartupOutcome::End);
    QCOMPARE(fx.errors, QStringList{QStringLiteral("disk full")});
    QVERIFY(fx.wiped.isEmpty()); // the old file still names the accounts
    QCOMPARE(fx.disabled, 1);
    QCOMPARE(fx.terminated, 1);
}

void TestStartupCheck::endedWhileAskingLeavesTheFile_data() {
    QTest::addColumn<bool>("otkl");
    QTest::addRow("normal mode, on another computer") << false;
    QTest::addRow("switched off, a week on another computer") << true;
}

// A quit signal or a log-out while the dialog is open is no answer: the program ends, and the
// file is neither wiped nor written.
void TestStartupCheck::endedWhileAskingLeavesTheFile() {
    QFETCH(bool, otkl);
    AppState st;
    savedState(st, otkl, true, QStringLiteral("secret"));
    // Lets the week run out for the switched-off row. The normal row asks in any case, because the
    // state is on another computer.
    st.Nastr.DataPass = m_today - 8;
    const QByteArray before = readAll(file());
    FakeClock clock(kNow);
    Recorder fx;
    fx.typed = std::nullopt;
    fx.net = m_today;
    saveTo(fx, st);
    QCOMPARE(ProvZapusk(st, clock, fx), StartupOutcome::End);
    QCOMPARE(fx.asked, 1);
    QCOMPARE(fx.saves, 0);
    QCOMPARE(fx.emptied, 0);
    QCOMPARE(fx.terminated, 1);
    QCOMPARE(readAll(file()), before);
}

void TestStartupCheck::gateFollowsTheTypedPassword() {
    AppState st;
    AccessGate gate;
    QVERIFY(gate.DostupOk(st)); // no password, nothing typed
    st.Nastr.PassZapusk = hashOf(QStringLiteral("secret"));
    st.Nastr.KompId = st.TekKompId = QStringLiteral("BSTOREDID");
    QVERIFY(gate.DostupOk(st)); // same computer, not asked at every start
    st.TekKompId = QStringLiteral("MOTHERPCX");
    // On another computer the password is needed even when it is not asked at every start, and
    // nothing has been typed yet.
    QVERIFY(!gate.DostupOk(st));
    st.VvedPass = QStringLiteral("secret");
    QVERIFY(gate.DostupOk(st));
    st.TekKompId = st.Nastr.KompId;
    // Back on the same computer, but now asked at every start, so a wrong typed password closes
    // the gate that was open there before.
    st.Nastr.ZapuskPass = true;
    st.VvedPass = QStringLiteral("other");
    QVERIFY(!gate.DostupOk(st));
}

void TestStartupCheck::newPasswordClosesTheGate() {
    AppState st;
    st.Nastr.ZapuskPass = true;
    st.Nastr.PassZapusk = hashOf(QStringLiteral("old"));
    st.Nastr.KompId = QStringLiteral("BSTOREDID");
    st.TekKompId = QStringLiteral("BSTOREDID");
    st.PervPaint = true;
    FakeClock clock(kNow);
    Recorder fx;
    fx.typed = QStringLiteral("old");
    QCOMPARE(ProvZapusk(st, clock, fx), StartupOutcome::Start);
    AccessGate gate;
    QVERIFY(gate.DostupOk(st));
    st.Nastr.PassZapusk = NovyiPass(QStringLiteral("new")); // what the apply stores
    // The typed password is still "old" and no longer fits the new hash. Asked twice to show that
    // a repeat does not bring back the earlier yes.
    QVERIFY(!gate.DostupOk(st));
    QVERIFY(!gate.DostupOk(st));
}

void TestStartupCheck::firstStartKeepsThisComputer() {
    AppState st;
    st.TekKompId = QStringLiteral("BTHISPCXX");
    // With KompId empty the running identifier stays. Once the file has given one, as below, it
    // replaces TekKompId.
    KeepFileIdentifier(st); // no data file: nothing read
    QCOMPARE(st.TekKompId, QStringLiteral("BTHISPCXX"));
    st.Nastr.KompId = QStringLiteral("BSTOREDID");
    KeepFileIdentifier(st);
    QCOMPARE(st.TekKompId, QStringLiteral("BSTOREDID"));
}

// A first start reads no identifier; its first save binds the file to this computer, and the rest
// of the run is bound as a start with that file would be: the gate opens without a typed password
// while the password is not asked at every start. An identifier that was read stays for later saves.
void TestStartupCheck::firstSaveBindsTheRun() {
    AppState st;
    st.TekKompId = QStringLiteral("BTHISPCXX");
    st.Nastr.PassZapusk = hashOf(QStringLiteral("secret"));
    AccessGate gate;
    QVERIFY(!gate.DostupOk(st)); // not bound yet: the password is needed
    auto prot = protection();
    QVERIFY(ZapisDannyh(st, file(), prot));
    QCOMPARE(st.Nastr.KompId, QStringLiteral("BTHISPCXX"));
    QVERIFY(gate.DostupOk(st));
    QCOMPARE(readBack().Nastr.KompId, QStringLiteral("BTHISPCXX"));

    // The save fills in KompId only when it is empty. Here it differs from TekKompId and must come
    // through the save unchanged.
    st.Nastr.KompId = QStringLiteral("BSTOREDID");
    QVERIFY(ZapisDannyh(st, file(), prot));
    QCOMPARE(st.Nastr.KompId, QStringLiteral("BSTOREDID"));
}

// Runs on a QCoreApplication, so no display is needed; the password dialog is just Recorder's
// askPassword.
QTEST_GUILESS_MAIN(TestStartupCheck)
#include "tst_startupcheck.moc"
