// The tray host's comings and goings from the X server; see TrayHostNotice.h.
#include "TrayHostNotice.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>

namespace {

// The screen of DISPLAY ("host:display.screen"), the one Qt's tray icon docks on.
int defaultScreen() {
    const QByteArray display = qgetenv("DISPLAY");
    const int colon = display.lastIndexOf(':');
    // The search starts at the last colon because a host name may hold dots itself: "a.b:0.1"
    // gives 1, and ":0", with no dot after the colon, gives 0.
    const int dot = display.indexOf('.', colon < 0 ? 0 : colon);
    return dot < 0 ? 0 : display.mid(dot + 1).toInt();
}

// Counts along the iterator to the wanted screen; a number past the last screen gives XCB_NONE, on
// which create() gives up.
xcb_window_t rootOf(xcb_connection_t* c, int screen) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem > 0; ++i, xcb_screen_next(&it))
        if (i == screen)
            return it.data->root;
    return XCB_NONE;
}

} // namespace

std::unique_ptr<TrayHostNotice> TrayHostNotice::create(QObject* parent) {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return nullptr;
    // This reply belongs to xcb's own cache and must not be freed, unlike the replies to the
    // requests below.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!ext || !ext->present)
        return nullptr;
    // The protocol wants the client's version announced before any other XFixes request.
    free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, 0), nullptr));
    const xcb_window_t root = rootOf(c, defaultScreen());
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(defaultScreen());
    // The 0 (only_if_exists) has the server make the atom if it is not there yet, so a host that
    // starts later can still be noticed.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(name.size()), name.constData()), nullptr);
    if (!atom || root == XCB_NONE) {
        free(atom);
        return nullptr;
    }
    const xcb_atom_t selection = atom->atom;
    free(atom);
    xcb_xfixes_select_selection_input(c, root, selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    // No reply is awaited after the selection request, so without a flush it could stay in xcb's
    // output buffer and no notices would come.
    xcb_flush(c);
    // The server assigns extension event codes at run time, so the code to compare with is worked
    // out from first_event.
    std::unique_ptr<TrayHostNotice> notice(
        new TrayHostNotice(selection, quint8(ext->first_event + XCB_XFIXES_SELECTION_NOTIFY), parent));
    qApp->installNativeEventFilter(notice.get());
    return notice;
}

TrayHostNotice::TrayHostNotice(quint32 selection, quint8 notifyEvent, QObject* parent)
    : QObject(parent), m_selection(selection), m_notifyEvent(notifyEvent) {}

TrayHostNotice::~TrayHostNotice() {
    // The application object may already be gone when this is destroyed.
    if (qApp)
        qApp->removeNativeEventFilter(this);
}

bool TrayHostNotice::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks an event sent by another client, so it is masked off before the codes
    // are compared.
    if ((event->response_type & 0x7f) != m_notifyEvent)
        return false;
    const auto* notify = static_cast<const xcb_xfixes_selection_notify_event_t*>(message);
    // Notices for every selection watched on this connection share one event code; the atom picks
    // out the tray's.
    if (notify->selection == m_selection)
        Q_EMIT ownerChanged();
    return false; // Qt's own tray tracker sees the server's events too
}
