// xdg-open and the desktop portal as the desktop's "open"; see XdgOpen.h.
#include "XdgOpen.h"

#include "PortalOpenUri.h"
#include "Sandbox.h"

#include <QProcess>

namespace {

bool startXdgOpen(const QString& urlOrPath) {
    // Detached: xdg-open may wait for the browser it started, and the caller must not.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {urlOrPath});
}

const QString kNoXdgOpen = QStringLiteral("xdg-open is not on PATH or could not start");

} // namespace

XdgOpen::XdgOpen() : XdgOpen(insideSandbox()) {}

XdgOpen::XdgOpen(bool sandboxed) : m_sandboxed(sandboxed) {}

bool XdgOpen::open(const QString& urlOrPath) {
    m_error.clear();
    // Files and other addresses have only xdg-open (inside a sandbox, the sandbox's own, which
    // goes to the portal with the file itself).
    if (!PortalOpenUri::isWebAddress(urlOrPath)) {
        if (startXdgOpen(urlOrPath))
            return true;
        m_error = kNoXdgOpen;
    } else {
        PortalOpenUri portal;
        if (m_sandboxed && portal.open(urlOrPath))
            return true;
        if (startXdgOpen(urlOrPath))
            return true;
        if (!m_sandboxed && portal.open(urlOrPath))
            return true;
        m_error = kNoXdgOpen + QStringLiteral("; ") + portal.lastError();
    }
    qWarning("Lorvu Mail: could not open the address: %s", qPrintable(m_error));
    return false;
}
