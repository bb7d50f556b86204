// libcurl behind HttpsGet; see HttpsGet.h.
#include "HttpsGet.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace {
// Lives on the stack of HttpsGet for one transfer; tooBig lets it tell a refused size from other
// write failures.
struct Sink {
    QByteArray body;
    qint64 maxBytes = 0;
    bool tooBig = false;
};

// Called by libcurl for each piece that arrives. The limit is tested before appending, so body
// never grows past maxBytes: with a limit of 10 and 8 bytes held, a piece of 2 is kept and one of
// 3 ends the transfer.
size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    if (sink->body.size() + qint64(n) > sink->maxBytes) {
        sink->tooBig = true;
        return 0; // makes libcurl stop with CURLE_WRITE_ERROR
    }
    sink->body.append(data, qsizetype(n));
    return n;
}

// Requests may start on several threads, as the directory download does; call_once makes the
// others wait until the global set-up has finished.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
} // namespace

HttpsResponse HttpsGet(const HttpsRequest& request) {
    HttpsResponse r;
    initCurlOnce();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        r.error = QStringLiteral("cannot start the HTTP client");
        return r;
    }
    Sink sink;
    sink.maxBytes = request.maxBytes;
    // Zeroed so that an empty first character later means libcurl left no detail.
    char errbuf[CURL_ERROR_SIZE] = {};
    const QByteArray url = request.url.toUtf8();
    const QByteArray ca = request.caFile.toLocal8Bit();
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    // Keeps libcurl from using signals for time-outs, which would be unsafe with several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // https only, also after a redirect; verification stays at libcurl's strict defaults.
    const QUrl parsed(request.url);
    // Only the literal address matches; "localhost" stays on https.
    const bool loopback = request.allowLoopbackHttp && parsed.scheme() == QLatin1String("http") &&
                          parsed.host() == QLatin1String("127.0.0.1");
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, loopback ? "http" : "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    const bool post = !request.postForm.isEmpty();
    if (post) {
        // libcurl keeps this pointer without copying the form, so request must stay unchanged
        // until the transfer ends.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.postForm.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, long(request.postForm.size()));
    } else {
        // Set for GET alone: libcurl follows no redirect by default, which is what keeps a POST
        // from being redirected.
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
    }
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    if (!ca.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(request.totalTimeoutMs));
    // A GET answered with 400 or above fails here. A POST with the same status still ends with ok
    // true, so its caller must look at status.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, post ? 0L : 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "LorvuMail/2.19");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &writeBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);

    const CURLcode rc = curl_easy_perform(c);
    // Read before rc is checked, so a failed request also reports the status it received.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    // The string belongs to the curl handle and is copied before the handle is freed.
    char* type = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        r.contentType = QString::fromLatin1(type);
    if (rc != CURLE_OK) {
        if (sink.tooBig)
            r.error = QStringLiteral("the response is larger than %1 bytes").arg(request.maxBytes);
        else
            r.error = QString::fromUtf8(errbuf[0] ? errbuf : curl_easy_strerror(rc)).trimmed();
        return r;
    }
    r.ok = true;
    r.body = std::move(sink.body);
    return r;
}

// A space becomes %20, not a plus sign: "a b&c" gives "a%20b%26c".
QByteArray FormValue(const QString& value) {
    return value.toUtf8().toPercentEncoding();
}

QString DecodeHttpBody(const QByteArray& body, const QString& contentType) {
    // The name ends at a quote, semicolon or blank, so both charset=utf-8 and Charset="utf-8" give
    // utf-8.
    static const QRegularExpression charsetRe(QStringLiteral(R"(charset\s*=\s*"?([^";\s]+))"),
                                              QRegularExpression::CaseInsensitiveOption);
    const auto m = charsetRe.match(contentType);
    if (m.hasMatch()) {
        QStringDecoder dec(m.captured(1).toLatin1().constData());
        if (dec.isValid())
            return dec.decode(body);
    }
    return QString::fromUtf8(body);
}
