// The program's event handling inside a wait: a nested event loop that sleeps until the wait's time
// is up or wake() says that what it waits for has happened; the waiting code then looks at its
// condition again. No slice polls in between.
#pragma once

#include "EventPump.h"

#include <vector>

class QEventLoop;

class NestedEventLoop : public EventPump {
public:
    void pumpEvents(int maxMs) override;
    void wake() override;

private:
    std::vector<QEventLoop*> m_loops; // the waits in progress, nested ones last
    bool m_woken = false;             // a wake came while none was in progress
};
