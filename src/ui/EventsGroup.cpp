// Layout of the event-log group; see the header.
#include "EventsGroup.h"

#include <QVBoxLayout>

// Builds a two-column list and lets a layout stretch it over the group box. The scroll bar is the
// list's own, so the list must be made first; only its name and a pointer are added here.
EventsGroup::EventsGroup(QWidget* parent) : QGroupBox(QStringLiteral("События"), parent) {
    setObjectName(QStringLiteral("GroupBox_Sobty"));
    ListView_Sobty = new VirtualListView(
        QStringLiteral("ListView_Sobty"),
        {{QStringLiteral("Дата, Время"), 125, 50, 300}, {QStringLiteral("Событие"), 360, 100, 600}}, this);
    ScrollBarH_Sobty = ListView_Sobty->horizontalScrollBar();
    ScrollBarH_Sobty->setObjectName(QStringLiteral("ScrollBarH_Sobty"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(6, 4, 6, 6);
    box->addWidget(ListView_Sobty);
}
