// A browser sign-in run for a window: BrowserSignIn on a thread of its own, so the window stays live
// for the minutes the user may take in the browser, with its outcome handed back on the thread that
// started it. Destroying the job, or stop(), ends the sign-in at once; a stopped job reports nothing.
// One sign-in per job.
#pragma once

#include "BrowserSignIn.h"

#include <QObject>
#include <QThread>

#include <functional>
#include <memory>

class BrowserSignInJob : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const TokenGrant& grant)>;
    using Failed = std::function<void(const QString& message)>;

    // `provider`, `browser` and `clock` must outlive the job.
    BrowserSignInJob(const OAuthProvider& provider, Shell& browser, const Clock& clock, QObject* parent = nullptr);
    ~BrowserSignInJob() override;

    // Starts signing `user` ("login@domain") in; one of the callbacks follows on this thread. A second
    // start does nothing.
    void start(const QString& user, Done done, Failed failed, int timeoutMs = BrowserSignIn::kAnswerTimeoutMs);
    void stop();
    bool running() const { return m_thread != nullptr; }

private:
    void finish();

    BrowserSignIn m_signIn;
    std::unique_ptr<QThread> m_thread;
    bool m_started = false;
    bool m_stopped = false;
};
