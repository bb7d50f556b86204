// Recording fakes for the mail side: the alert window, the tray, the main window, the sound
// player, a protection gate and a check worker whose checks take scripted (fake-clock) time.
#pragma once

#include "CheckGate.h"
#include "CheckRunner.h"
#include "Clock.h"
#include "FakeClock.h"
#include "Fakes.h"
#include "MailWindowView.h"
#include "SoundPlayer.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <optional>
#include <stdexcept>

// The shared alert fake, with what the widget does when its delete button is pressed.
class RecordingAlert : public FakeAlert {
public:
    int deleteCurrent() {
        const int i = current;
        messages.removeAt(i);
        current = messages.isEmpty() ? -1 : qMin(i, int(messages.size()) - 1);
        return i;
    }
};

// The shared tray fake, remembering every picture set.
class RecordingTray : public FakeTray {
public:
    QList<int> pictures;
    void setPicture(int index) override {
        FakeTray::setPicture(index);
        pictures.append(index);
    }
};

class FakeMailView : public MailWindowView {
public:
    bool inTray = false;
    int flashes = 0;
    int rows = 0;
    int unread = 0;
    bool hiddenInTray() const override { return inTray; }
    void flashTaskbar() override { ++flashes; }
    void setLettersRowCount(int r) override { rows = r; }
    QStringList failures;
    void setUnreadCount(int count) override { unread = count; }
    void setCheckFailures(const QStringList& lines) override { failures = lines; }
};

class FakeSoundPlayer : public SoundPlayer {
public:
    QStringList files; // paths asked to play, in order
    void playFile(const QString& path) override { files.append(path); }
};

// A protection gate that the test opens and closes.
class FakeGate : public CheckGate {
public:
    bool open = true;
    bool DostupOk() override { return open; }
};

// A worker whose checks end after a scripted number of fake milliseconds (never, for -1), or
// when stopped, and answer from a scripted mailbox by the rule of the real check: every unseen
// letter counts, and one dated after the mark the check was given is taken and raises the mark.
// Each letter has the check time after which it is complete; a check stopped before its end hands
// over, like the real one, the letters complete by then, in order up to the first that is not.
// Tests call advance() from the scheduler's event handling.
class FakeCheckRunner : public CheckRunner {
public:
    struct Letter {
        AListPism pism;
        qint64 readyMs = 0;
    };

    explicit FakeCheckRunner(FakeClock& clock) : m_clock(clock) {}

    QStringList started; // logins, in the order their checks started
    QList<qint64> startTicks;
    QList<double> startMarks;                   // the mark each check was given
    int stops = 0;                              // stop() calls that ended a running check
    QHash<QString, qint64> durationMs;          // per login; default 1000
    QHash<QString, QList<Letter>> mailboxes;    // per login: the unseen letters, in server order
    QSet<QString> failing;                      // checks of these logins, started from now on, fail at once
    QHash<QString, CheckFailureKind> failingAs; // how they fail (Other when not given)
    QString startThrows;                        // when set, start() throws this and starts nothing
    QString stopThrows;                         // when set, stop() throws this once it has ended the check

    void start(const AListEm& account, bool, Done onDone) override {
        if (!startThrows.isEmpty())
            throw std::runtime_error(startThrows.toStdString());
        Q_ASSERT(!m_running);
        started.append(account.Login);
        startTicks.append(m_clock.tickMs());
        startMarks.append(account.ProvEm);
        m_login = account.Login;
        m_id = account.Id;
        m_mark = account.ProvEm;
        m_startedAt = m_clock.tickMs();
        m_fails = failing.contains(m_login);
        m_done = std::move(onDone);
        const qint64 d = m_fails ? 0 : durationMs.value(account.Login, 1000);
        m_endsAt = d < 0 ? std::nullopt : std::optional<qint64>(m_clock.tickMs() + d);
        m_running = true;
    }
    void stop() override {
        if (!m_running)
            return;
        ++stops;
        finish(true);
        if (!stopThrows.isEmpty())
            throw std::runtime_error(stopThrows.toStdString());
    }
    bool running() const override { return m_running; }

    // Moves the fake time on by up to maxMs and ends the check when its time has come.
    void advance(int maxMs) {
        m_clock.advanceMs(qMin(maxMs, 10));
        if (m_running && m_endsAt && m_clock.tickMs() >= *m_endsAt)
            finish(false);
    }

private:
    void finish(bool stopped) {
        m_running = false;
        const qint64 elapsed = m_clock.tickMs() - m_startedAt;
        CheckResult r;
        r.EmId = m_id;
        r.ProvEm = m_mark;
        r.Completed = !stopped && !m_fails;
        if (stopped)
            r.Failure = CheckFailureKind::Stopped;
        else if (m_fails)
            r.Failure = failingAs.value(m_login, CheckFailureKind::Other);
        if (!m_fails) {
            for (const Letter& l : mailboxes.value(m_login)) {
                if (stopped && l.readyMs > elapsed)
                    break;
                ++r.KolEm;
                if (l.pism.DT > r.ProvEm) {
                    r.ProvEm = l.pism.DT;
                    r.Letters.append(l.pism);
                }
            }
        }
        auto done = std::move(m_done);
        done(r);
    }

    FakeClock& m_clock;
    bool m_running = false;
    QString m_login;
    quint64 m_id = 0;
    double m_mark = 0;
    qint64 m_startedAt = 0;
    bool m_fails = false;
    std::optional<qint64> m_endsAt;
    Done m_done;
};

// A worker whose checks end shortly after they start, on the event loop, with scripted results.
class QueuedRunner : public CheckRunner {
public:
    QHash<QString, CheckResult> results; // a result whose Failure is set fails
    QStringList started;

    void start(const AListEm& account, bool, Done onDone) override {
        started.append(account.Login);
        CheckResult r = results.value(account.Login);
        r.EmId = account.Id;
        r.Completed = r.Failure == CheckFailureKind::None;
        m_done = std::move(onDone);
        m_running = true;
        QTimer::singleShot(20, [this, r] { finish(r); });
    }
    void stop() override {
        if (m_running)
            finish(CheckResult{});
    }
    bool running() const override { return m_running; }

private:
    void finish(const CheckResult& r) {
        if (!m_running)
            return;
        m_running = false;
        auto done = std::move(m_done);
        done(r);
    }
    bool m_running = false;
    Done m_done;
};
