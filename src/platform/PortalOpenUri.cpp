// The OpenURI call of the desktop portal; see PortalOpenUri.h.
#include "PortalOpenUri.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QUrl>
#include <QVariantMap>

#include <atomic>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.OpenURI");
// The portal may first have to be started by the bus; it answers once it has made the request.
constexpr int kReplyTimeoutMs = 25000;

// The portal's answer to one request, or why there was none.
QString callOpenUri(QDBusConnection& bus, const QString& url) {
    if (!bus.isConnected())
        return QStringLiteral("no session bus (%1)").arg(bus.lastError().message());
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("OpenURI"));
    // No parent window: the program that asks has none, so the portal's dialog stands on its own.
    call << QString() << url << QVariantMap();
    const QDBusMessage reply = bus.call(call, QDBus::Block, kReplyTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return {};
    return QStringLiteral("the desktop portal did not open it (%1: %2)").arg(reply.errorName(), reply.errorMessage());
}

} // namespace

bool PortalOpenUri::isWebAddress(const QString& url) {
    const QUrl u(url, QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    return u.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !u.host().isEmpty();
}

bool PortalOpenUri::open(const QString& url) {
    if (!isWebAddress(url)) {
        m_error = QStringLiteral("only http and https addresses are given to the desktop portal");
        return false;
    }
    // A connection of its own for each request: the shared session connection is made once and
    // would stay without a bus that was missing at that moment. Requests are rare.
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("lorvu-portal-open-%1").arg(++serial);
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        m_error = callOpenUri(bus, url);
    }
    QDBusConnection::disconnectFromBus(name);
    return m_error.isEmpty();
}
