// One round of event handling inside a wait; see the header.
#include "NestedEventLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

void NestedEventLoop::pumpEvents(int maxMs) {
    if (m_woken) {
        // What the wait is for happened before it began: handle what is pending and return.
        m_woken = false;
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    m_loops.push_back(&loop);
    QTimer::singleShot(std::max(maxMs, 1), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    m_loops.pop_back();
}

void NestedEventLoop::wake() {
    if (m_loops.empty()) {
        m_woken = true;
        return;
    }
    // Every wait in progress: an outer one looks at its condition once the inner ones return.
    for (QEventLoop* loop : m_loops)
        loop->quit();
}
