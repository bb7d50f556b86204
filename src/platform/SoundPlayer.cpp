// libcanberra behind SoundPlayer. Each worker makes its own context, plays, waits on the finish
// callback and destroys the context, so no canberra state is shared between threads and a worker
// still playing when the program exits holds nothing the program frees.
#include "SoundPlayer.h"

#include <canberra.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// No notification sound lasts this long; a player that never reports the end is cancelled.
constexpr auto kMaxSound = std::chrono::minutes(3);

struct Finish {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    int error = CA_SUCCESS;
};

// Runs on canberra's thread; may only signal (canberra must not be called from here). The ALSA
// back end may report a sound a second time when the context is destroyed: the first report counts.
void onFinish(ca_context*, uint32_t, int error, void* userdata) {
    auto* f = static_cast<Finish*>(userdata);
    std::lock_guard<std::mutex> lock(f->m);
    if (f->done)
        return;
    f->done = true;
    f->error = error;
    f->cv.notify_all();
}

// Plays one sound described by key=value and waits for its end. Returns canberra's code. finish
// must outlive the context, which may still call back while it is destroyed.
int playAndWait(ca_context* ctx, uint32_t id, const char* key, const QByteArray& value, Finish& finish) {
    ca_proplist* props = nullptr;
    if (ca_proplist_create(&props) != CA_SUCCESS)
        return CA_ERROR_OOM;
    ca_proplist_sets(props, key, value.constData());
    int rc = ca_context_play_full(ctx, id, props, onFinish, &finish);
    ca_proplist_destroy(props);
    if (rc != CA_SUCCESS)
        return rc;
    std::unique_lock<std::mutex> lock(finish.m);
    if (!finish.cv.wait_for(lock, kMaxSound, [&] { return finish.done; })) {
        lock.unlock();
        ca_context_cancel(ctx, id);
        lock.lock();
        finish.cv.wait_for(lock, std::chrono::seconds(5), [&] { return finish.done; });
    }
    return finish.done ? finish.error : CA_ERROR_CANCELED;
}

ca_context* openContext() {
    ca_context* ctx = nullptr;
    if (ca_context_create(&ctx) != CA_SUCCESS)
        return nullptr;
    ca_context_change_props(ctx, CA_PROP_APPLICATION_NAME, "Lorvu Mail", CA_PROP_APPLICATION_ID, "lorvu-mail",
                            nullptr);
    if (ca_context_open(ctx) != CA_SUCCESS) {
        ca_context_destroy(ctx);
        return nullptr;
    }
    return ctx;
}

}  // namespace

SoundOutcome TThread_Zvuk::igrat(const QString& path, const char* fallbackEvent) {
    Finish fileDone, fallbackDone;  // declared before the context: they outlive it
    ca_context* ctx = openContext();
    if (!ctx)
        return SoundOutcome::Nothing;
    SoundOutcome outcome = SoundOutcome::Nothing;
    if (!path.isEmpty() && playAndWait(ctx, 1, CA_PROP_MEDIA_FILENAME, path.toLocal8Bit(), fileDone) == CA_SUCCESS)
        outcome = SoundOutcome::File;
    else if (playAndWait(ctx, 2, CA_PROP_EVENT_ID, QByteArray(fallbackEvent), fallbackDone) == CA_SUCCESS)
        outcome = SoundOutcome::Fallback;
    ca_context_destroy(ctx);
    return outcome;
}

void TThread_Zvuk::start(const QString& path, const char* fallbackEvent) {
    // The thread owns its copy of the path; fallbackEvent is always a string literal.
    std::thread([path, fallbackEvent] { igrat(path, fallbackEvent); }).detach();
}

void CanberraPlayer::playFile(const QString& path) {
    TThread_Zvuk::start(path, "bell");
}
