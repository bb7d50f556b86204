// The program's event handling inside a wait: a nested event loop that returns after a short slice,
// so the waiting code looks at its condition again between events.
#pragma once

#include "EventPump.h"

class NestedEventLoop : public EventPump {
public:
    void pumpEvents(int maxMs) override;
};
