// The event handling inside the scheduler's waits: the program runs a nested event loop
// (NestedEventLoop); tests move a fake clock and their fake worker on instead.
#pragma once

class EventPump {
public:
    virtual ~EventPump() = default;
    // Handles pending events, waiting for new ones for at most maxMs.
    virtual void pumpEvents(int maxMs) = 0;
    // What the waits wait for has happened (a check ended, the program is ending): the waits in
    // progress end now, and so does the next one if none is in progress.
    virtual void wake() {}
};
