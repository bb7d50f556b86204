#!/usr/bin/env bash
# The package passes the desktop's validators, and lintian reports no error in it and nothing
# about its hardening.
set -euo pipefail
OUT=$1
for t in desktop-file-validate appstreamcli lintian dpkg-deb; do
  command -v "$t" >/dev/null || { echo "SKIP: $t is missing (bash scripts/install-deps.sh --test)"; exit 77; }
done
deb=$(ls "$OUT"/lorvu-mail_*.deb)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

desktop-file-validate "$root"/usr/share/applications/org.lorvu.LorvuMail.desktop
appstreamcli validate --no-net "$root"/usr/share/metainfo/org.lorvu.LorvuMail.metainfo.xml
# The launcher's icon exists in the hicolor theme as SVG and in the usual PNG sizes.
test -f "$root"/usr/share/icons/hicolor/scalable/apps/org.lorvu.LorvuMail.svg
for s in 16 22 24 32 48 64 128 256; do
  test -f "$root/usr/share/icons/hicolor/${s}x${s}/apps/org.lorvu.LorvuMail.png"
done
# Dependencies were computed from the binaries, not listed by hand.
dpkg-deb --field "$deb" Depends | tee /dev/stderr | grep -q 'libqt6widgets6'
# ... and beside them what it opens at run time: Qt's translations of the dialogs' own texts.
dpkg-deb --field "$deb" Depends | grep -q 'qt6-translations-l10n'

lintian --fail-on error --display-info --tag-display-limit 0 "$deb" | tee "$root/lintian.txt"
# Nor a hardening tag, even among the informational ones (a binary bound lazily). A program
# without a trace of fortified functions is left to harden-package.sh, which asks it of the
# package as a whole.
if grep -E '^[EWI]: .*hardening-' "$root/lintian.txt" | grep -v 'hardening-no-fortify-functions'; then
  echo "FAIL: lintian finds binaries built without the hardening flags"
  exit 1
fi
echo "lint ok"
