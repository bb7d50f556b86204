// The components the window is built from: the alert window and its HTML subset, the tray and
// its pictures, the skins, the message boxes, the list views and the desktop "open" address.
#include "AlertWindow.h"
#include "DesktopShell.h"
#include "PackTexts.h"
#include "Pictures.h"
#include "SilentSound.h"
#include "SkinMessage.h"
#include "Skins.h"
#include "SystemTray.h"
#include "VirtualListView.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

// Tests one widget or helper at a time, without the whole window: each test builds its own
// component, feeds it and reads back what it shows. A slot ending in _data fills a table, and Qt
// then runs the slot of the same name once per row, where QFETCH reads the columns by name. Most
// state is local, but the application palette, the tool tip and the language set through PackTexts
// belong to the process and outlive a test. Modal boxes block their caller, so those tests put a
// timer in place first and answer the box from inside its own event loop.
class TestComponents : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs a message with the HTML expected for it: a tag in one of the accepted forms
    // passes unchanged, and other markup is escaped so that it shows as text.
    void alertHtmlSubset_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::addRow("bold and breaks kept") << "a <b>B</b><br>c<BR/>"
                                              << "a <b>B</b><br>c<BR/>";
        QTest::addRow("centred paragraph kept") << "<p align=\"center\">x</p>"
                                                << "<p align=\"center\">x</p>";
        QTest::addRow("centred line in a full-width block kept")
            << "<div width=\"100%\"><p align=\"center\"><b>x</b></p></div>"
            << "<div width=\"100%\"><p align=\"center\"><b>x</b></p></div>";
        // Two breaks follow the block and one comes out, because the closing block already ends
        // its line and the first break would add an empty one. The two breaks between x and y both
        // stay, since only text stands before them.
        QTest::addRow("first break after a block is the block's own line end")
            << "<div width=\"100%\"><p align=\"center\">d</p></div><br><br>x<br><br>y"
            << "<div width=\"100%\"><p align=\"center\">d</p></div><br>x<br><br>y";
        // The div rows above pass with a width, this one fails with a style: a tag is accepted
        // together with its attributes, not by its name alone.
        QTest::addRow("block with a style is not the subset") << "<div style=\"display:none\">"
                                                              << "&lt;div style=\"display:none\"&gt;";
        QTest::addRow("picture shown as text") << "<img src=\"/etc/passwd\">"
                                               << "&lt;img src=\"/etc/passwd\"&gt;";
        // The closing tag is escaped along with the opening one, so no unpaired end tag is left in
        // the output.
        QTest::addRow("link shown as text") << "<a href=\"http://x\">y</a>"
                                            << "&lt;a href=\"http://x\"&gt;y&lt;/a&gt;";
        QTest::addRow("paragraph with a style is not the subset") << "<p style=\"font-size:90px\">"
                                                                  << "&lt;p style=\"font-size:90px\"&gt;";
        QTest::addRow("lone angle brackets") << "1 < 2 > 0"
                                             << "1 &lt; 2 &gt; 0";
        // Text that is already an entity is not escaped a second time; otherwise the reader would
        // see the entity's code in place of its character.
        QTest::addRow("entities pass") << "&amp;&lt;"
                                       << "&amp;&lt;";
    }
    void alertHtmlSubset() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(RenderAlertHtml(in), out);
    }

    void reminderLinesFitTheSmallestAlert() {
        // Date line, two breaks and the text, each line centred in a full-width block: all of it
        // must show in the smallest alert without scrolling.
        AlertWindow a;
        // The smallest size in the alertSizes table, expected there for an alert without text on a
        // full HD screen.
        a.resize(400, 120);
        const QString line = QStringLiteral("<div width=\"100%\"><p align=\"center\"><b>%1</b></p></div>");
        a.addMessage(line.arg(QStringLiteral("15.12.2026 09:08:27")) + QStringLiteral("<br><br>") +
                     line.arg(QStringLiteral("Позвонить маме")));
        a.setCurrentIndex(0);
        a.showAlert();
        QLabel* text = a.messageLabel();
        // Applies the pending layout now. Otherwise the sizes read below could still be those from
        // before the resize and the new text.
        a.layout()->activate();
        // The height of wrapped text depends on its width, so it is asked for at the width of the
        // parent, the area that has to hold the label. The label's own height would prove nothing,
        // as it may be larger than what shows.
        const int need = text->heightForWidth(text->parentWidget()->width());
        const int room = text->parentWidget()->height();
        QVERIFY2(need <= room, qPrintable(QStringLiteral("needs %1 px, has %2").arg(need).arg(room)));
    }

    // Walks one alert through showing, paging, clicking, deleting and closing. The steps build on
    // each other: the index and the count left by one block are the starting point of the next.
    void alertStackAndEvents() {
        AlertWindow a;
        QSignalSpy clicked(&a, &AlertWindow::messageClicked);
        QSignalSpy closed(&a, &AlertWindow::closeClicked);
        QSignalSpy deleted(&a, &AlertWindow::messageDeleted);
        // An alpha of 200 on a scale of 0 to 255, an opacity of about 0.78.
        QCOMPARE(a.windowOpacity(), 200 / 255.0);
        QCOMPARE(a.previousButton()->toolTip(), QStringLiteral("Предыдущее"));
        QCOMPARE(a.nextButton()->toolTip(), QStringLiteral("Следующее"));
        QCOMPARE(a.closeButton()->toolTip(), QStringLiteral("Закрыть"));
        QCOMPARE(a.deleteButton()->toolTip(), QStringLiteral("Удалить"));
        for (const char* m : {"one", "<b>two</b>", "three"})
            a.addMessage(QString::fromLatin1(m));
        // Indexes count from 0 and the position text from 1, so index 2 of three messages reads as
        // the third, and there is no next message to go to.
        a.setCurrentIndex(2);
        a.showAlert();
        QCOMPARE(a.count(), 3);
        QCOMPARE(a.positionText(), QStringLiteral("3 из 3"));
        QVERIFY(!a.nextButton()->isEnabled());
        a.previousButton()->click();
        QCOMPARE(a.currentIndex(), 1);
        // Only the end is compared, which leaves the label free to put markup of its own before
        // the message.
        QVERIFY(a.messageLabel()->text().endsWith(QStringLiteral("<b>two</b>")));
        QTest::mouseClick(a.messageLabel(), Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked[0][0].toInt(), 1);

        // Deleting index 1 of "one", two, "three" moves "three" from index 2 to 1. The current
        // index therefore stays at 1 and now means another message; the signal carries the index
        // the deleted one had.
        a.deleteButton()->click();
        QCOMPARE(deleted.size(), 1);
        QCOMPARE(deleted[0][0].toInt(), 1);
        QCOMPARE(a.count(), 2);
        QCOMPARE(a.message(1), QStringLiteral("three"));
        QCOMPARE(a.currentIndex(), 1); // the next message moved into place

        a.closeButton()->click();
        QCOMPARE(closed.size(), 1);
        QVERIFY(!a.isAlertVisible());
        QCOMPARE(a.count(), 2); // closing keeps the messages

        a.setCurrentIndex(7); // out of range: ignored
        QCOMPARE(a.currentIndex(), 1);
        // Two messages are left and the last is current. The first click removes it, so the index
        // has to step back for the second click to have a message to delete; after that the list
        // is empty and the index is -1. The alert was closed above, but click() also works on a
        // hidden button as long as it is enabled.
        a.deleteButton()->click();
        a.deleteButton()->click();
        QCOMPARE(a.count(), 0);
        QCOMPARE(a.currentIndex(), -1);
        QVERIFY(!a.isAlertVisible());
        // One deletion before the alert was closed and two after it, each reported once.
        QCOMPARE(deleted.size(), 3);
    }

    // The alert never becomes the active window (it must not take the focus from what the user
    // is typing in), yet hovering over its buttons shows their hints.
    void alertHintsWhileInactive_data() {
        // The button column holds the object name by which the test finds the button.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("hint");
        QTest::addRow("previous") << "AlertPrevious" << QStringLiteral("Предыдущее");
        QTest::addRow("next") << "AlertNext" << QStringLiteral("Следующее");
        QTest::addRow("close") << "AlertClose" << QStringLiteral("Закрыть");
        QTest::addRow("delete") << "AlertDelete" << QStringLiteral("Удалить");
    }
    void alertHintsWhileInactive() {
        QFETCH(QString, button);
        QFETCH(QString, hint);
        AlertWindow a;
        for (const char* m : {"one", "two", "three"})
            a.addMessage(QString::fromLatin1(m));
        // The middle one of three messages has a neighbour on both sides, so neither arrow is at
        // the end of its range, where the next button would be disabled.
        a.setCurrentIndex(1);
        a.showAlert();
        QVERIFY(QTest::qWaitForWindowExposed(&a));
        QWidget elsewhere; // the window the user works in
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        // By default Qt shows tool tips only in the active window; a window has to ask for them
        // with Qt::WA_AlwaysShowToolTips to get them while inactive. The hover below proves
        // something only when the alert is known to be inactive.
        QVERIFY(!a.isActiveWindow());
        auto* b = a.findChild<QToolButton*>(button);
        QVERIFY(b);
        // The tool tip is one for the whole application, so one left from an earlier row would
        // satisfy the visibility check at once. The new hint comes after a hover delay, hence the
        // polling below.
        QToolTip::hideText();
        QTest::mouseMove(b, b->rect().center());
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), hint);
        QToolTip::hideText();
    }

    // "Очистить сообщения" leaves nothing to show: the alert goes, and "Показать" does not bring
    // back an empty frame; a new message shows it again.
    void alertWithoutMessagesHides() {
        AlertWindow a;
        a.addMessage("one");
        a.showAlert();
        QVERIFY(a.isAlertVisible());
        a.clearMessages();
        QVERIFY(!a.isAlertVisible());
        a.showAlert();
        QVERIFY(!a.isAlertVisible());
        a.addMessage("two");
        a.showAlert();
        QVERIFY(a.isAlertVisible());
        // The cleared message no longer counts, and the new one became the current message without
        // a call to setCurrentIndex.
        QCOMPARE(a.positionText(), QStringLiteral("1 из 1"));
    }

    void alertPlacedBottomRight() {
        AlertWindow a;
        a.setAlertSize(QSize(400, 120));
        a.addMessage("x");
        a.showAlert();
        // The available area leaves out taskbars and panels, so the alert has to stand clear of
        // them. QRect::bottomRight is the last pixel inside the rectangle on both sides of the
        // comparison, so there is no offset of one pixel to allow for.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(a.geometry().bottomRight(), area.bottomRight());
        QCOMPARE(a.size(), QSize(400, 120));
    }

    // The number is an index in the skin list that skinTable checks. Styles are coarser than
    // skins: 43 and 45 share one, and so do 44 and 47. An index without a style of its own falls
    // back to "Terminal", as 52, just past the Office 2013 skins, and 0 show.
    void alertStyles_data() {
        QTest::addColumn<int>("skin");
        QTest::addColumn<QString>("style");
        QTest::addRow("42") << 42 << "Office 2007 Luna";
        QTest::addRow("43") << 43 << "Office 2010 Black";
        QTest::addRow("44") << 44 << "Office 2010 Silver";
        QTest::addRow("45") << 45 << "Office 2010 Black";
        QTest::addRow("46") << 46 << "Office 2010 Blue";
        QTest::addRow("47") << 47 << "Office 2010 Silver";
        QTest::addRow("48") << 48 << "Office 2013 White";
        QTest::addRow("51") << 51 << "Office 2013 White";
        QTest::addRow("77") << 77 << "Windows 7";
        QTest::addRow("80") << 80 << "Windows 8";
        QTest::addRow("81, the default") << 81 << "Terminal";
        QTest::addRow("52") << 52 << "Terminal";
        QTest::addRow("0") << 0 << "Terminal";
    }
    void alertStyles() {
        QFETCH(int, skin);
        QFETCH(QString, style);
        QCOMPARE(Skins::alertStyle(skin), style);
    }

    void alertSizes_data() {
        QTest::addColumn<bool>("text");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("size");
        // With text the expected sizes fit a quarter of the screen's width and a seventh of its
        // height, rounded down, but not less than 500 by 150. Here 1920 / 4 = 480 is raised to
        // 500, and 1080 / 7 = 154.
        QTest::addRow("text, full HD: minimum width") << true << QSize(1920, 1080) << QSize(500, 154);
        QTest::addRow("text, small screen: minimums") << true << QSize(1024, 768) << QSize(500, 150);
        // Both values are above the minimums: 2560 / 4 = 640 and 1440 / 7 = 205.
        QTest::addRow("text, 2560x1440") << true << QSize(2560, 1440) << QSize(640, 205);
        // Without text the sizes fit a fifth of the width and a ninth of the height: 1920 / 5 =
        // 384 is raised to 400, and 1080 / 9 is exactly 120.
        QTest::addRow("no text, full HD") << false << QSize(1920, 1080) << QSize(400, 120);
        // 2560 / 5 = 512 and 1440 / 9 = 160, both above 400 by 120.
        QTest::addRow("no text, 2560x1440") << false << QSize(2560, 1440) << QSize(512, 160);
    }
    void alertSizes() {
        QFETCH(bool, text);
        QFETCH(QSize, screen);
        QFETCH(QSize, size);
        QCOMPARE(Skins::alertSize(text, screen), size);
    }

    void skinTable() {
        QSet<QString> names;
        for (int i = 0; i < Skins::kCount; ++i) {
            QVERIFY(!Skins::name(i).isEmpty());
            names.insert(Skins::name(i));
            // Text always contrasts with what it sits on.
            const QPalette p = Skins::palette(i);
            // Lightness runs from 0 to 255, and the absolute difference serves light and dark
            // skins alike: dark text on light and light text on dark both have to be more than 100
            // apart.
            const auto gap = [&](QPalette::ColorRole fg, QPalette::ColorRole bg) {
                return qAbs(p.color(fg).lightness() - p.color(bg).lightness());
            };
            QVERIFY2(gap(QPalette::WindowText, QPalette::Window) > 100, qPrintable(Skins::name(i)));
            QVERIFY2(gap(QPalette::Text, QPalette::Base) > 100, qPrintable(Skins::name(i)));
        }
        // The set drops duplicates, so it is as large as the list only if no two skins share a
        // name.
        QCOMPARE(names.size(), Skins::kCount);
        QCOMPARE(Skins::kCount, 87);
        QCOMPARE(Skins::name(42), QStringLiteral("Office 2007 Blue"));
        QCOMPARE(Skins::name(51), QStringLiteral("Office 2013 Purple"));
        QCOMPARE(Skins::name(77), QStringLiteral("Windows 7 Blue"));
        QCOMPARE(Skins::name(80), QStringLiteral("Windows 8"));
        QCOMPARE(Skins::name(81), QStringLiteral("Windows 10"));
        // 87 is one past the last index; asking for it gives an empty name.
        QVERIFY(Skins::name(87).isEmpty());

        SkinEngine e;
        QVERIFY(e.setCurrent(7));
        QVERIFY(!e.setCurrent(87)); // a skin the list does not hold changes nothing
        QCOMPARE(e.current(), 7);
        // Setting a skin changes the palette of the whole application, not just the engine's own
        // index, and that palette stays in place for the tests that run after this one.
        QCOMPARE(QApplication::palette().color(QPalette::Window), Skins::palette(7).color(QPalette::Window));
    }

    void trayPictures() {
        QWidget parent;
        SystemTray t(&parent);
        QSet<QByteArray> distinct;
        for (int i = 0; i < TrayView::PictureCount; ++i) {
            const QImage img = t.pictureAt(i).toImage();
            QCOMPARE(img.size(), QSize(64, 64));
            // The raw pixels are the key, so two pictures count as one only when they match in
            // every pixel. QByteArray copies them, which keeps the key valid after img is gone.
            distinct.insert(QByteArray(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes()));
        }
        QCOMPARE(distinct.size(), 13);
        // The body colour tells the state: blue at rest, red with letters, yellow while checking.
        const auto body = [&](int i) { return t.pictureAt(i).toImage().pixelColor(8, 48); };
        // One pixel at the lower left stands for the body colour. Wide thresholds are used instead
        // of exact colours, so shading may change as long as the hue stays; yellow is strong red
        // and green with little blue.
        QVERIFY(body(0).blue() > 150 && body(0).red() < 100);
        QVERIFY(body(5).red() > 150 && body(5).blue() < 100);
        QVERIFY(body(10).red() > 150);
        QVERIFY(body(11).red() > 150 && body(11).green() > 150 && body(11).blue() < 100);
        QVERIFY(body(12).blue() > 150);

        t.setPicture(3);
        t.setHint(QStringLiteral("Непрочитанных сообщений: 3"));
        t.setTrayVisible(true);
        // The pictures run from 0 to 12, so 13 is the first index past the end. The picture, the
        // hint and the visibility set before it must all survive.
        t.setPicture(13); // not a picture: ignored
        QCOMPARE(t.picture(), 3);
        QCOMPARE(t.hint(), QStringLiteral("Непрочитанных сообщений: 3"));
        QVERIFY(t.isTrayVisible());
    }

    void messageBox_data() {
        QTest::addColumn<bool>("question");
        QTest::addColumn<bool>("russian");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("answer");
        QTest::addRow("OK box, Russian set") << false << true << "SkinMessage_Ok" << true;
        QTest::addRow("question answered yes") << true << true << "SkinMessage_Yes" << true;
        QTest::addRow("question answered no") << true << false << "SkinMessage_No" << false;
    }
    void messageBox() {
        QFETCH(bool, question);
        QFETCH(bool, russian);
        QFETCH(QString, button);
        QFETCH(bool, answer);
        // The language is set before the box is opened, because its buttons take their texts from
        // it: the row that answers no runs with Russian off and expects "No".
        PackTexts::setRussian(russian);
        AppState st;
        // A word that differs from the Russian one, so finding it in the caption shows that the
        // caption comes from the state and not from the chosen language.
        st.Vnimanie = QStringLiteral("Увага");
        SilentSound sound;
        SkinMessage m(st, sound);
        QString caption, text, buttonText;
        bool picture = false;
        // The call that opens the box returns only when the box is closed. The timer is therefore
        // queued first and fires inside the box's own event loop, with the box as the active modal
        // widget.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            // The texts are copied out now and compared after the call, when the box has been
            // answered.
            caption = d->windowTitle();
            text = d->findChild<QLabel*>("SkinMessage_Text")->text();
            picture = !d->findChild<QLabel*>("SkinMessage_Picture")->pixmap().isNull();
            auto* b = d->findChild<QPushButton*>(button);
            QVERIFY(b);
            buttonText = b->text();
            b->click();
        });
        // SoobVnimanie gives no answer to compare, so the initial true stands for it, as in the OK
        // row of the table.
        bool result = true;
        if (question)
            result = m.ZaprosDaNet(QStringLiteral("Удалить?\rДа"), true);
        else
            m.SoobVnimanie(QStringLiteral("Готово"), false);
        QCOMPARE(result, answer);
        QCOMPARE(caption, QStringLiteral("Увага"));
        const QString pad(15, ' ');
        // The label has 15 spaces on either side of the text, and a carriage return in the message
        // has become a line feed.
        QCOMPARE(text, pad + (question ? QStringLiteral("Удалить?\nДа") : QStringLiteral("Готово")) + pad);
        QVERIFY(picture);
        // The sound goes with the kind of box: a question plays the warning, a plain message the
        // information sound, and neither plays both.
        QCOMPARE(sound.warning, question ? 1 : 0);
        QCOMPARE(sound.information, question ? 0 : 1);
        if (button == "SkinMessage_Ok")
            QCOMPARE(buttonText, QStringLiteral("ОК"));
        if (button == "SkinMessage_No")
            QCOMPARE(buttonText, QStringLiteral("No"));
        // The language belongs to the process, and the row with Russian off would otherwise pass
        // it on to the tests that follow.
        PackTexts::setRussian(true);
    }

    // The question before the end: each button is its answer, Escape stays, and the application
    // told to quit while it is open (it closes the box) is no answer at all.
    void saveQuestion_data() {
        QTest::addColumn<QString>("action"); // a button's object name, "Escape" or "quit"
        QTest::addColumn<int>("answer");
        QTest::addRow("save") << "SkinMessage_Save" << int(SaveAnswer::Save);
        QTest::addRow("discard") << "SkinMessage_Discard" << int(SaveAnswer::Discard);
        QTest::addRow("cancel") << "SkinMessage_Stay" << int(SaveAnswer::Stay);
        QTest::addRow("Escape") << "Escape" << int(SaveAnswer::Stay);
        QTest::addRow("application quits") << "quit" << int(SaveAnswer::NoAnswer);
    }
    void saveQuestion() {
        QFETCH(QString, action);
        QFETCH(int, answer);
        AppState st;
        SilentSound sound;
        SkinMessage m(st, sound);
        const SaveQuestion q{QStringLiteral("Сохранить?"), QStringLiteral("Сохранить"), QStringLiteral("Не сохранять"),
                             QStringLiteral("Отмена")};
        // Empty until askSaveChanges returns, which tells a question that never came back from one
        // that came back with NoAnswer.
        std::optional<SaveAnswer> got;
        QStringList buttons;
        QTimer act;
        // A repeating timer, since the box may not be up at the first tick; ticks without a modal
        // dialog do nothing and the next one looks again.
        act.setInterval(10);
        connect(&act, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d)
                return;
            // Stopped before acting, so that a later tick cannot answer the box a second time.
            act.stop();
            for (auto* b : d->findChildren<QPushButton*>())
                buttons << b->text();
            // Quitting from inside the box's own loop ends that loop too, and the box closes
            // without a button having been pressed.
            if (action == QLatin1String("quit"))
                QCoreApplication::quit();
            else if (action == QLatin1String("Escape"))
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->findChild<QPushButton*>(action)->click();
        });
        // Inside the application's own loop, as in the program, so that quitting is real.
        QTimer::singleShot(0, &act, [&] {
            // Started before the question, because askSaveChanges blocks here until the timer's
            // handler has dealt with the box.
            act.start();
            got = m.askSaveChanges(q);
            // Ends the outer loop once the answer is in. In the row that quits, the application
            // has already been told to, and a second request does no harm.
            QCoreApplication::quit();
        });
        QCoreApplication::exec();
        QVERIFY(got);
        QCOMPARE(int(*got), answer);
        // Compares order as well as wording: save, discard, stay.
        QCOMPARE(buttons, (QStringList{q.save, q.discard, q.stay}));
        QCOMPARE(sound.warning, 1);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Rows follow the records they show: one that leaves takes its row (and its selection)
    // with it, wherever it stands; new records become new rows where they stand; a reorder
    // moves the rows, and the selection with its record.
    void listViewRowsFollowRecords() {
        // The strings sit behind pointers, so erasing, inserting and swapping move only the
        // pointers. A record keeps its address wherever it stands, and rows can be matched to
        // records by it.
        std::vector<std::unique_ptr<QString>> list;
        for (const char* t : {"a", "b", "c"})
            list.push_back(std::make_unique<QString>(QString::fromLatin1(t)));
        VirtualListView v(QStringLiteral("ListView_Test"), {{QStringLiteral("A")}});
        VirtualListModel* m = v.listModel();
        m->setRowRecords([&list] { return recordsOf(list); });
        // Between a change of the list and syncRows the model still has its old number of rows, so
        // it may ask for a row the list no longer holds. The bounds check answers that with an
        // empty text.
        m->setRowText([&list](int r, int) { return r < int(list.size()) ? *list[size_t(r)] : QString(); });
        m->resetRows();
        QCOMPARE(m->rowCount(), 3);
        v.selectRecordRow(1, true); // "b"
        list.erase(list.begin());   // "a" leaves above the selection
        // The list is changed first and the model told afterwards: syncRows works out from the
        // records which rows left, came or moved. Here "b" goes from row 1 to row 0 and stays
        // selected.
        m->syncRows();
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(v.selectedRow(), 0);
        QCOMPARE(m->index(v.selectedRow(), 0).data().toString(), QStringLiteral("b"));
        list.erase(list.begin()); // the selected "b" leaves: nothing is selected, no neighbour
        m->syncRows();
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(v.selectedRow(), -1);
        list.push_back(std::make_unique<QString>(QStringLiteral("d")));
        m->syncRows();
        QCOMPARE(m->rowCount(), 2);
        v.selectRecordRow(1, true);  // "d"
        std::swap(list[0], list[1]); // a sort
        m->syncRows();
        QCOMPARE(v.selectedRow(), 0);
        QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("d"));
        QCOMPARE(m->index(1, 0).data().toString(), QStringLiteral("c"));
        // A new record ahead of the selection, and a reorder with a removal in one change.
        list.insert(list.begin(), std::make_unique<QString>(QStringLiteral("e")));
        // The list is now e, d, c: the new record pushes the selected "d" from row 0 to row 1.
        m->syncRows();
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(m->index(v.selectedRow(), 0).data().toString(), QStringLiteral("d"));
        list.erase(list.begin() + 2); // "c"
        std::swap(list[0], list[1]);  // d, e
        // Two changes reach the model in one call. From e, d, c the removal leaves e, d and the
        // swap makes d, e, so the selected "d" goes from row 1 to row 0.
        m->syncRows();
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(v.selectedRow(), 0);
        QCOMPARE(m->index(1, 0).data().toString(), QStringLiteral("e"));
    }

    void listViewColumnsAndSelection() {
        // After the title come the starting width, the minimum and the maximum: column A starts at
        // 100 and is held between 50 and 120.
        VirtualListView v(QStringLiteral("ListView_Test"),
                          {{QStringLiteral("A"), 100, 50, 120}, {QStringLiteral("B"), 80, 30, 600}});
        v.listModel()->setRowText([](int r, int c) { return QStringLiteral("%1:%2").arg(r).arg(c); });
        v.setRowCount(3);
        QCOMPARE(v.model()->data(v.model()->index(2, 1)).toString(), QStringLiteral("2:1"));
        QVERIFY(!(v.model()->flags(v.model()->index(0, 0)) & Qt::ItemIsEditable));
        v.horizontalHeader()->resizeSection(0, 500);
        QCOMPARE(v.columnWidth(0), 120); // held to its maximum
        v.horizontalHeader()->resizeSection(0, 10);
        QCOMPARE(v.columnWidth(0), 50);
        QVERIFY(v.model()->setHeaderData(1, Qt::Horizontal, QStringLiteral("Б")));
        QCOMPARE(v.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Б"));
        QCOMPARE(v.selectedRow(), -1);
        // A row past the end selects the last one, here 2 of rows 0 to 2. Without any rows there
        // is nothing to fall back on, and the selection is -1, as checked below.
        v.selectRecordRow(9, true);
        QCOMPARE(v.selectedRow(), 2);
        v.setRowCount(0);
        v.selectRecordRow(0, true);
        QCOMPARE(v.selectedRow(), -1);
        // A model of another part keeps the view's column widths.
        VirtualListModel other({{QStringLiteral("X")}, {QStringLiteral("Y")}});
        // The other model is given titles but no widths, so the 80 can only come from the view's
        // own column B.
        v.setModel(&other);
        QCOMPARE(v.columnWidth(1), 80);
    }

    void desktopAddress_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("url");
        QTest::addRow("web address") << "https://mail.example.org/inbox"
                                     << "https://mail.example.org/inbox";
        QTest::addRow("bare domain") << "mail.example.org"
                                     << "http://mail.example.org";
        QTest::addRow("blanks around") << "  http://example.org  "
                                       << "http://example.org";
    }
    void desktopAddress() {
        QFETCH(QString, in);
        QFETCH(QString, url);
        QCOMPARE(DesktopShell::toUrl(in).toString(), url);
    }

    void desktopAddressOfAFile() {
        QTemporaryDir dir;
        // Read as a web address, the # would begin a fragment and cut the file name short. The
        // blank and the # must both come back unchanged from toLocalFile.
        QFile f(dir.filePath("a b#c.html"));
        // The file is created before its path is converted, so this covers the path of an existing
        // file only.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const QUrl u = DesktopShell::toUrl(dir.filePath("a b#c.html"));
        QVERIFY(u.isLocalFile());
        QCOMPARE(u.toLocalFile(), dir.filePath("a b#c.html"));
    }
};

// Builds the QApplication that widgets need and runs the private slots. The include after it
// brings in the moc output, needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestComponents)
#include "tst_components.moc"
