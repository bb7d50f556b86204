// The alert composition, the message text, the tray picture and hint, and what the user does with
// the alert, the tray icon and the Letters list.
#include "MailHarness.h"

#include <QLocale>
#include <QtTest>

namespace {

// Drives a real AlertCenter through the harness: arrived() puts unread counts and letters into the
// state, PokazNovPism() turns them into alert messages, a tray hint, a sound and blinking, and the
// fakes record what came out. Clicks, deletions and closing are then made by calling the handlers
// directly. The letters must be in the state before PokazNovPism() is called, or there is nothing
// to compose. Each slot builds its own harness, so the only thing shared is this fixed time, from
// which letters are offset to give them a known date order.
const QDateTime kLetterTime(QDate(2026, 12, 14), QTime(9, 0));

// The harness timers never run, so the blink handler is called by hand. Each call sends one
// picture to the tray, and tests clear tray.pictures first to see only these.
void tick(MailHarness& h, int n) {
    for (int i = 0; i < n; ++i)
        h.ac.Timer_MorgIconTimer();
}

} // namespace

class TestAlertCenter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newMailThenReadElsewhere() {
        MailHarness h;
        AListEm& em = h.addAccount(QStringLiteral("ivan"));
        h.arrived(em, 3,
                  {MailHarness::letter(em, kLetterTime), MailHarness::letter(em, kLetterTime.addSecs(60)),
                   MailHarness::letter(em, kLetterTime.addSecs(120))});
        h.ac.PokazNovPism();
        QCOMPARE(h.alert.messages.size(), 3);
        // Messages are indexed from 0, so 2 is the last of the three: composing leaves the newest
        // message on show.
        QCOMPARE(h.alert.current, 2);
        QVERIFY(h.alert.visible);
        QCOMPARE(h.tray.tip, QStringLiteral("Непрочитанных сообщений: 3"));
        // The path is PapkaProg from the harness joined to the default FZvuk with a separator.
        QCOMPARE(h.player.files, QStringList({"/opt/lorvu/prishol_mail.wav"}));
        QCOMPARE(h.view.flashes, 1);
        QCOMPARE(h.view.rows, 3);
        QCOMPARE(h.view.unread, 3);
        // Composing uses up the list of new letters. If they stayed there, the next call would
        // show them and play the sound again.
        QVERIFY(h.s.ListNovPism.empty());
        QVERIFY(h.morg.isActive());
        h.tray.pictures.clear();
        tick(h, 4);
        // Blinking alternates between the picture for the unread count and picture 0, starting
        // with the count.
        QCOMPARE(h.tray.pictures, QList<int>({3, 0, 3, 0}));

        // The same letters still unread: nothing new, no sound.
        h.arrived(em, 3);
        h.ac.PokazNovPism();
        QCOMPARE(h.alert.messages.size(), 3);
        QCOMPARE(h.player.files.size(), 1);
        QCOMPARE(h.tray.tip, QStringLiteral("Непрочитанных сообщений: 3"));

        // One read elsewhere.
        h.arrived(em, 2);
        // A falling count is no new mail: the sound stays at one play, and only the blinking
        // number changes from 3 to 2.
        h.ac.PokazNovPism();
        QCOMPARE(h.player.files.size(), 1);
        h.tray.pictures.clear();
        tick(h, 2);
        QCOMPARE(h.tray.pictures, QList<int>({2, 0}));

