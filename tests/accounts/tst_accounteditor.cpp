// The account editor's decisions: complete and repeated input, add, edit and delete with the
// row they select, sorting by column with the remembered direction, reordering by drop, the web
// mail address, and that a check running on a copy of an account is never disturbed by edits.
#include "AccountEditor.h"
#include "AccountList.h"
#include "CheckHandover.h"
#include "ExaminedLetters.h"
#include "Fakes.h"
#include "LanguageTables.h"

#include <QtTest>

namespace {
// Checks the account editor against an in-memory state, with fakes in place of the message boxes
// and the shell. A test fills the list, calls the editor, then compares the list, the boxes shown
// and the beeps counted. The editor's calls return the row to select, or an empty optional when
// nothing was done. A beep marks a completed add, edit, delete or sort, so the counts also show
// that a refused action stayed silent.
AccountFields fields(const QString& login, const QString& parol, const QString& domain,
                     const QString& host = QStringLiteral("imap.example.test"), int port = 993) {
    // The struct's order is not the parameters' order: domain and web address come first, then
    // login and password. The web address is left blank, so a test that needs one writes the
    // struct out itself.
    return {domain, QString(), login, parol, host, port};
}

// The editor works on the three members declared before it, so it must stay last: members are
// constructed in the order of declaration.
struct Fixture {
    AppState st;
    FakeDialogs dialogs;
    FakeShell shell;
    AccountEditor ed{st, dialogs, shell};
    // The box texts compared in the tests are the Russian ones, so the table is loaded before a
    // test acts.
    Fixture() { st.YazikStroki = builtInTable(0); }
    // Appends straight to the list, past the editor: no check for repeats, no box and no beep, so
    // a test's counts still start at 0. The password is always "pw".
    void add(const QString& login, const QString& domain, const QString& host, int port) {
        auto em = st.newAccount();
        ZapisEm(fields(login, QStringLiteral("pw"), domain, host, port), *em);
        st.ListEm.push_back(std::move(em));
    }
    QStringList logins() const {
        QStringList l;
        for (const auto& em : st.ListEm)
            l << em->Login;
        return l;
    }
};
} // namespace

