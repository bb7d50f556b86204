// The account group driven through real widgets on the offscreen platform: typing and the three
// buttons, click and double click on rows, header clicks, drag and drop, the domain box filled at
// start-up and its choice filling host and port, and "Проверять всю почту сразу".
#include "AccountsController.h"
#include "AccountsGroup.h"
#include "DataFile.h"
#include "ErrorReport.h"
#include "FakeClock.h"
#include "Fakes.h"
#include "LanguageTables.h"
#include "MachineKeyProtection.h"
#include "MailSettingsPanel.h"
#include "MemorySecretStore.h"
#include "OAuthTokens.h"
#include "WindowRig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// Used with countingGet, whose function ignores the request it is given, so nothing is sent to
// this address.
HttpsRequest someRequest() {
    HttpsRequest r;
    r.url = QStringLiteral("https://localhost:1/download/lorvumailimap.txt");
    return r;
}

// The browser sign-in of a build that offers no provider.
struct NoSignIn {
    // Members are initialised in the order they are declared, so store and clock must stay above
    // tokens, whose initialiser uses both.
    MemorySecretStore store;
    FakeClock clock;
    OAuthTokens tokens{{}, store, clock};
    FakeShell browser;
    // Built from this object's own members. Group and headersFollowTheLanguage both declare their
    // NoSignIn before the controller, so it is destroyed after it.
    AccountsController::SignIn signIn() { return {tokens, browser, clock}; }
};

// A fresh account group with its controller and fakes. Members are destroyed in reverse order: the
// controller goes first, then the top widget with its children, then the report, fakes and state
// that the controller was given. Keep c below them when adding members.
struct Group {
    AppState st;
    FakeDialogs dialogs;
    FakeShell shell;
    NoSignIn noSignIn;
    QStringList errors; // what reached the error box
    // The callback holds this pointer, and errors is declared above so that it exists whenever the
    // report runs.
    ErrorReport report{[this](const QString& text) { errors.append(text); }};
    QWidget top;
    // Not owned through this pointer: adding both widgets to the layout makes them children of
    // top, which deletes them.
    AccountsGroup* w;
    QCheckBox* Check_ProvVseSrazu;
    std::unique_ptr<AccountsController> c;
    // Raised once per call of a function made by countingGet.
    int requests = 0;

    Group() {
        // The language table is put into the state before the controller is built on that state.
        st.YazikStroki = builtInTable(0);
        auto* lay = new QVBoxLayout(&top);
        w = new AccountsGroup;
        Check_ProvVseSrazu = new QCheckBox(QStringLiteral("Проверять всю почту сразу"));
        lay->addWidget(w, 1);
        lay->addWidget(Check_ProvVseSrazu);
        c = std::make_unique<AccountsController>(st, dialogs, shell, report, *w, Check_ProvVseSrazu, noSignIn.signIn());
        // Shown at a fixed size so that rows and header sections have real rectangles, from which
        // the tests compute their mouse positions.
        top.resize(535, 500);
        top.show();
    }
    // Makes a download function that counts its calls. A null body means failure with the error
    // "offline"; an empty but not null body would count as success. The body is copied into the
    // function, but the counter is reached through this, so the function must not outlive the
    // Group.
    HttpsGetFn countingGet(const QByteArray& body) {
        return [this, body](const HttpsRequest&) {
            ++requests;
            HttpsResponse r;
            r.ok = !body.isNull();
            r.body = body;
            r.error = r.ok ? QString() : QStringLiteral("offline");
            return r;
        };
    }
    // Sets all five fields, so nothing loaded from an earlier row is left over. setEditText
    // changes the text of the domain box without choosing one of its items.
    void type(const QString& login, const QString& parol, const QString& domain, const QString& host, int port) {
        w->Edit_PNLogin->setText(login);
        w->PasswordEdit_PNParol->setText(parol);
        w->Combo_PNDomain->setEditText(domain);
        w->Edit_PNHostIMAP->setText(host);
        w->Spin_PNPortIMAP->setValue(port);
    }
    // The centre of the login cell, in viewport coordinates. The row must exist, since an invalid
    // index has an empty rectangle.
    QPoint rowPoint(int row) const { return w->ListView_Em->visualRect(c->model()->index(row, 0)).center(); }
    // The event goes to the viewport, not to the view itself: the viewport receives the mouse in
    // an item view, and visualRect is relative to it.
    void clickRow(int row) { QTest::mouseClick(w->ListView_Em->viewport(), Qt::LeftButton, {}, rowPoint(row)); }
    // The displayed text, so ports are compared as strings such as "993".
    QString cell(int row, int col) const { return c->model()->index(row, col).data().toString(); }
    // Reads the rows from top to bottom through the model, so the result shows the order on screen
    // and not that of the state's own list.
    QStringList logins() const {
        QStringList l;
        for (int r = 0; r < c->model()->rowCount(); ++r)
            l << cell(r, 0);
        return l;
    }
    // -1 when no row is selected.
    int selected() const { return c->selectedRow(); }
};
} // namespace

