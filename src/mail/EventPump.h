// The event handling inside the scheduler's waits: the program runs a short nested event loop
// (NestedEventLoop); tests move a fake clock and their fake worker on instead.
#pragma once

class EventPump {
public:
    virtual ~EventPump() = default;
    // Handles pending events, waiting for new ones for at most maxMs.
    virtual void pumpEvents(int maxMs) = 0;
};
