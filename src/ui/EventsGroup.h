// The event-log group "События" of the reminders page: every reminder that fired this run. It is
// shown only while there is something in it (ObnovPaneli).
#pragma once

#include "VirtualListView.h"

#include <QGroupBox>
#include <QScrollBar>

class EventsGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit EventsGroup(QWidget* parent = nullptr);

    VirtualListView* ListView_Sobty; // date and time, event
    QScrollBar* ScrollBarH_Sobty;
};
