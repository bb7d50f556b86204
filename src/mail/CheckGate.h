// The protection gate (DostupOk) as the mail logic asks it: every class that opens a connection to
// a mail server takes one when it is made, so none can run without asking. The window answers from
// the start-up protection.
#pragma once

class CheckGate {
public:
    virtual ~CheckGate() = default;
    // True while mail may be checked and watched.
    virtual bool DostupOk() = 0;
};
