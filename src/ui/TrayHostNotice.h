// The X server's own notice that an XEmbed tray host came or went. A tray host owns the selection
// _NET_SYSTEM_TRAY_S<screen> (the freedesktop.org system tray protocol); the XFixes extension
// reports every change of a selection's owner to whoever asked for it, so the program learns of a
// panel that starts late, restarts or quits without looking for one every few seconds.
// Only under X11 with XFixes; elsewhere create() gives nothing and the tray decides what to do.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <memory>

class TrayHostNotice : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Null when the program does not run on an X server, or the server lacks XFixes.
    static std::unique_ptr<TrayHostNotice> create(QObject* parent = nullptr);
    ~TrayHostNotice() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

Q_SIGNALS:
    // The tray selection has a new owner, or lost its owner.
    void ownerChanged();

private:
    TrayHostNotice(quint32 selection, quint8 notifyEvent, QObject* parent);

    quint32 m_selection;  // the atom _NET_SYSTEM_TRAY_S<screen>
    quint8 m_notifyEvent; // XFixes' first event code plus XCB_XFIXES_SELECTION_NOTIFY
};
