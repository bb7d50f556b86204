// A Qt generic plugin that the process tests load into the real program (QT_PLUGIN_PATH and
// QT_QPA_GENERIC_PLUGINS=lorvuprobe:REPORT[;ACTION...]), so that the program, started as a user
// starts it (from the build or from an unpacked package), can be watched and driven without any
// hook in the program itself. It finds the main window by its object name and appends one line
// per fact to REPORT: "platform=NAME" and "ready" after the work of the first paint, "shown", "hidden", "minimized",
// "restored" (no longer minimised) and "active" as the window changes, "letters=N" as the Letters
// list grows, and what the actions did. After "ready" it runs the
// actions in order:
//   apply       set the check interval to 301 s and press "Применить / Сохранить"
//   autostart   tick "start with the session" (takes effect with the next apply)
//   vtray       tick "start minimised to the tray" (takes effect with the next apply)
//   help        press the help button
//   minimize    minimise the window (into the tray, or just minimised without one)
//   fields      report the mail sound field as "FZvuk=<text>"
//   account=DOMAIN|HOST|PORT|LOGIN|PASSWORD|URL   add that mail account (takes effect with the next
//               apply; not commas, which part the plugin list)
//   quit        tell the application to quit, as the session's end does
//   watch       from now on report, as they change, the tray icon's tooltip as "hint=<text>", the
//               window title as "title=<text>", the tooltip of the first account row as
//               "row0=<text>" and the alert's position text as "alert=<text>" (line breaks as " | ")
//   listen      from now on run the actions that are appended to REPORT.in, one a line; besides
//               the above these may be
//                 account LOGIN DOMAIN HOST PORT PASSWORD   type an account and press "Добавить"
//                 edit LOGIN DOMAIN HOST PORT PASSWORD      select the first account, retype it
//                                                           and press "Редактировать"
//                 signin LOGIN DOMAIN HOST PORT             type an account without a password, press
//                                                           the browser sign-in button once it is
//                                                           offered, and report "signedin LOGIN" when
//                                                           the password field says the account signs
//                                                           in through the browser, or "signin failed"
//                                                           after a minute
//                 add                                       press "Добавить" as the fields stand
//                 check                                     press " Проверить "
//                 interval SECONDS                          set the check interval and press
//                                                           "Применить / Сохранить"
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGenericPlugin>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPointer>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTimer>
#include <QWidget>

class LorvuProbe : public QObject {
    Q_OBJECT
public:
    explicit LorvuProbe(const QString& script) {
        const QStringList parts = script.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        m_report = parts.value(0);
        m_actions = parts.mid(1);
        qApp->installEventFilter(this);
        connect(&m_signIn, &QTimer::timeout, this, &LorvuProbe::pollSignIn);
    }

public Q_SLOTS:
    void ready() {
        write("platform=" + QGuiApplication::platformName().toUtf8());
        write("ready");
        // Let the first paint's own queued work settle before acting.
        QTimer::singleShot(200, this, [this] { runActions(); });
        auto* letters = new QTimer(this);
        connect(letters, &QTimer::timeout, this, [this] {
            auto* list = child<QAbstractItemView>("ListView_Pism");
            const int n = list && list->model() ? list->model()->rowCount() : 0;
            if (n != m_letters)
                write("letters=" + QByteArray::number(m_letters = n));
        });
        letters->start(250);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!o->isWidgetType() || o->objectName() != QLatin1String("AAForm1"))
            return false;
        auto* w = static_cast<QWidget*>(o);
        if (m_window != w) {
            m_window = w;
            const int signal = w->metaObject()->indexOfSignal("firstPaint()");
            const int slot = metaObject()->indexOfSlot("ready()");
            if (signal >= 0)
                QObject::connect(w, w->metaObject()->method(signal), this, metaObject()->method(slot));
        }
        switch (e->type()) {
        case QEvent::Show:
            write("shown");
            break;
        case QEvent::Hide:
            write("hidden");
            break;
        case QEvent::WindowStateChange:
            QTimer::singleShot(0, this, [this] {
                if (!m_window || m_window->isMinimized() == m_minimized)
                    return;
                m_minimized = m_window->isMinimized();
                write(m_minimized ? "minimized" : "restored");
            });
            break;
        case QEvent::WindowActivate:
            write("active");
            break;
        default:
            break;
        }
        return false;
    }

