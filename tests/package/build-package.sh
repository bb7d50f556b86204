#!/usr/bin/env bash
# Builds lorvu-mail_<version>_<arch>.deb from the build tree BUILD into OUT with CPack, reusing
# the binaries already built there.
set -euo pipefail
BUILD=$1 OUT=$2
for t in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$t" >/dev/null || { echo "SKIP: $t is missing (bash scripts/install-deps.sh --test)"; exit 77; }
done
rm -rf "$OUT" && mkdir -p "$OUT"
cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$OUT" >"$OUT/cpack.log" 2>&1 || { cat "$OUT/cpack.log"; exit 1; }
deb=$(ls "$OUT"/lorvu-mail_*.deb)
echo "built $deb"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