// Qt Test runs each private slot as a separate test. Each one builds its own Group or window, so
// the tests share no state and need no order. A slot ending in _data supplies the rows for the
// slot with the same name without the ending.
class TestAccountsGroup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsEmpty() {
        Group g;
        QCOMPARE(g.w->Spin_PNPortIMAP->value(), 993);
        // A spin box clamps a value outside its range, so asking for 123456 shows the upper limit:
        // 99999.
        g.w->Spin_PNPortIMAP->setValue(123456);
        QCOMPARE(g.w->Spin_PNPortIMAP->value(), 99999);
        QCOMPARE(g.w->PasswordEdit_PNParol->echoMode(), QLineEdit::Password);
        QCOMPARE(g.c->model()->rowCount(), 0);
        // The check box needs at least two accounts. The next test passes through one, two, one
        // and none.
        QVERIFY(!g.Check_ProvVseSrazu->isEnabled());
        QCOMPARE(g.c->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Логин"));
        QCOMPARE(g.c->model()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Порт IMAP"));
    }

    // One Group is carried through the whole sequence, so each step depends on the rows, selection
    // and field contents left by the step before.
    void addEditDeleteThroughTheButtons() {
        Group g;
        g.type("ivan", "pw", "mail.test", "imap.mail.test", 993);
        // mouseClick delivers the press and release before it returns, so the result can be
        // checked on the next line.
        QTest::mouseClick(g.w->Button_Dobav, Qt::LeftButton);
        QCOMPARE(g.logins(), QStringList{"ivan"});
        QCOMPARE(g.selected(), 0);
        QVERIFY(!g.Check_ProvVseSrazu->isEnabled());

        // Port 0 is kept and shown as typed; it is not replaced by 993.
        g.type("petr", "pw", "mail.test", "imap.mail.test", 0);
        QTest::mouseClick(g.w->Button_Dobav, Qt::LeftButton);
        QCOMPARE(g.logins(), (QStringList{"ivan", "petr"}));
        QCOMPARE(g.selected(), 1); // the new account, at the end
        QCOMPARE(g.cell(1, 3), QStringLiteral("0"));
        QVERIFY(g.Check_ProvVseSrazu->isEnabled());

        // A repeat (case ignored) is refused with the warning.
        g.type("IVAN", "PW", "Mail.Test", "other", 143);
        // Host and port differ from those of the first account and the add is still refused, so
        // they do not make an account distinct. The warning quotes the address as just typed, not
        // as stored.
        QTest::mouseClick(g.w->Button_Dobav, Qt::LeftButton);
        QCOMPARE(g.c->model()->rowCount(), 2);
        QCOMPARE(g.dialogs.boxes.size(), 1);
        QCOMPARE(g.dialogs.boxes[0].text, QStringLiteral("IVAN@Mail.Test уже существует в списке"));

        // Click loads the row, edit changes only the host.
        g.clickRow(0);
        // The fields still held the refused "IVAN" entry, so the lower-case login proves that the
        // click loaded the row.
        QCOMPARE(g.w->Edit_PNLogin->text(), QStringLiteral("ivan"));
        QCOMPARE(g.w->Combo_PNDomain->currentText(), QStringLiteral("mail.test"));
        QCOMPARE(g.w->PasswordEdit_PNParol->text(), QStringLiteral("pw"));
        g.w->Edit_PNHostIMAP->setText("imap2.mail.test");
        QTest::mouseClick(g.w->Button_Redakt, Qt::LeftButton);
        QCOMPARE(g.cell(0, 2), QStringLiteral("imap2.mail.test"));
        QCOMPARE(g.selected(), 0);
        // Still the one warning from the repeat: an edit that keeps login and domain opens no box.
        QCOMPARE(g.dialogs.boxes.size(), 1);

        // Delete the last row: the new last row is selected; the only one: nothing is.
        g.clickRow(1);
        QTest::mouseClick(g.w->Button_Udal, Qt::LeftButton);
        // The confirmation names the account being deleted. The row then goes although this test
        // does not set dialogs.answer, so the fake agrees unless told otherwise.
        QCOMPARE(g.dialogs.boxes.last().text,
                 QStringLiteral("Вы действительно хотите удалить E-mail: petr@mail.test ?"));
        QCOMPARE(g.logins(), QStringList{"ivan"});
        QCOMPARE(g.selected(), 0);
        QVERIFY(!g.Check_ProvVseSrazu->isEnabled());
        // No row is clicked first: the deletion before it has already selected row 0, and this
        // click acts on that selection.
        QTest::mouseClick(g.w->Button_Udal, Qt::LeftButton);
        QCOMPARE(g.c->model()->rowCount(), 0);
        QCOMPARE(g.selected(), -1);
        QVERIFY(!g.Check_ProvVseSrazu->isEnabled());
    }

    void doubleClickOpensWebMail() {
        Group g;
        g.type("ivan", "pw", "  mail.test ", "imap", 993);
        g.w->Combo_PNDomain->setEditText("  mail.test ");
        QTest::mouseClick(g.w->Button_Dobav, Qt::LeftButton);
        QTest::mouseClick(g.w->ListView_Em->viewport(), Qt::LeftButton, {}, g.rowPoint(0)); // the press before it
        QTest::mouseDClick(g.w->ListView_Em->viewport(), Qt::LeftButton, {}, g.rowPoint(0));
        // The list holds exactly one address, so the single click before the double click opened
        // nothing.
        QCOMPARE(g.shell.opened, QStringList{"http://mail.test"});
    }

    void headerClicksSort() {
        Group g;
        // The ports tell number order from text order: as text "143" comes before "25", as numbers
        // 25 comes first.
        for (auto [login, port] : {std::pair{"boris", 993}, {"anna", 25}, {"vera", 143}}) {
            g.type(login, "pw", "mail.test", "imap", port);
            QTest::mouseClick(g.w->Button_Dobav, Qt::LeftButton);
        }
        QHeaderView* header = g.w->ListView_Em->horizontalHeader();
        // Clicks five pixels inside the left edge of the section, at half height. A press right on
        // the border between two sections can start a resize instead of a click.
        auto clickHeader = [&](int section) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
        };
        // The first click on the login header sorts from Z to A and the second one turns the order
        // round.
        clickHeader(0);
        QCOMPARE(g.logins(), (QStringList{"vera", "boris", "anna"}));
        // vera was added last, so she was selected in row 2 before the sort and must be selected
        // in row 0 after it.
        QCOMPARE(g.selected(), 0); // the highlight moves with its account
        clickHeader(0);
        QCOMPARE(g.logins(), (QStringList{"anna", "boris", "vera"}));
        // Unlike the login column, the port column sorts upwards on its first click.
        clickHeader(3);
        QCOMPARE((QStringList{g.cell(0, 3), g.cell(1, 3), g.cell(2, 3)}), (QStringList{"25", "143", "993"}));
    }

