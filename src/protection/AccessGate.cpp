// The mail-check gate; see the header.
#include "AccessGate.h"

#include "StartPassword.h"

bool AccessGate::DostupOk(const AppState& st) {
    if (st.Nastr.KompId == st.TekKompId && !st.Nastr.ZapuskPass)
        return true;
    // Until the first check has run, m_known keeps empty texts from matching the empty initial
    // ones and returning an m_accepted nobody worked out.
    if (!m_known || m_typed != st.VvedPass || m_stored != st.Nastr.PassZapusk) {
        m_typed = st.VvedPass;
        m_stored = st.Nastr.PassZapusk;
        m_accepted = SverkaPass(m_typed, m_stored);
        m_known = true;
    }
    return m_accepted;
}