// QTest runs a slot once for each row of the slot named the same with _data. Each run makes its
// own Fixture, so no list, box or beep count carries over.
class TestAccountEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void incompleteFieldsDoNothing_data() {
        QTest::addColumn<AccountFields>("f");
        // Blank includes fields of spaces or a tab alone. The rows after this one each spoil a
        // single field, so each required field is shown to be enough for a refusal.
        QTest::addRow("all blank") << AccountFields{" ", "", "  ", "", "\t", 993};
        QTest::addRow("login blank") << fields("  ", "pw", "mail.test");
        QTest::addRow("password blank") << fields("ivan", " ", "mail.test");
        QTest::addRow("domain blank") << fields("ivan", "pw", "");
        QTest::addRow("host blank") << fields("ivan", "pw", "mail.test", " ");
    }
    void incompleteFieldsDoNothing() {
        QFETCH(AccountFields, f);
        Fixture fx;
        // Gives the edit a real row 0, so that its refusal comes from the fields and not from a
        // missing row.
        fx.add("petr", "mail.test", "imap.mail.test", 993);
        QVERIFY(!fx.ed.addAccount(f));
        QVERIFY(!fx.ed.editAccount(f, 0));
        QCOMPARE(fx.st.ListEm.size(), size_t(1));
        QCOMPARE(fx.st.ListEm[0]->Login, QStringLiteral("petr"));
        QVERIFY(fx.dialogs.boxes.isEmpty());
        QCOMPARE(fx.dialogs.beeps, 0);
    }

    void emptyUrlIsAllowedAndFieldsAreTrimmed() {
        Fixture fx;
        // The blanks around the values must be gone from the stored record, as in "  ivan " to
        // "ivan".
        const AccountFields f{" mail.test ", "", "  ivan ", " pw ", " imap.mail.test ", 0};
        QCOMPARE(fx.ed.addAccount(f), std::optional<int>(0));
        const AListEm& em = *fx.st.ListEm[0];
        QCOMPARE(em.Login, QStringLiteral("ivan"));
        QCOMPARE(em.Parol, QStringLiteral("pw"));
        QCOMPARE(em.Domain, QStringLiteral("mail.test"));
        QCOMPARE(em.HostIMAP, QStringLiteral("imap.mail.test"));
        QCOMPARE(em.PortIMAP, 0); // a port of 0 is accepted
        QVERIFY(em.UrlVhod.isEmpty());
        QCOMPARE(fx.dialogs.beeps, 1);
    }

    // Login, password and domain form the key, without regard to case (Cyrillic included).
    void repeatIsRefused_data() {
        QTest::addColumn<AccountFields>("typed");
        QTest::addColumn<QString>("warning");
        // Host and port differ from the stored account's, yet this is a repeat, as they are not in
        // the key. The warning quotes the input untrimmed: " IVAN" and "Mail.Test " keep their
        // blanks, which leaves two spaces before the next word.
        QTest::addRow("latin case differs")
            << fields(" IVAN", "Secret", "Mail.Test ", "other.host", 143) << " IVAN@Mail.Test  уже существует в списке";
        // Folding only Latin letters would let this one through as a new account.
        QTest::addRow("cyrillic case differs")
            << fields("ПЁТР", "ПАРОЛЬ", "ПОЧТА.РФ") << "ПЁТР@ПОЧТА.РФ уже существует в списке";
    }
    void repeatIsRefused() {
        QFETCH(AccountFields, typed);
        QFETCH(QString, warning);
        Fixture fx;
        // Built by hand because add() would store "pw" as the password, and the typed rows must
        // match "secret" and "пароль".
        auto a = fx.st.newAccount();
        ZapisEm(fields("ivan", "secret", "mail.test"), *a);
        fx.st.ListEm.push_back(std::move(a));
        auto b = fx.st.newAccount();
        ZapisEm(fields("пётр", "пароль", "почта.рф"), *b);
        fx.st.ListEm.push_back(std::move(b));

        QVERIFY(!fx.ed.addAccount(typed));
        QCOMPARE(fx.st.ListEm.size(), size_t(2));
        QCOMPARE(fx.dialogs.boxes.size(), 1);
        QCOMPARE(fx.dialogs.boxes[0].text, warning);
        // A plain warning, with nothing to answer; the box of a delete is both a warning and a
        // question.
        QVERIFY(fx.dialogs.boxes[0].warning && !fx.dialogs.boxes[0].question);
        QCOMPARE(fx.dialogs.beeps, 0);
    }

    // Login, domain, host and port are all equal here, so the password alone tells the two
    // accounts apart.
    void otherPasswordIsAnotherAccount() {
        Fixture fx;
        QVERIFY(fx.ed.addAccount(fields("ivan", "one", "mail.test")));
        QCOMPARE(fx.ed.addAccount(fields("ivan", "two", "mail.test")), std::optional<int>(1));
        QCOMPARE(fx.st.ListEm.size(), size_t(2));
        QVERIFY(fx.dialogs.boxes.isEmpty());
    }

    void editIsNotARepeatOfItself() {
        Fixture fx;
        QVERIFY(fx.ed.addAccount(fields("ivan", "pw", "mail.test")));
        QVERIFY(fx.ed.addAccount(fields("petr", "pw", "mail.test")));
        // Values other than the defaults, so that the reset by the edit can be seen.
        fx.st.ListEm[1]->KolEm = 7;
        fx.st.ListEm[1]->ProvEm = 46000.5;
        fx.st.ListEm[1]->Examined = std::make_shared<const ExaminedLetters>(ExaminedLetters{5, {{9, {}}}});
        const quint64 id = fx.st.ListEm[1]->Id;
        const AListEm* rec = fx.st.ListEm[1].get();
        // "PETR" equals the row's own "petr" when case is ignored, so the search for repeats must
        // leave out the row being edited.
        QCOMPARE(fx.ed.editAccount(fields("PETR", "pw", "mail.test", "imap2.mail.test", 143), 1),
                 std::optional<int>(1));
        const AListEm& em = *fx.st.ListEm[1];
        QCOMPARE(em.Login, QStringLiteral("PETR"));
        QCOMPARE(em.HostIMAP, QStringLiteral("imap2.mail.test"));
        QCOMPARE(em.PortIMAP, 143);
        QCOMPARE(em.KolEm, 0); // an edited account starts its check history afresh
        QCOMPARE(em.ProvEm, 0.0);
        QVERIFY(!em.Examined); // what the checks remembered was of the old mailbox
        QCOMPARE(&em, rec);    // overwritten in place ...
        QVERIFY(em.Id != id);  // ... as another mailbox for the checks
        QVERIFY(fx.dialogs.boxes.isEmpty());

        // ... but made equal to another account it is refused.
        QVERIFY(!fx.ed.editAccount(fields("Ivan", "PW", "mail.test"), 1));
        QCOMPARE(fx.st.ListEm[1]->Login, QStringLiteral("PETR"));
        QCOMPARE(fx.dialogs.boxes.size(), 1);
    }

    // An edit that leaves the mailbox as it was keeps what the checks know of it (the mark, the
    // count, the examined letters, the failure, the identity), so nothing is announced twice; one
    // that names another mailbox starts afresh.
    void editOfTheSameMailbox_data() {
        // The second column says whether the edit still names the same mailbox. The rows spell out
        // the host because the default of fields() is imap.example.test, which would turn every
        // such row into a change of host.
        QTest::addColumn<AccountFields>("f");
        QTest::addColumn<bool>("same");
        QTest::addRow("web address only")
            << AccountFields{"mail.test", "https://mail.test/in", "ivan", "pw", "imap.mail.test", 993} << true;
        // The password belongs to the key for repeats but not to the mailbox's identity, so
        // changing it keeps the check history.
        QTest::addRow("password only") << fields("ivan", "new", "mail.test", "imap.mail.test") << true;
        // Domain and host are compared trimmed and without regard to case.
        QTest::addRow("domain and host in capitals, with blanks")
            << fields(" ivan ", "pw", "MAIL.test ", " IMAP.Mail.Test") << true;
        QTest::addRow("another login") << fields("petr", "pw", "mail.test", "imap.mail.test") << false;
        // Here the login's case counts, unlike in the search for repeats: "Ivan" may be another
        // mailbox than "ivan".
        QTest::addRow("login in capitals") << fields("Ivan", "pw", "mail.test", "imap.mail.test") << false;
        QTest::addRow("another domain") << fields("ivan", "pw", "post.test", "imap.mail.test") << false;
        QTest::addRow("another host") << fields("ivan", "pw", "mail.test", "imap2.mail.test") << false;
        QTest::addRow("another port") << fields("ivan", "pw", "mail.test", "imap.mail.test", 143) << false;
    }
    void editOfTheSameMailbox() {
        QFETCH(AccountFields, f);
        QFETCH(bool, same);
        Fixture fx;
        QVERIFY(fx.ed.addAccount(fields("ivan", "pw", "mail.test", "imap.mail.test")));
        // This reference is read again after the edit, which works only because an edit overwrites
        // the record in place.
        AListEm& em = *fx.st.ListEm[0];
        em.KolEm = 3;
        em.ProvEm = 46000.5;
        const auto examined = std::make_shared<const ExaminedLetters>(ExaminedLetters{5, {{9, {}}}});
        em.Examined = examined;
        em.Failure = {CheckFailureKind::Authentication, QStringLiteral("login refused"), true};
        const quint64 id = em.Id;
        QCOMPARE(fx.ed.editAccount(f, 0), std::optional<int>(0));
        // The web address and the password are stored in either case; only the check history
        // depends on the column "same".
        QCOMPARE(em.UrlVhod, f.UrlVhod.trimmed());
        QCOMPARE(em.Parol, f.Parol.trimmed());
        QCOMPARE(em.KolEm, same ? 3 : 0);
        QCOMPARE(em.ProvEm, same ? 46000.5 : 0.0);
        // Compares the pointers, so a kept history must be the very same object and not an equal
        // copy.
        QCOMPARE(em.Examined == examined, same);
        QCOMPARE(em.Id == id, same);
        QCOMPARE(em.Failure.kind == CheckFailureKind::Authentication, same);
        // One beep for the add and one for the edit, whether or not the mailbox stayed the same.
        QCOMPARE(fx.dialogs.beeps, 2);
    }

    void editOrDeleteWithoutSelectionDoesNothing() {
        Fixture fx;
        fx.add("ivan", "mail.test", "h", 1);
        // The fields are complete and repeat no account, so the row alone causes the refusals: -1
        // is no selection, and 5 is past the end of a list of one. The delete does not even ask.
        QVERIFY(!fx.ed.editAccount(fields("petr", "pw", "mail.test"), -1));
        QVERIFY(!fx.ed.deleteAccount(fields("petr", "pw", "mail.test"), -1));
        QVERIFY(!fx.ed.deleteAccount(fields("petr", "pw", "mail.test"), 5));
        QCOMPARE(fx.logins(), QStringList{"ivan"});
        QVERIFY(fx.dialogs.boxes.isEmpty());
    }

    void addSelectsTheNewLastRowAndEnablesCheckAll() {
        Fixture fx;
        QCOMPARE(fx.ed.addAccount(fields("a", "pw", "mail.test")), std::optional<int>(0));
        // One account is not enough for checking all at once; the second makes it available.
        QVERIFY(!checkAllAtOnceAvailable(fx.st));
        QCOMPARE(fx.ed.addAccount(fields("b", "pw", "mail.test")), std::optional<int>(1));
        QVERIFY(checkAllAtOnceAvailable(fx.st));
        QVERIFY(fx.st.ListEm[0]->Id != fx.st.ListEm[1]->Id);
    }

    void deleteAsksWithTheTypedAddress() {
        Fixture fx;
        fx.add("a", "mail.test", "h", 1);
        fx.add("b", "mail.test", "h", 1);
        fx.add("c", "mail.test", "h", 1);
        fx.dialogs.answer = false;
        // The question quotes the typed fields, untrimmed, and not the account in row 1. What
        // would be deleted is still decided by the row.
        QVERIFY(!fx.ed.deleteAccount(fields("typed", "x", " other.test"), 1));
        QCOMPARE(fx.logins(), (QStringList{"a", "b", "c"}));
        QCOMPARE(fx.dialogs.boxes.size(), 1);
        QCOMPARE(fx.dialogs.boxes[0].text,
                 QStringLiteral("Вы действительно хотите удалить E-mail: typed@ other.test ?"));
        QVERIFY(fx.dialogs.boxes[0].question && fx.dialogs.boxes[0].warning);
        QCOMPARE(fx.dialogs.beeps, 0);

        fx.dialogs.answer = true;
        // Blank fields do not stop a delete, unlike an add or an edit.
        QCOMPARE(fx.ed.deleteAccount({}, 1), std::optional<int>(1)); // the row that moved into place
        QCOMPARE(fx.logins(), (QStringList{"a", "c"}));
        QCOMPARE(fx.ed.deleteAccount({}, 1), std::optional<int>(1)); // past the end: the window clamps to the last row
        QCOMPARE(fx.logins(), QStringList{"a"});
        QVERIFY(!checkAllAtOnceAvailable(fx.st));
        // The row returned is 0 although the list is now empty, so a caller must check the list
        // before selecting it.
        QCOMPARE(fx.ed.deleteAccount({}, 0), std::optional<int>(0));
        QVERIFY(fx.st.ListEm.empty());
        // Three confirmed deletes; the declined one made no beep.
        QCOMPARE(fx.dialogs.beeps, 3);
    }

    // Column 0 is remembered from the start, so its first click sorts descending.
    void sortOrders() {
        Fixture fx;
        fx.add("boris", "b.test", "imap.c", 993);
        fx.add("Anna", "c.test", "imap.a", 25);
        fx.add("юрий", "a.test", "imap.b", 143);
        fx.add("Яна", "a.test", "imap.b", 143);
        QVERIFY(fx.ed.sortBy(EmColLogin));
        QVERIFY(fx.ed.SortUbyvEm);
        // Case is ignored: by character code "Я" comes before "ю", which would swap these two
        // names.
        QCOMPARE(fx.logins(), (QStringList{"Яна", "юрий", "boris", "Anna"}));
        QVERIFY(fx.ed.sortBy(EmColLogin));
        QCOMPARE(fx.logins(), (QStringList{"Anna", "boris", "юрий", "Яна"}));
        QVERIFY(fx.ed.sortBy(EmColPort));
        // Another column starts ascending. Merely flipping the direction would give descending
        // here, since the second click on the login had left it ascending.
        QVERIFY(!fx.ed.SortUbyvEm);
        // Ports sort as numbers: 25, 143, 143, 993. As text, "143" would come before "25".
        QCOMPARE(fx.st.ListEm[0]->PortIMAP, 25);
        QCOMPARE(fx.st.ListEm[1]->PortIMAP, 143);
        QCOMPARE(fx.st.ListEm[3]->PortIMAP, 993);
        QVERIFY(fx.ed.sortBy(EmColHost));
        QCOMPARE(fx.st.ListEm[0]->HostIMAP, QStringLiteral("imap.a"));
        QCOMPARE(fx.st.ListEm[3]->HostIMAP, QStringLiteral("imap.c"));
        QVERIFY(fx.ed.sortBy(EmColDomain));
        QCOMPARE(fx.st.ListEm[3]->Domain, QStringLiteral("c.test"));
        QCOMPARE(fx.dialogs.beeps, 5);

        Fixture empty;
        // With nothing to sort, the click is not remembered either: the column stays 0 although
        // the port was asked for.
        QVERIFY(!empty.ed.sortBy(EmColPort));
        QCOMPARE(empty.ed.SortStolbEm, 0);
        QCOMPARE(empty.dialogs.beeps, 0);
    }

    void dropReorders_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("target");
        QTest::addColumn<QStringList>("after");
        // The target is the row where the account ends up, counted after it has been taken out:
        // "a" moved from 0 to 2 stands behind "c".
        QTest::addRow("down") << 4 << 0 << 2 << QStringList{"b", "c", "a", "d"};
        QTest::addRow("up to the top") << 4 << 3 << 0 << QStringList{"d", "a", "b", "c"};
        // A target of -1 means no row under the drop, and the order stays as it was.
        QTest::addRow("below the last row") << 4 << 1 << -1 << QStringList{"a", "b", "c", "d"};
        QTest::addRow("one account") << 1 << 0 << 0 << QStringList{"a"};
        QTest::addRow("nothing selected") << 3 << -1 << 1 << QStringList{"a", "b", "c"};
    }
    void dropReorders() {
        QFETCH(int, count);
        QFETCH(int, selected);
        QFETCH(int, target);
        QFETCH(QStringList, after);
        Fixture fx;
        for (int i = 0; i < count; ++i)
            fx.add(QString(QChar('a' + i)), "mail.test", "h", 993);
        fx.ed.moveAccount(selected, target);
        QCOMPARE(fx.logins(), after);
        QCOMPARE(fx.dialogs.beeps, 0);
    }

    void webMailAddress() {
        Fixture fx;
        QVERIFY(fx.ed.addAccount({"  mail.test ", "", "ivan", "pw", "imap", 993}));
        fx.add("b", "x.test", "h", 993);
        fx.st.ListEm[1]->UrlVhod = QStringLiteral("https://x.test/inbox?a=1 ");
        QVERIFY(fx.ed.openWebMail(0));
        QVERIFY(fx.ed.openWebMail(1));
        QVERIFY(!fx.ed.openWebMail(2));
        QCOMPARE(fx.shell.opened, (QStringList{"http://mail.test", "https://x.test/inbox?a=1 "}));
    }

    // A check works on a copy and hands its result back by Id. Sorts and moves keep the Id; an
    // edit and a delete end it, so a check that began before them reaches no account, even when a
    // new record takes the old one's place in the list.
    void checkCopyIsNotDisturbed_data() {
        QTest::addColumn<bool>("edit");
        QTest::addRow("edited during the check") << true;
        QTest::addRow("deleted and added again during the check") << false;
    }
    void checkCopyIsNotDisturbed() {
        QFETCH(bool, edit);
        Fixture fx;
        QVERIFY(fx.ed.addAccount(fields("ivan", "pw", "mail.test")));
        QVERIFY(fx.ed.addAccount(fields("petr", "pw", "mail.test")));
        // A copy by value, as a reference would change along with the list's record.
        const AListEm running = *fx.st.ListEm[0]; // what the check worker took

        QVERIFY(fx.ed.sortBy(EmColLogin)); // descending: petr, ivan
        // Puts ivan back in row 0, the row that both branches below act on.
        QVERIFY(fx.ed.moveAccount(0, 1));
        QCOMPARE(fx.st.findAccount(running.Id), fx.st.ListEm[0].get());
        if (edit) {
            // The new host and port make this another mailbox, which is what gives the record a
            // new Id; a change of password alone would keep the old one.
            QVERIFY(fx.ed.editAccount(fields("ivan", "pw", "mail.test", "new.host", 143), 0));
            QCOMPARE(running.HostIMAP, QStringLiteral("imap.example.test"));
        } else {
            QVERIFY(fx.ed.deleteAccount({}, 0));
            // Not refused as a repeat, since the old record has left the list. The new one goes to
            // the end, after petr.
            QVERIFY(fx.ed.addAccount(fields("ivan", "pw", "mail.test"))); // same address, new account
        }
        QCOMPARE(fx.st.ListEm.size(), size_t(2));
        QVERIFY(fx.st.findAccount(running.Id) == nullptr);

        // Nonzero values, so that a result landing on a wrong account would show.
        CheckResult r; // the late result of the check of the old record
        r.EmId = running.Id;
        r.KolEm = 4;
        r.ProvEm = 46000.5;
        r.Completed = true;
        applyCheckResult(fx.st, r);
        // Both accounts are checked: the late result must not fall to the neighbour either.
        for (const auto& em : fx.st.ListEm) {
            QCOMPARE(em->KolEm, 0);
            QCOMPARE(em->ProvEm, 0.0);
        }
        QCOMPARE(running.Login, QStringLiteral("ivan"));
    }

    void rowTexts() {
        AListEm em;
        // Each field gets a different text, so a column that reads the wrong field fails.
        ZapisEm({"d.test", "u", "l", "p", "h", 143}, em);
        QCOMPARE(accountColumnText(em, EmColLogin), QStringLiteral("l"));
        QCOMPARE(accountColumnText(em, EmColDomain), QStringLiteral("d.test"));
        QCOMPARE(accountColumnText(em, EmColHost), QStringLiteral("h"));
        QCOMPARE(accountColumnText(em, EmColPort), QStringLiteral("143"));
    }
};

// Runs under a QCoreApplication, without a display, so nothing in these tests may create a widget;
// the fakes stand in for the boxes and the shell.
QTEST_GUILESS_MAIN(TestAccountEditor)
#include "tst_accounteditor.moc"