private:
    template <class T> T* child(const char* name) {
        return m_window ? m_window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }

    void runActions() {
        for (const QString& a : std::as_const(m_actions))
            run(a);
        write("done");
    }

    void run(const QString& a) {
        if (a == QLatin1String("apply")) {
            auto* spin = child<QSpinBox>("Spin_ProvEmSek");
            auto* button = child<QAbstractButton>("Button_Prim");
            if (spin && button) {
                spin->setValue(301);
                button->click();
                write("applied");
            }
        } else if (a == QLatin1String("autostart")) {
            if (auto* box = child<QAbstractButton>("Check_AutoZagr"))
                box->setChecked(true);
        } else if (a == QLatin1String("vtray")) {
            if (auto* box = child<QAbstractButton>("Check_VTray"))
                box->setChecked(true);
        } else if (a == QLatin1String("help")) {
            if (auto* button = child<QAbstractButton>("Button_Help")) {
                button->click();
                write("help");
            }
        } else if (a == QLatin1String("minimize")) {
            if (m_window)
                m_window->showMinimized();
        } else if (a.startsWith(QLatin1String("account="))) {
            addAccount(a.mid(8).split(QLatin1Char('|')));
        } else if (a == QLatin1String("fields")) {
            if (auto* edit = child<QLineEdit>("Edit_FZvuk"))
                write("FZvuk=" + edit->text().toUtf8());
        } else if (a == QLatin1String("quit")) {
            write("quit");
            QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
        } else if (a == QLatin1String("watch")) {
            m_watching = true;
            startTicking();
        } else if (a == QLatin1String("listen")) {
            m_commands = m_report + QStringLiteral(".in");
            startTicking();
        } else if (a.startsWith(QLatin1String("account ")) || a.startsWith(QLatin1String("edit "))) {
            typeAccount(a.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        } else if (a.startsWith(QLatin1String("interval "))) {
            auto* spin = child<QSpinBox>("Spin_ProvEmSek");
            auto* button = child<QAbstractButton>("Button_Prim");
            if (spin && button) {
                spin->setValue(a.mid(9).toInt());
                button->click();
                write("interval=" + QByteArray::number(spin->value()));
            }
        } else if (a.startsWith(QLatin1String("signin "))) {
            signIn(a.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        } else if (a == QLatin1String("add")) {
            auto* login = child<QLineEdit>("Edit_PNLogin");
            if (auto* button = child<QAbstractButton>("Button_Dobav"); button && login) {
                button->click();
                write("added " + login->text().toUtf8());
            }
        } else if (a == QLatin1String("check")) {
            // Queued: the check runs its own waits, and this action must not wait inside them.
            if (auto* button = child<QAbstractButton>("Button_ProvEml"))
                QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
        }
    }

    void typeAccount(const QStringList& words) {
        auto* combo = child<QComboBox>("Combo_PNDomain");
        auto* login = child<QLineEdit>("Edit_PNLogin");
        auto* host = child<QLineEdit>("Edit_PNHostIMAP");
        auto* port = child<QSpinBox>("Spin_PNPortIMAP");
        auto* password = child<QLineEdit>("PasswordEdit_PNParol");
        auto* list = child<QTableView>("ListView_Em");
        const bool edit = words.value(0) == QLatin1String("edit");
        auto* button = child<QAbstractButton>(edit ? "Button_Redakt" : "Button_Dobav");
        if (words.size() != 6 || !combo || !login || !host || !port || !password || !list || !button) {
            write("bad action " + words.join(QLatin1Char(' ')).toUtf8());
            return;
        }
        if (edit)
            list->selectRow(0);
        login->setText(words[1]);
        combo->setEditText(words[2]);
        host->setText(words[3]);
        port->setValue(words[4].toInt());
        password->setText(words[5]);
        button->click();
        write((edit ? "edited " : "added ") + words[1].toUtf8());
    }

    void signIn(const QStringList& words) {
        auto* combo = child<QComboBox>("Combo_PNDomain");
        auto* login = child<QLineEdit>("Edit_PNLogin");
        auto* host = child<QLineEdit>("Edit_PNHostIMAP");
        auto* port = child<QSpinBox>("Spin_PNPortIMAP");
        if (words.size() != 5 || !combo || !login || !host || !port || m_signIn.isActive()) {
            write("bad action " + words.join(QLatin1Char(' ')).toUtf8());
            return;
        }
        login->setText(words[1]);
        combo->setEditText(words[2]);
        host->setText(words[3]);
        port->setValue(words[4].toInt());
        m_signInLogin = words[1];
        m_signInClicked = false;
        m_signInWaited.start();
        // Only while a sign-in is waited for: the button may be offered a moment after the typing,
        // and the sign-in ends when the browser has come back and the tokens are in.
        m_signIn.start(200);
    }

    void pollSignIn() {
        auto* button = child<QAbstractButton>("Button_PNBrowserSignIn");
        auto* password = child<QLineEdit>("PasswordEdit_PNParol");
        if (!m_signInClicked && button && button->isEnabled() && button->isVisibleTo(button->parentWidget())) {
            m_signInClicked = true;
            // Queued, as a click comes from the event loop; the sign-in must not run inside this tick.
            QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
        } else if (m_signInClicked && password && password->property("browserSignIn").toBool()) {
            m_signIn.stop();
            write("signedin " + m_signInLogin.toUtf8());
            return;
        }
        if (m_signInWaited.hasExpired(60000)) {
            m_signIn.stop();
            write(m_signInClicked ? "signin failed" : "signin failed: the button was not offered");
        }
    }

    void startTicking() {
        if (!m_ticking)
            startTimer(100);
        m_ticking = true;
    }

    void timerEvent(QTimerEvent*) override {
        if (!m_commands.isEmpty()) {
            QFile f(m_commands);
            if (f.open(QIODevice::ReadOnly)) {
                const QByteArray all = f.readAll();
                // Whole lines only: the test may be writing the next one.
                const qsizetype end = all.lastIndexOf('\n') + 1;
                const QList<QByteArray> lines = all.left(end).mid(m_commandsRead).split('\n');
                m_commandsRead = qMax(m_commandsRead, end);
                for (const QByteArray& line : lines)
                    if (!line.trimmed().isEmpty())
                        run(QString::fromUtf8(line.trimmed()));
            }
        }
        if (m_watching)
            watch();
    }

    void watch() {
        QString hint;
        if (auto* icon = m_window ? m_window->findChild<QSystemTrayIcon*>() : nullptr)
            hint = icon->toolTip();
        QString row0;
        if (auto* list = child<QTableView>("ListView_Em"); list && list->model()->rowCount() > 0)
            row0 = list->model()->index(0, 0).data(Qt::ToolTipRole).toString();
        QString alert;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("AdvAlertWindow1"))
                if (auto* position = w->findChild<QLabel*>(QStringLiteral("AlertPosition")))
                    alert = position->text();
        report("hint", hint, m_hint);
        report("title", m_window ? m_window->windowTitle() : QString(), m_title);
        report("row0", row0, m_row0);
        report("alert", alert, m_alert);
    }

    void report(const char* what, const QString& now, QString& last) {
        if (now == last)
            return;
        last = now;
        QString flat = now;
        flat.replace(QLatin1Char('\n'), QStringLiteral(" | "));
        write(QByteArray(what) + '=' + flat.toUtf8());
    }

    void addAccount(const QStringList& f) {
        auto* domain = child<QComboBox>("Combo_PNDomain");
        auto* port = child<QSpinBox>("Spin_PNPortIMAP");
        auto* add = child<QAbstractButton>("Button_Dobav");
        if (f.size() != 6 || !domain || !port || !add)
            return;
        domain->setEditText(f[0]);
        child<QLineEdit>("Edit_PNHostIMAP")->setText(f[1]);
        port->setValue(f[2].toInt());
        child<QLineEdit>("Edit_PNLogin")->setText(f[3]);
        child<QLineEdit>("PasswordEdit_PNParol")->setText(f[4]);
        child<QLineEdit>("Edit_UrlVhod")->setText(f[5]);
        add->click();
        write("account");
    }

    void write(const QByteArray& line) {
        QFile f(m_report);
        if (f.open(QIODevice::Append))
            f.write(line + '\n');
    }

    QString m_report;
    QStringList m_actions;
    QPointer<QWidget> m_window;
    bool m_minimized = false;
    int m_letters = 0;
    bool m_watching = false;
    bool m_ticking = false;
    QString m_commands; // the file of further actions; empty until "listen"
    qsizetype m_commandsRead = 0;
    QString m_hint, m_title, m_row0, m_alert;
    QTimer m_signIn; // runs only while a browser sign-in is waited for
    QElapsedTimer m_signInWaited;
    QString m_signInLogin;
    bool m_signInClicked = false;
};

class LorvuProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "lorvuprobe.json")
public:
    QObject* create(const QString& key, const QString& script) override {
        return key == QLatin1String("lorvuprobe") ? new LorvuProbe(script) : nullptr;
    }
};

#include "LorvuProbe.moc"
