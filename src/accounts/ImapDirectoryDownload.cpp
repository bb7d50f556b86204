// The directory download off the main thread; see the header. The thread and the owner share a
// small link: the owner's pointer under a mutex. The owner clears it when it is destroyed; the
// thread posts its answer only while the pointer is set, holding the mutex, so an answer is
// either posted to a live owner (and dropped by Qt if the owner goes before it is delivered)
// or not posted at all.
#include "ImapDirectoryDownload.h"

#include "ErrorSink.h"

#include <QMetaObject>

#include <mutex>
#include <thread>

struct ImapDirectoryDownload::Link {
    std::mutex mutex;
    ImapDirectoryDownload* owner = nullptr;
};

ImapDirectoryDownload::ImapDirectoryDownload(HttpsRequest request, GetFn get, QObject* parent)
    : QObject(parent), m_request(std::move(request)), m_get(std::move(get)), m_link(std::make_shared<Link>()) {
    m_link->owner = this;
}

ImapDirectoryDownload::~ImapDirectoryDownload() {
    std::lock_guard<std::mutex> lock(m_link->mutex);
    m_link->owner = nullptr;
}

void ImapDirectoryDownload::start() {
    // Detached: waiting for a request that hangs is exactly what must not happen, at start-up or at
    // the end of the program.
    std::thread([link = m_link, request = m_request, get = m_get] {
        HttpsResponse r;
        try {
            r = get(request);
        } catch (...) {
            // A failed download like any other: the answer carries why, and the shipped directory
            // stands in.
            r.ok = false;
            r.error = QStringLiteral("directory download failed: ") + currentExceptionText();
        }
        std::lock_guard<std::mutex> lock(link->mutex);
        if (ImapDirectoryDownload* owner = link->owner)
            QMetaObject::invokeMethod(
                owner, [owner, r] { Q_EMIT owner->finished(r); }, Qt::QueuedConnection);
    }).detach();
}