        // All read elsewhere.
        h.arrived(em, 0);
        h.ac.PokazNovPism();
        QVERIFY(!h.alert.visible);
        QCOMPARE(h.alert.messages.size(), 3); // hidden, not emptied
        QVERIFY(!h.morg.isActive());
        // The blink timer is stopped by now, so the last picture must be 0, or the icon would stay
        // frozen on an old count.
        QCOMPARE(h.tray.pictures.last(), 0);
    }

    void manyLettersAndTheLanguageLine() {
        MailHarness h;
        h.s.YazikStroki = QStringList(90, QStringLiteral("x"));
        // The list is filled with "x" so that index 42 exists and a wrong index would show up in
        // the hint. The line replaces only the words; the colon and the number are added after it.
        h.s.YazikStroki[42] = QStringLiteral("Непрачытаных паведамленняў");
        AListEm& em = h.addAccount(QStringLiteral("ivan"));
        h.arrived(em, 12);
        h.ac.PokazNovPism();
        QCOMPARE(h.tray.tip, QStringLiteral("Непрачытаных паведамленняў: 12"));
        h.tray.pictures.clear();
        tick(h, 2);
        // Twelve unread letters give picture 10, so the picture is not simply the count. The exact
        // number is in the hint.
        QCOMPARE(h.tray.pictures, QList<int>({10, 0}));
    }

    void reminderPictureAndHint() {
        MailHarness h;
        AListEm& em = h.addAccount(QStringLiteral("ivan"));
        h.s.IdetSob = true;
        h.ac.setTrayHint(QStringLiteral("Позвонить маме"));
        h.arrived(em, 2);
        h.ac.PokazNovPism();
        QCOMPARE(h.tray.tip, QStringLiteral("Позвонить маме")); // a reminder keeps the hint
        h.tray.pictures.clear();
        tick(h, 2);
        // Here 12 is the picture used while IdetSob is set, not a count: two letters are unread,
        // and without the reminder the picture would be 2.
        QCOMPARE(h.tray.pictures, QList<int>({12, 0}));
    }

    void messageText_data() {
        QTest::addColumn<int>("accounts");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        // The date depends on the system locale, so the test takes it from DataVremya() and spells
        // out only the rest.
        QTest::addColumn<QString>("tail"); // what follows the date and time
        QTest::addRow("one account, all filled") << 1 << "Anna"
                                                 << "Hello"
                                                 << "Text"
                                                 << "   -   <b>Anna</b><br><br>Hello<br><br>Text";
        // An empty sender drops the dash and the bold name with it, but the breaks after the date
        // remain. An empty subject takes its own two breaks away, so only one pair is left before
        // the body.
        QTest::addRow("no sender, no subject") << 1 << ""
                                               << ""
                                               << "Text"
                                               << "<br><br>Text";
        // The address is the letter's Login and Domain joined by @. The second account only has to
        // exist for it to appear. With an empty body the breaks after the subject still stand.
        QTest::addRow("two accounts add the address") << 2 << "Anna"
                                                      << "Hello"
                                                      << ""
                                                      << "   -   <b>Anna</b> - ivan@example.test<br><br>Hello<br><br>";
        QTest::addRow("markup from the sender is shown, not obeyed")
            << 1 << "<font size=7>Bank</font>"
            << "Pay & <b>win</b>"
            << ""
            << "   -   <b>&lt;font size=7&gt;Bank&lt;/font&gt;</b><br><br>Pay &amp; &lt;b&gt;win&lt;/b&gt;<br><br>";
    }
    void messageText() {
        QFETCH(int, accounts);
        QFETCH(QString, name);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QString, tail);
        MailHarness h;
        AListEm& em = h.addAccount(QStringLiteral("ivan"));
        // The reference em survives the growth of ListEm, because the list holds pointers to the
        // accounts.
        if (accounts > 1)
            h.addAccount(QStringLiteral("petr"));
        const AListPism p = MailHarness::letter(em, kLetterTime, name, subject, body);
        QCOMPARE(h.ac.letterMessage(p), AlertCenter::DataVremya(p.DT) + tail);
    }

    void reminderTextGoesInAsItIs() {
        MailHarness h;
        // Unlike the sender and subject of a letter, this text is not escaped, so its markup
        // reaches the window. The kind, 2, is recorded in ListVidSoob along with the message.
        h.ac.DobavSoob(QStringLiteral("<b>Встреча</b>"), 2, nullptr);
        QCOMPARE(h.alert.messages, QStringList({"<b>Встреча</b>"}));
        QCOMPARE(h.s.ListVidSoob.size(), size_t(1));
        QCOMPARE(h.s.ListVidSoob[0].Vid, quint8(2));
    }

    void dataVremya() {
        const QDateTime t(QDate(2026, 3, 7), QTime(9, 5, 3));
        // Hours, minutes and seconds are padded to two digits, 9:05:03 becoming 09:05:03, while
        // the date follows the system's short format.
        QCOMPARE(AlertCenter::DataVremya(DateTimeToDays(t)),
                 QLocale::system().toString(t.date(), QLocale::ShortFormat) + QStringLiteral("   09:05:03"));
    }

    void adresPism_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("address");
        QTest::addRow("web mail page") << "https://mail.example.test/inbox"
                                       << "example.test"
                                       << "https://mail.example.test/inbox";
        QTest::addRow("no page: the domain") << ""
                                             << " example.test "
                                             << "http://example.test";
    }
    void adresPism() {
        QFETCH(QString, url);
        QFETCH(QString, domain);
        QFETCH(QString, address);
        AListPism p;
        p.UrlVhod = url;
        p.Domain = domain;
        QCOMPARE(AlertCenter::AdresPism(p), address);
    }

    // Two accounts whose letters arrive out of date order, messages deleted in between: a click
    // always opens the account of the letter on the shown message.
    void clicksOpenTheRightAccount() {
        MailHarness h;
        AListEm& a =
            h.addAccount(QStringLiteral("ivan"), QStringLiteral("a.test"), QStringLiteral("https://mail.a.test/"));
        AListEm& b = h.addAccount(QStringLiteral("petr"), QStringLiteral("b.test"));
        h.arrived(a, 1, {MailHarness::letter(a, kLetterTime.addSecs(3600))});
        h.arrived(b, 2, {MailHarness::letter(b, kLetterTime), MailHarness::letter(b, kLetterTime.addSecs(7200))});
        h.ac.PokazNovPism();
        QCOMPARE(h.alert.messages.size(), 3);

        // Messages stand in order of arrival: a 10:00, b 09:00, b 11:00. By date the letters run b
        // 09:00, a 10:00, b 11:00, so using the message index on the sorted list would open a
        // instead of b.
        h.alert.current = 1; // b's first letter, although ListPism is now sorted differently
        h.ac.AlertClick();
        // The window drops its message and hands back the index, by which the center drops its own
        // record. Doing only one of the two would pair later messages with the wrong letters.
        h.ac.AlertDeleteMessage(h.alert.deleteCurrent());
        h.alert.current = 0;
        h.ac.AlertClick();
        // This letter is dated 08:00, the oldest of all, yet its message is added last and is the
        // one shown.
        h.arrived(a, 2, {MailHarness::letter(a, kLetterTime.addSecs(-3600))});
        h.ac.PokazNovPism();
        h.ac.AlertClick(); // the newest message, shown after the composition
        QCOMPARE(h.shell.opened, QStringList({"http://b.test", "https://mail.a.test/", "https://mail.a.test/"}));
        QCOMPARE(h.dialogs.beeps, 3);

        h.ac.TrayIconClick(); // the newest letter of all: b's at 11:00
        QCOMPARE(h.shell.opened.last(), QStringLiteral("http://b.test"));
        h.ac.ListView_PismDblClick(0); // the oldest, a's at 08:00
        QCOMPARE(h.shell.opened.last(), QStringLiteral("https://mail.a.test/"));
        // An index of -1 opens nothing, so the total stays at five: three alert clicks, one tray
        // click and one double click.
        h.ac.ListView_PismDblClick(-1);
        QCOMPARE(h.shell.opened.size(), 5);
    }

    void clickWithoutLetters() {
        MailHarness h;
        h.ac.TrayIconClick();
        // A reminder has no letter behind it, hence the nullptr, and a click on it neither opens a
        // page nor beeps.
        h.ac.DobavSoob(QStringLiteral("Встреча"), 2, nullptr);
        h.ac.AlertClick();
        QVERIFY(h.shell.opened.isEmpty());
        QCOMPARE(h.dialogs.beeps, 0);
    }

    void deleteAndClose() {
        MailHarness h;
        AListEm& em = h.addAccount(QStringLiteral("ivan"));
        h.arrived(em, 1, {MailHarness::letter(em, kLetterTime)});
        h.ac.PokazNovPism();
        // No reminder logic runs here, so the test sets the flag and the hint itself.
        h.s.IdetSob = true;
        h.ac.DobavSoob(QStringLiteral("Встреча"), 2, nullptr);
        h.ac.setTrayHint(QStringLiteral("Встреча"));

        h.alert.current = 0;
        h.ac.AlertDeleteMessage(h.alert.deleteCurrent()); // the letter: the reminder stays
        QVERIFY(h.s.IdetSob);
        QCOMPARE(h.tray.tip, QStringLiteral("Встреча"));
        h.ac.AlertDeleteMessage(7); // an index the list does not hold changes nothing else
        QCOMPARE(h.s.ListVidSoob.size(), size_t(1));
        // The only reminder message is now gone, which ends the reminder state and empties the
        // hint. Deleting the letter before it did neither.
        h.ac.AlertDeleteMessage(h.alert.deleteCurrent());
        QVERIFY(!h.s.IdetSob);
        QVERIFY(h.tray.tip.isEmpty());

        h.ac.DobavSoob(QStringLiteral("Встреча"), 2, nullptr);
        h.s.IdetSob = true;
        h.ac.setTrayHint(QStringLiteral("Встреча"));
        h.ac.AlertClose();
        // The two counters end one above the defaults of PovtorZvukI, 5, and PovtorZvukIN, 3,
        // which the harness leaves as they are.
        QCOMPARE(h.s.SchetZvuk, 6);
        QCOMPARE(h.s.SchetZvukN, 4);
        QVERIFY(!h.s.IdetSob);
        QVERIFY(h.tray.tip.isEmpty());
        // Closing ends the reminder but keeps its message in the window's list.
        QCOMPARE(h.alert.messages.size(), 1);
    }

    void noFlashWhileInTheTray() {
        MailHarness h;
        // The same arrival with the window out of the tray flashes once, as the first test shows.
        h.view.inTray = true;
        AListEm& em = h.addAccount(QStringLiteral("ivan"));
        h.arrived(em, 1);
        h.ac.PokazNovPism();
        QCOMPARE(h.view.flashes, 0);
    }

    void compositionWaitsForTheWorker() {
        MailHarness h;
        AListEm& em = h.addAccount(QStringLiteral("ivan"));
        h.arrived(em, 1, {MailHarness::letter(em, kLetterTime)});
        // While PotokIdet is set the call composes nothing and only raises SchetPotok, so the
        // letter is not yet in the alert.
        h.s.PotokIdet = true;
        h.ac.PokazNovPism();
        QCOMPARE(h.s.SchetPotok, 1);
        QVERIFY(h.alert.messages.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAlertCenter)
#include "tst_alertcenter.moc"
