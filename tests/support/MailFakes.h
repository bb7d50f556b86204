// Recording fakes for the mail side: the alert window, the main window with its tray, the sound
// player and a check worker whose checks take scripted (fake-clock) time.
#pragma once

#include "AlertSurfaces.h"
#include "CheckRunner.h"
#include "Clock.h"
#include "SoundPlayer.h"

#include <QHash>
#include <QStringList>

#include <optional>

class FakeAlertWindow : public AlertWindow {
public:
    QStringList messages;
    int current = -1;
    bool shown = false;

    void addMessage(const QString& html) override { messages.append(html); }
    void clearMessages() override {
        messages.clear();
        current = -1;
    }
    int messageCount() const override { return int(messages.size()); }
    int currentMessage() const override { return current; }
    void setCurrentMessage(int index) override { current = index; }
    void showAlert() override { shown = true; }
    void hideAlert() override { shown = false; }
    // What the widget does when the user presses the delete button on the shown message.
    int deleteCurrent() {
        const int i = current;
        messages.removeAt(i);
        current = messages.isEmpty() ? -1 : qMin(i, int(messages.size()) - 1);
        return i;
    }
};

class FakeMailView : public MailWindowView {
public:
    QList<int> pictures;  // every picture set, in order
    QString hint;
    int unread = 0;
    bool inTray = false;
    bool hasTray = true;
    int flashes = 0;
    int rows = 0;
    bool panels = false;
    int height = 642;
    int width = 535;

    void setTrayPicture(int picture) override { pictures.append(picture); }
    void setTrayHint(const QString& h) override { hint = h; }
    void setUnreadCount(int count) override { unread = count; }
    bool trayShown() const override { return inTray; }
    bool trayAvailable() const override { return hasTray; }
    void hideToTray() override { inTray = true; }
    void restoreFromTray() override { inTray = false; }
    void flashTaskbar() override { ++flashes; }
    void setLettersRowCount(int r) override { rows = r; }
    void setPanels(bool visible, int h) override {
        panels = visible;
        height = h;
    }
    void setWindowWidth(int w) override { width = w; }
};

class FakeSoundPlayer : public SoundPlayer {
public:
    QStringList files;  // paths asked to play, in order
    int information = 0;
    void playFile(const QString& path) override { files.append(path); }
    void playInformation() override { ++information; }
};

// A worker whose checks end after a scripted number of fake milliseconds (never, for -1), or
// when stopped. Tests call advance() from the scheduler's event handling.
class FakeCheckRunner : public CheckRunner {
public:
    explicit FakeCheckRunner(FakeClock& clock) : m_clock(clock) {}

    QStringList started;  // logins, in the order their checks started
    QList<qint64> startTicks;
    int stops = 0;        // stop() calls that ended a running check
    QHash<QString, qint64> durationMs;  // per login; default 1000
    QHash<QString, CheckResult> results;  // per login; EmId is filled in

    void start(const AListEm& account, bool, Done onDone) override {
        Q_ASSERT(!m_running);
        started.append(account.Login);
        startTicks.append(m_clock.tickMs());
        m_login = account.Login;
        m_id = account.Id;
        m_done = std::move(onDone);
        const qint64 d = durationMs.value(account.Login, 1000);
        m_endsAt = d < 0 ? std::nullopt : std::optional<qint64>(m_clock.tickMs() + d);
        m_running = true;
    }
    void stop() override {
        if (!m_running)
            return;
        ++stops;
        finish();
    }
    bool running() const override { return m_running; }

    // Moves the fake time on by up to maxMs and ends the check when its time has come.
    void advance(int maxMs) {
        m_clock.advanceMs(qMin(maxMs, 10));
        if (m_running && m_endsAt && m_clock.tickMs() >= *m_endsAt)
            finish();
    }

private:
    void finish() {
        m_running = false;
        CheckResult r = results.value(m_login);
        r.EmId = m_id;
        r.Completed = true;
        auto done = std::move(m_done);
        done(r);
    }

    FakeClock& m_clock;
    bool m_running = false;
    QString m_login;
    quint64 m_id = 0;
    std::optional<qint64> m_endsAt;
    Done m_done;
};
