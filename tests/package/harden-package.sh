#!/usr/bin/env bash
# Every program in the package carries the hardening of Debian packages: hardening-check finds
# it position-independent, with the stack protector, fortified functions, read-only relocations
# and immediate binding. (Control-flow protection is not among the flags Debian 12 gives its
# packages, so it is not asked for.)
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
failed=0
for p in "${programs[@]}"; do
  report=$(hardening-check --nocfprotection "$p") || failed=1
  echo "$report"
  # Each feature named, and found: "yes" on its line (hardening-check's own verdict above also
  # passes a fortify check that found nothing to fortify, which is not enough here).
  for feature in 'Position Independent Executable' 'Stack protected' 'Fortify Source functions' \
    'Read-only relocations' 'Immediate binding'; do
    grep -q "^ $feature: yes" <<<"$report" || { echo "FAIL: $(basename "$p"): $feature"; failed=1; }
  done
done
((failed == 0)) || exit 1
echo "hardening ok"
