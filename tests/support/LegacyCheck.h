// The check as the program first made it, kept for comparison only: per unseen letter a UID FETCH of
// the whole letter (RFC822, which marks it read), then its FLAGS and a UID STORE that puts the flags
// back without \Seen. Tests run it beside AccountCheck to show that both give the same count, mark and
// letters; the benchmark measures what it costs.
#pragma once

#include "AccountCheck.h"

CheckResult LegacyCheck(const AListEm& em, bool otobrTextEm, const CheckOptions& options, CheckStats* stats = nullptr);
