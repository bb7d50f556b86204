// The browser sign-in on a thread; see BrowserSignInJob.h.
#include "BrowserSignInJob.h"

#include "OAuthError.h"

#include <QPointer>

// Runs the blocking sign-in on a worker thread and turns its grant or error into a closure, which
// is posted back to the thread the job lives in. There the worker is joined first and the callback
// is called last.
BrowserSignInJob::BrowserSignInJob(const OAuthProvider& provider, Shell& browser, const Clock& clock, QObject* parent)
    : QObject(parent), m_signIn(provider, browser, clock) {}

// The worker uses m_signIn through this job, so it must have ended before the members are
// destroyed.
BrowserSignInJob::~BrowserSignInJob() {
    stop();
}

void BrowserSignInJob::start(const QString& user, Done done, Failed failed, int timeoutMs) {
    if (m_started)
        return;
    m_started = true;
    QPointer<BrowserSignInJob> self(this);
    m_thread.reset(QThread::create([this, self, user, timeoutMs, done = std::move(done), failed = std::move(failed)] {
        std::function<void()> outcome;
        try {
            const TokenGrant grant = m_signIn.run(user, timeoutMs);
            outcome = [done, grant] { done(grant); };
        } catch (const OAuthError& e) {
            outcome = [failed, text = e.message()] { failed(text); };
        } catch (const std::exception& e) {
            outcome = [failed, text = QString::fromLocal8Bit(e.what())] { failed(text); };
        }
        // Handed to the starting thread; a job destroyed meanwhile has waited for this thread,
        // so the pointer is checked there, not here.
        QMetaObject::invokeMethod(
            this,
            [self, outcome] {
                if (!self)
                    return;
                // Posting this call is the worker's last act, so the join is short, and running()
                // is already false when the callback runs.
                self->finish();
                if (!self->m_stopped)
                    outcome();
            },
            Qt::QueuedConnection);
    }));
    m_thread->start();
}

void BrowserSignInJob::stop() {
    if (!m_thread)
        return;
    // An outcome may already be queued when stop() is called; the flag makes it go unreported.
    m_stopped = true;
    m_signIn.stop();
    finish();
}

void BrowserSignInJob::finish() {
    if (m_thread) {
        m_thread->wait();
        m_thread.reset();
    }
}
