// The libcanberra form of the desktop's event sounds; see the header.
#include "CanberraSound.h"

#include <canberra.h>

// Plays theme sounds by event id on one libcanberra context; if creating it fails, the null
// context turns beep() and the destructor into no-ops.
CanberraSound::CanberraSound() {
    if (ca_context_create(&m_ctx) != CA_SUCCESS)
        m_ctx = nullptr;
    else
        ca_context_change_props(m_ctx, CA_PROP_APPLICATION_NAME, "Lorvu Mail", nullptr);
}

CanberraSound::~CanberraSound() {
    if (m_ctx)
        ca_context_destroy(m_ctx);
}

void CanberraSound::beep(Kind kind) {
    if (!m_ctx)
        return;
    const char* id = kind == Kind::Warning ? "dialog-warning" : "dialog-information";
    // The result is dropped, so a failed sound goes unreported.
    ca_context_play(m_ctx, 0, CA_PROP_EVENT_ID, id, CA_PROP_CANBERRA_CACHE_CONTROL, "permanent", nullptr);
}
