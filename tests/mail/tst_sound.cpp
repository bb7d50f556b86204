// The notification sounds: which file a setting plays, the repetition counted in blink ticks with
// everything that stops it, and the desktop player itself on a silent sound device.
#include "MailHarness.h"
#include "TThread_Zvuk.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs n blink ticks and gives the tick numbers (1-based) at which a sound was asked for.
QList<int> soundTicks(MailHarness& h, int n) {
    QList<int> at;
    for (int i = 1; i <= n; ++i) {
        const qsizetype before = h.player.files.size() + h.dialogs.beeps;
        h.ac.Timer_MorgIconTimer();
        if (h.player.files.size() + h.dialogs.beeps > before)
            at.append(i);
    }
    return at;
}

void newMail(MailHarness& h, int unread) {
    AListEm& em = h.addAccount(QStringLiteral("ivan"));
    h.arrived(em, unread);
    h.ac.PokazNovPism();
}

// A reminder has fired: its sound played and its counters reset, as the reminder scheduler does.
void reminderAlert(MailHarness& h) {
    h.s.IdetSob = true;
    h.ac.IgratZvuk(h.s.Nastr.IspZvukN, h.s.Nastr.FZvukN);
    h.s.SchetMorg = 0;
    h.s.SchetZvukN = 0;
    h.ac.switchBlinking(true);
}

} // namespace