    void dragAndDrop() {
        Group g;
        for (const char* login : {"a", "b", "c"}) {
            g.type(login, "pw", "mail.test", "imap", 993);
            QTest::mouseClick(g.w->Button_Dobav, Qt::LeftButton);
        }
        // Only the list itself is accepted as the source of a drag; another widget of the group or
        // no widget at all is refused.
        QVERIFY(g.c->ListView_EmDragOver(g.w->ListView_Em));
        QVERIFY(!g.c->ListView_EmDragOver(g.w->Edit_PNLogin));
        QVERIFY(!g.c->ListView_EmDragOver(nullptr));

        g.clickRow(0);
        // The drop handler gets just a point, so the row that moves is the selected one. Row 0
        // dropped on row 2 ends at row 2: a, b, c becomes b, c, a.
        g.c->ListView_EmDragDrop(g.rowPoint(2));
        QCOMPARE(g.logins(), (QStringList{"b", "c", "a"}));
        QCOMPARE(g.selected(), 2);

        // A drop that did not start in the list (here: no drag source at all) is refused.
        QMimeData md;
        // The data carries the list's own format, so the refusal comes from the missing source and
        // not from an unknown type. An event built by hand, with no drag running, has a null
        // source.
        md.setData(VirtualListModel::kRowMimeType, "0");
        QDropEvent drop(QPointF(g.rowPoint(2)), Qt::MoveAction, &md, Qt::LeftButton, {});
        QApplication::sendEvent(g.w->ListView_Em->viewport(), &drop);
        QVERIFY(!drop.isAccepted());
        QCOMPARE(g.logins(), (QStringList{"b", "c", "a"}));

        // Below the last row: nothing changes.
        g.c->ListView_EmDragDrop(QPoint(10, g.w->ListView_Em->viewport()->height() - 2));
        // The drop point was two pixels above the bottom of the viewport, far below three rows, so
        // it hit no row.
        QCOMPARE(g.logins(), (QStringList{"b", "c", "a"}));
        QCOMPARE(g.dialogs.beeps, 3); // the three adds; a drop is silent
    }

