// The hand-over of a finished check onto the program's state. It runs on the main thread when the
// worker has ended, completed or failed, and is the only way a check's results reach the lists.
#pragma once

#include "CheckRunner.h"
#include "State.h"

// Writes the count, the mark, the checks' memory and the failure state (CheckFailures.h) into the account the check was
// started for (an account deleted, or edited to name another mailbox, meanwhile has another Id and receives nothing),
// appends the letters to ListPism and then to ListNovPism in the
// order found, and clears PotokIdet.
void applyCheckResult(AppState& state, const CheckResult& result);