class TestSound : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void whichFile_data() {
        QTest::addColumn<bool>("standard");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("played");
        QTest::addColumn<int>("beeps");
        QTest::addRow("bare name: the program's folder")
            << false << "prishol_mail.wav" << QStringList{"/opt/lorvu/prishol_mail.wav"} << 0;
        QTest::addRow("full path as it is")
            << false << "/home/u/Music/ding.wav" << QStringList{"/home/u/Music/ding.wav"} << 0;
        QTest::addRow("empty: the default sound") << false << "" << QStringList{""} << 0;
        QTest::addRow("blanks: the default sound") << false << "   " << QStringList{""} << 0;
        QTest::addRow("standard sound wins") << true << "prishol_mail.wav" << QStringList{} << 1;
    }
    void whichFile() {
        QFETCH(bool, standard);
        QFETCH(QString, file);
        QFETCH(QStringList, played);
        QFETCH(int, beeps);
        MailHarness h;
        h.ac.IgratZvuk(standard, file);
        QCOMPARE(h.player.files, played);
        QCOMPARE(h.dialogs.beeps, beeps);
    }

    void mailRepeatsFiveTimes() {
        MailHarness h;
        newMail(h, 3);
        QCOMPARE(h.player.files.size(), 1);
        // Trunc(60 / 0.65) + 1 = 93 ticks of 700 ms: 65.1 s apart.
        QCOMPARE(soundTicks(h, 1000), QList<int>({93, 186, 279, 372, 465}));
        QCOMPARE(h.s.SchetZvuk, 5);
    }

    void answeringStopsTheRepeats_data() {
        QTest::addColumn<int>("how");
        QTest::addRow("tray click") << 0;
        QTest::addRow("alert click") << 1;
        QTest::addRow("alert closed") << 2;
    }
    void answeringStopsTheRepeats() {
        QFETCH(int, how);
        MailHarness h;
        AListEm& em = h.addAccount(QStringLiteral("ivan"));
        h.arrived(em, 1, {MailHarness::letter(em, QDateTime(QDate(2026, 12, 14), QTime(9, 0)))});
        h.ac.PokazNovPism();
        QCOMPARE(soundTicks(h, 100), QList<int>({93}));
        if (how == 0)
            h.ac.TrayIconClick();
        else if (how == 1)
            h.ac.AlertClick();
        else
            h.ac.AlertClose();
        QCOMPARE(soundTicks(h, 1000), QList<int>());
        // More mail starts the sound and its repeats again.
        h.arrived(em, 2);
        h.ac.PokazNovPism();
        QCOMPARE(h.player.files.size(), 3);
        QCOMPARE(soundTicks(h, 93), QList<int>({93}));
    }

    void noRepeats_data() {
        QTest::addColumn<bool>("povtorZvuk");
        QTest::addColumn<bool>("povtorZvukN");
        QTest::addColumn<int>("povtorZvukI");
        QTest::addRow("count 0 plays once") << true << true << 0;
        QTest::addRow("mail repetition off") << false << true << 5;
        QTest::addRow("both off") << false << false << 5;
    }
    void noRepeats() {
        QFETCH(bool, povtorZvuk);
        QFETCH(bool, povtorZvukN);
        QFETCH(int, povtorZvukI);
        MailHarness h;
        h.s.Nastr.PovtorZvuk = povtorZvuk;
        h.s.Nastr.PovtorZvukN = povtorZvukN;
        h.s.Nastr.PovtorZvukI = povtorZvukI;
        newMail(h, 2);
        QCOMPARE(soundTicks(h, 1000), QList<int>());
        QCOMPARE(h.player.files.size(), 1);
    }

    void reminderTakesPrecedence() {
        MailHarness h;
        newMail(h, 2);
        QCOMPARE(soundTicks(h, 50), QList<int>());
        reminderAlert(h);
        // Every 85 ticks, three times; the mail sound waits while the reminder is shown.
        QCOMPARE(soundTicks(h, 600), QList<int>({85, 170, 255}));
        QCOMPARE(h.player.files,
                 QStringList({"/opt/lorvu/prishol_mail.wav", "/opt/lorvu/budilnik.wav", "/opt/lorvu/budilnik.wav",
                              "/opt/lorvu/budilnik.wav", "/opt/lorvu/budilnik.wav"}));
        // Closing the alert ends the reminder's turn and stops both.
        h.ac.AlertClose();
        QCOMPARE(soundTicks(h, 600), QList<int>());
    }

    void reminderWithoutRepetition() {
        MailHarness h;
        h.s.Nastr.PovtorZvukN = false;
        reminderAlert(h);
        QCOMPARE(soundTicks(h, 600), QList<int>());
        QVERIFY(h.morg.isActive()); // the alarm picture still blinks
        QCOMPARE(h.tray.pictures.mid(0, 2), QList<int>({12, 0}));
    }

    void reminderRepeatsWithMailRepetitionOff() {
        MailHarness h;
        h.s.Nastr.PovtorZvuk = false;
        reminderAlert(h);
        QCOMPARE(soundTicks(h, 200), QList<int>({85, 170}));
    }

    // The desktop player on a sound device that accepts everything and plays it nowhere.
    void desktopPlayer_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("outcome");
        QTest::addRow("the shipped mail sound")
            << QStringLiteral(LORVU_BIN_DIR "/prishol_mail.wav") << int(SoundOutcome::File);
        QTest::addRow("the shipped alarm") << QStringLiteral(LORVU_BIN_DIR "/budilnik.wav") << int(SoundOutcome::File);
        QTest::addRow("missing file") << QStringLiteral("/nonexistent/x.wav") << int(SoundOutcome::Fallback);
        QTest::addRow("not a sound") << QStringLiteral(LORVU_TEST_DATA "/NotASound.wav") << int(SoundOutcome::Fallback);
        QTest::addRow("empty path") << QString() << int(SoundOutcome::Fallback);
    }
    void desktopPlayer() {
        QFETCH(QString, file);
        QFETCH(int, outcome);
        QCOMPARE(int(TThread_Zvuk::play(file)), outcome);
    }

    void initTestCase() {
        // ALSA's null device: playing succeeds without a sound card.
        QVERIFY(m_alsa.isValid());
        QFile conf(m_alsa.filePath(QStringLiteral("asound.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("pcm.!default { type null }\nctl.!default { type hw card 0 }\n");
        conf.close();
        qputenv("ALSA_CONFIG_PATH", "/usr/share/alsa/alsa.conf:" + conf.fileName().toLocal8Bit());
    }

private:
    QTemporaryDir m_alsa;
};

QTEST_GUILESS_MAIN(TestSound)
#include "tst_sound.moc"
