// The protection gate of every mail check (DostupOk): closed when the data were saved on another
// computer or the password is asked at every start, and the password typed at start-up is not the
// start-up password (any more: a new one applied later closes the gate until the next start).
// The password check is a slow key derivation, so its answer is kept for as long as the typed
// text and the stored form stay the same.
#pragma once

#include "State.h"

class AccessGate {
public:
    bool DostupOk(const AppState& st);

private:
    bool m_known = false;
    QString m_typed;
    QString m_stored;
    bool m_accepted = false;
};
