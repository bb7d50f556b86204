// The start-up download of the server directory, on a thread of its own, so that a slow or
// silent host never holds up the window: the window paints at once and the domain box fills when
// the download ends. The thread works on a copy of the request and touches no state; its answer
// comes back as a signal on the owner's thread. An owner destroyed first simply gets no answer,
// and the thread ends by the request's own time-outs.
#pragma once

#include "HttpsGet.h"

#include <QObject>

#include <functional>
#include <memory>

class ImapDirectoryDownload : public QObject {
    Q_OBJECT
public:
    using GetFn = std::function<HttpsResponse(const HttpsRequest&)>;

    explicit ImapDirectoryDownload(HttpsRequest request, GetFn get = HttpsGet, QObject* parent = nullptr);
    ~ImapDirectoryDownload() override;

    // Starts the request and returns at once.
    void start();

Q_SIGNALS:
    void finished(const HttpsResponse& response);

private:
    struct Link; // what the thread shares with its owner
    HttpsRequest m_request;
    GetFn m_get;
    std::shared_ptr<Link> m_link;
};
