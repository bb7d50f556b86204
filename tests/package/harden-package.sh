#!/usr/bin/env bash
# The package carries the hardening of Debian packages: hardening-check finds each program
# position-independent, with the stack protector, read-only relocations and immediate binding,
# and fortified functions in the package. (Control-flow protection is not among the flags
# Debian 12 gives its packages, so it is not asked for.)
set -euo pipefail
OUT=$1
for t in hardening-check dpkg-deb readelf; do
  command -v "$t" >/dev/null || { echo "SKIP: $t is missing (bash scripts/install-deps.sh --test)"; exit 77; }
done
deb=$(ls "$OUT"/lorvu-mail_*.deb)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

programs=("$root"/usr/bin/*)
[[ ${#programs[@]} -ge 2 ]] || { echo "FAIL: the package holds ${#programs[@]} programs"; exit 1; }
# Fortification leaves a trace only where a call's buffer size is known when compiling
# (__memcpy_chk, __fprintf_chk, ...). A program whose every such call is checked at compile time,
# or has no known size, shows none, and hardening-check then reports "only unprotected functions":
# the flags are the same for both programs, so the trace is asked of the package, not of each.
failed=0 fortified=0
for p in "${programs[@]}"; do
  report=$(hardening-check --nocfprotection --nofortify "$p") || failed=1
  echo "$report"
  for feature in 'Position Independent Executable' 'Stack protected' 'Read-only relocations' 'Immediate binding'; do
    grep -q "^ $feature: yes" <<<"$report" || { echo "FAIL: $(basename "$p"): $feature"; failed=1; }
  done
  grep -q "^ Fortify Source functions: yes" <<<"$report" && fortified=1
done
((fortified == 1)) || { echo "FAIL: no fortified function in any program of the package"; failed=1; }
((failed == 0)) || exit 1
echo "hardening ok"
