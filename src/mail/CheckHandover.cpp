// The hand-over of a finished check onto the state; see CheckHandover.h.
#include "CheckHandover.h"

#include "CheckFailures.h"

void applyCheckResult(AppState& state, const CheckResult& result) {
    if (AListEm* em = state.findAccount(result.EmId)) {
        em->KolEm = result.KolEm;
        em->ProvEm = result.ProvEm;
        em->Examined = result.Examined;
        noteCheckOutcome(*em, result);
    }
    for (const AListPism& p : result.Letters) {
        state.ListPism.push_back(std::make_unique<AListPism>(p));
        state.ListNovPism.push_back(state.ListPism.back().get());
    }
    state.PotokIdet = false;
}
