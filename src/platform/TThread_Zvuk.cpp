// libcanberra behind the sound workers. All workers share one context that lives until the process
// ends: canberra's ALSA back end leaves its playback threads running after a sound has been
// reported finished, and destroying the last context unloads the back end under them. The
// context is thread-safe; each sound has an id of its own so that it can be cancelled alone.
#include "TThread_Zvuk.h"

#include <canberra.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// No notification sound lasts this long; a player that never reports the end is cancelled.
constexpr auto kMaxSound = std::chrono::minutes(3);

// The sounds being waited for, by id. Canberra may report a sound late or twice; a report for
// an id nobody waits for any more is dropped. Like the context it lives until the process ends,
// as canberra's threads may still report while the process exits.
struct Waiting {
    std::mutex m;
    std::condition_variable cv;
    std::map<uint32_t, std::optional<int>> results; // empty optional: still playing
    uint32_t lastId = 0;
};

Waiting& waiting() {
    static auto* w = new Waiting;
    return *w;
}

// Runs on canberra's thread; may only signal (canberra must not be called from here).
void onFinish(ca_context*, uint32_t id, int error, void*) {
    Waiting& w = waiting();
    std::lock_guard<std::mutex> lock(w.m);
    auto it = w.results.find(id);
    if (it == w.results.end() || it->second)
        return;
    it->second = error;
    w.cv.notify_all();
}

// The shared context, opened on first use; nullptr while no sound device can be opened (tried
// again next time).
ca_context* context() {
    static auto* m = new std::mutex; // outlives static destruction, as the workers may
    static ca_context* ctx = nullptr;
    std::lock_guard<std::mutex> lock(*m);
    if (ctx)
        return ctx;
    ca_context* c = nullptr;
    if (ca_context_create(&c) != CA_SUCCESS)
        return nullptr;
    ca_context_change_props(c, CA_PROP_APPLICATION_NAME, "Lorvu Mail", CA_PROP_APPLICATION_ID, "lorvu-mail", nullptr);
    if (ca_context_open(c) != CA_SUCCESS) {
        ca_context_destroy(c);
        return nullptr;
    }
    ctx = c;
    return ctx;
}

// Plays one sound described by key=value and waits for its end. Returns canberra's code.
int playAndWait(ca_context* ctx, const char* key, const QByteArray& value) {
    Waiting& w = waiting();
    uint32_t id;
    {
        std::lock_guard<std::mutex> lock(w.m);
        id = ++w.lastId;
        w.results[id];
    }
    ca_proplist* props = nullptr;
    int rc = ca_proplist_create(&props);
    if (rc == CA_SUCCESS) {
        ca_proplist_sets(props, key, value.constData());
        rc = ca_context_play_full(ctx, id, props, onFinish, nullptr);
        ca_proplist_destroy(props);
    }
    std::unique_lock<std::mutex> lock(w.m);
    if (rc == CA_SUCCESS) {
        const auto ended = [&] { return w.results[id].has_value(); };
        if (!w.cv.wait_for(lock, kMaxSound, ended)) {
            lock.unlock();
            ca_context_cancel(ctx, id);
            lock.lock();
            w.cv.wait_for(lock, std::chrono::seconds(5), ended);
        }
        rc = w.results[id].value_or(CA_ERROR_CANCELED);
    }
    w.results.erase(id);
    return rc;
}

} // namespace

SoundOutcome TThread_Zvuk::play(const QString& path, const char* fallbackEvent) {
    ca_context* ctx = context();
    if (!ctx)
        return SoundOutcome::Nothing;
    if (!path.isEmpty() && playAndWait(ctx, CA_PROP_MEDIA_FILENAME, path.toLocal8Bit()) == CA_SUCCESS)
        return SoundOutcome::File;
    if (playAndWait(ctx, CA_PROP_EVENT_ID, QByteArray(fallbackEvent)) == CA_SUCCESS)
        return SoundOutcome::Fallback;
    return SoundOutcome::Nothing;
}

void TThread_Zvuk::start(const QString& path, const char* fallbackEvent) {
    // The thread owns its copy of the path; fallbackEvent is always a string literal.
    std::thread([path, fallbackEvent] { play(path, fallbackEvent); }).detach();
}