    // After a reorder the highlight and the fields show one account, and Edit and Delete act on
    // it: ivan (993), petr (143) and anna (25), in that order, one of them chosen first.
    void reorderKeepsTheChoice_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("byClick"); // chosen by a click (fields filled) or by the keyboard
        QTest::addColumn<QString>("reorder");
        QTest::addColumn<QStringList>("order");
        // Row 2 dropped on row 0 pushes the others down: ivan, petr, anna becomes anna, ivan,
        // petr.
        QTest::addRow("the third dragged to the top")
            << "anna" << true << "drag" << QStringList{"anna", "ivan", "petr"};
        QTest::addRow("the third chosen by keys, dragged to the top")
            << "anna" << false << "drag" << QStringList{"anna", "ivan", "petr"};
        // ivan moves from row 0 to row 1 here, so a selection that merely kept its row number
        // would now point at petr.
        QTest::addRow("sorted by login, Z to A") << "ivan" << true << "login" << QStringList{"petr", "ivan", "anna"};
        // In number order 25, 143, 993 the chosen anna moves from row 2 to row 0.
        QTest::addRow("sorted by port") << "anna" << true << "port" << QStringList{"anna", "petr", "ivan"};
    }
    void reorderKeepsTheChoice() {
        QFETCH(QString, chosen);
        QFETCH(bool, byClick);
        QFETCH(QString, reorder);
        QFETCH(QStringList, order);
        Group g;
        for (auto [login, port] : {std::pair{"ivan", 993}, {"petr", 143}, {"anna", 25}}) {
            g.type(login, "pw", "example.test", "imap.example.test", port);
            QTest::mouseClick(g.w->Button_Dobav, Qt::LeftButton);
        }
        const int at = int(g.logins().indexOf(chosen));
        if (byClick) {
            g.clickRow(at);
        } else {
            // For anna, at is 2, so row (2 + 1) % 3 = 0 is clicked and ivan fills the fields. The
            // next line moves the selection to anna without a mouse click.
            g.clickRow((at + 1) % 3); // the fields show another account
            g.w->ListView_Em->selectRecordRow(at, true);
        }
        if (reorder == "drag") {
            // The selected row is the one moved, so the keyboard case drags the chosen account and
            // not the one last clicked.
            g.c->ListView_EmDragDrop(g.rowPoint(0));
        } else {
            QHeaderView* header = g.w->ListView_Em->horizontalHeader();
            const int section = reorder == "login" ? 0 : 3;
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
        }
        QCOMPARE(g.logins(), order);
        // The highlight and the login field are checked apart, because either could stay behind
        // with another account. Edit and Delete below rely on both.
        QCOMPARE(g.cell(g.selected(), 0), chosen);
        QCOMPARE(g.w->Edit_PNLogin->text(), chosen);

        g.w->Edit_PNHostIMAP->setText("changed.example.test");
        QTest::mouseClick(g.w->Button_Redakt, Qt::LeftButton);
        // Exactly the chosen account gets the new host; the other two rows must keep theirs,
        // wherever the reorder put them.
        for (int row = 0; row < 3; ++row)
            QCOMPARE(g.cell(row, 2), QString(g.cell(row, 0) == chosen ? "changed.example.test" : "imap.example.test"));
        QCOMPARE(g.cell(g.selected(), 0), chosen);

        g.dialogs.answer = true;
        QTest::mouseClick(g.w->Button_Udal, Qt::LeftButton);
        QCOMPARE(g.dialogs.boxes.last().text,
                 "Вы действительно хотите удалить E-mail: " + chosen + QStringLiteral("@example.test ?"));
        QStringList left = order;
        left.removeOne(chosen);
        QCOMPARE(g.logins(), left);
        // The state's own list is checked besides the model: the deletion and the new order must
        // have reached the data, not just the view.
        QCOMPARE(g.st.ListEm.size(), size_t(2));
        for (int row = 0; row < 2; ++row)
            QCOMPARE(g.st.ListEm[size_t(row)]->Login, left[row]);
    }

    // Start-up: a directory that came with the data file is not downloaded again.
    void startupWithALoadedDirectorySendsNoRequest() {
        // A data file saved with a directory and two accounts, read back as start-up does.
        QTemporaryDir dir;
        // The identity file and the key file both lie in the temporary folder, so the test does
        // not depend on the machine it runs on.
        QFile machineId(dir.filePath("machine-id"));
        QVERIFY(machineId.open(QIODevice::WriteOnly) && machineId.write("0123456789abcdef0123456789abcdef\n") > 0);
        // Closing writes the buffered text to disk before the file is used by its name.
        machineId.close();
        // The same object protects the file on saving and opens it on reading.
        MachineKeyProtection protection(dir.filePath("account.key"), machineId.fileName());
        const QString path = dir.filePath("Posl.kvd");
        {
            // The saved state ends with this block, so whatever appears in the group later has
            // come through the file.
            AppState saved;
            saved.ListImap.push_back(std::make_unique<AListImap>(AListImap{"a.test", "imap.a.test", 993}));
            // An entry with neither domain nor host must survive saving and loading: it counts
            // among the three items and later clears the host field.
            saved.ListImap.push_back(std::make_unique<AListImap>(AListImap{"", "", 993}));
            saved.ListImap.push_back(std::make_unique<AListImap>(AListImap{"c.test", "imap.c.test", 143}));
            for (const char* login : {"x", "y"}) {
                auto em = saved.newAccount();
                // Filled while em still owns the account; after the move below em is empty.
                ZapisEm({"mail.test", "", login, "pw", "imap.mail.test", 993}, *em);
                saved.ListEm.push_back(std::move(em));
            }
            QVERIFY(ZapisDannyh(saved, path, protection));
        }
        Group g;
        QCOMPARE(ReadDataFile(path, g.st, protection).status, DataFileReadResult::Read);
        QCOMPARE(g.st.ListImap.size(), size_t(3));
        // The function would deliver "z.test", so an unwanted download would show both in the
        // counter and in the number of items.
        g.c->fillAtStartup(someRequest(), g.countingGet("z.test"));
        QCOMPARE(g.requests, 0);
        QCOMPARE(g.w->Combo_PNDomain->count(), 3);
        QCOMPARE(g.w->Combo_PNDomain->itemText(2), QStringLiteral("c.test"));
        // QComboBox makes the first item added to an empty box current by itself, so the fill has
        // to leave the field empty on purpose.
        QVERIFY(g.w->Combo_PNDomain->currentText().isEmpty());
        // The controller was built while the list was still empty; after the fill it must show
        // both loaded accounts.
        QCOMPARE(g.c->model()->rowCount(), 2);
        QVERIFY(g.Check_ProvVseSrazu->isEnabled());

        // Choosing the third domain fills host and port; the empty item clears the host.
        g.type("login", "pw", "", "typed.host", 1);
        g.w->Combo_PNDomain->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, which is kept for a choice made by the user, so
        // the signal is sent by hand.
        Q_EMIT g.w->Combo_PNDomain->activated(2);
        QCOMPARE(g.w->Edit_PNHostIMAP->text(), QStringLiteral("imap.c.test"));
        QCOMPARE(g.w->Spin_PNPortIMAP->value(), 143);
        QCOMPARE(g.w->Edit_PNLogin->text(), QStringLiteral("login"));
        // Item 1 is the empty entry. Its host replaces "imap.c.test" with nothing and its port
        // brings 143 back to 993; the host is not left as it was.
        g.w->Combo_PNDomain->setCurrentIndex(1);
        Q_EMIT g.w->Combo_PNDomain->activated(1);
        QVERIFY(g.w->Edit_PNHostIMAP->text().isEmpty());
        QCOMPARE(g.w->Spin_PNPortIMAP->value(), 993);
    }

    void startupDownloadsAnEmptyDirectoryInOrder() {
        Group g;
        const QByteArray file = "one.test                     imap.one.test                           993\n"
                                "two.test\n"
                                "three.test\n";
        // The state has no directory this time, so the function is called, and called once.
        g.c->fillAtStartup(someRequest(), g.countingGet(file));
        QCOMPARE(g.requests, 1);
        QCOMPARE(g.w->Combo_PNDomain->count(), 3);
        QCOMPARE(g.w->Combo_PNDomain->itemText(0), QStringLiteral("one.test"));
        QCOMPARE(g.w->Combo_PNDomain->itemText(2), QStringLiteral("three.test"));
        QVERIFY(g.w->Combo_PNDomain->currentText().isEmpty());
        // The check box follows the number of accounts; a filled directory alone does not enable
        // it.
        QVERIFY(!g.Check_ProvVseSrazu->isEnabled());

        // Typing a domain and pressing Enter adds no item: the items mirror the directory.
        g.w->Combo_PNDomain->setFocus();
        g.w->Combo_PNDomain->setEditText("typed.test");
        // By default an editable QComboBox inserts the typed text as a new item on Enter, which
        // would break the match between item numbers and directory entries.
        QTest::keyClick(g.w->Combo_PNDomain, Qt::Key_Return);
        QCOMPARE(g.w->Combo_PNDomain->count(), 3);
    }

    // The settings fill hands the domains over as a list: appended in order, the field stays as typed.
    void domainsHandedOverByTheSettingsFill() {
        Group g;
        // Typed before any item exists: the first item added would otherwise become current and
        // overwrite this text.
        g.w->Combo_PNDomain->setEditText("typed");
        g.c->addDomains({"a.test", "b.test"});
        QCOMPARE(g.w->Combo_PNDomain->count(), 2);
        QCOMPARE(g.w->Combo_PNDomain->itemText(1), QStringLiteral("b.test"));
        QCOMPARE(g.w->Combo_PNDomain->currentText(), QStringLiteral("typed"));
    }

    // The whole window: its first paint fills the domain box from the directory file shipped in
    // the program's folder (no host is built in, or the download failed), and the group works.
    void inTheMainWindow() {
        if (!directoryUrl().isEmpty())
            QSKIP("this build downloads the directory from its host");
        WindowRig rig;
        // The copy must be in place before the window is created and painted, since the directory
        // is read then. QFile::copy returns false if the target already exists.
        QVERIFY(QFile::copy(QStringLiteral(LORVU_SOURCE_DIR "/resources/files/lorvumailimap.txt"),
                            rig.prog.filePath("lorvumailimap.txt")));
        TAAForm1& form = rig.create();
        QVERIFY(rig.showAndWait());

        AccountsGroup* g = form.parts().GroupBox_NastrEm;
        // A lower bound, so the shipped list can grow without a change here.
        QVERIFY(g->Combo_PNDomain->count() >= 20);
        QCOMPARE(g->Combo_PNDomain->itemText(0), QStringLiteral("gmail.com"));
        QVERIFY(g->Combo_PNDomain->currentText().isEmpty());
        QVERIFY(!form.parts().Panel_Nastr->Check_ProvVseSrazu->isEnabled());

        g->Combo_PNDomain->setCurrentIndex(0);
        Q_EMIT g->Combo_PNDomain->activated(0);
        QCOMPARE(g->Edit_PNHostIMAP->text(), QStringLiteral("imap.gmail.com"));
        // Domain, host and port stay as the chosen entry set them; each account needs just its own
        // login and password.
        for (const char* login : {"ivan", "petr"}) {
            g->Edit_PNLogin->setText(login);
            g->PasswordEdit_PNParol->setText("pw");
            QTest::mouseClick(g->Button_Dobav, Qt::LeftButton);
        }
        QCOMPARE(form.state().ListEm.size(), size_t(2));
        QCOMPARE(g->ListView_Em->model()->rowCount(), 2);
        QCOMPARE(g->ListView_Em->selectedRow(), 1);
        QVERIFY(form.parts().Panel_Nastr->Check_ProvVseSrazu->isEnabled());
    }

    // The language may have set the headers before the account model replaces the view's own.
    void headersFollowTheLanguage() {
        AppState st;
        FakeDialogs dialogs;
        FakeShell shell;
        AccountsGroup group;
        // Set on the model the view has before any controller exists. The controller must carry
        // this text over when it installs its own model.
        group.ListView_Em->model()->setHeaderData(0, Qt::Horizontal, QStringLiteral("Лагін"));
        // The test fails if the controller reports anything. QFAIL leaves just this callback, not
        // the test function.
        const ErrorReport report([](const QString& text) { QFAIL(qPrintable(text)); });
        NoSignIn noSignIn;
        // The check box is optional: the controller is built here with a null pointer for it.
        AccountsController c(st, dialogs, shell, report, group, nullptr, noSignIn.signIn());
        QCOMPARE(group.ListView_Em->model(), c.model());
        QCOMPARE(c.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Лагін"));
        // Column 1 was not renamed, so it keeps its default text beside the translated column 0.
        QCOMPARE(c.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Домен"));
        // A language change after the replacement must work too, and is read back through the
        // view.
        QVERIFY(c.model()->setHeaderData(2, Qt::Horizontal, QStringLiteral("Хост")));
        QCOMPARE(group.ListView_Em->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Хост"));
        QCOMPARE(group.ListView_Em->columnWidth(0), 150);
    }
};

// Creates a QApplication, which widgets need, and runs the slots. The .moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestAccountsGroup)
#include "tst_accountsgroup.moc"
