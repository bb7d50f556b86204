#!/usr/bin/env bash
# The unpacked package started as its launcher's Exec line says, by a user whose HOME and XDG
# folders are fresh: the window shows, an applied setting lands in that user's data folder (not
# in the package's), the autostart entry starts the installed program, the mail sound file is
# found among the installed files, and the help button opens the installed help page (through
# an xdg-open stand-in on PATH that records its argument). PLUGINS holds the test probe.
set -euo pipefail
OUT=$1 PLUGINS=$2
for t in dpkg-deb Xvfb; do
  command -v "$t" >/dev/null || { echo "SKIP: $t is missing (bash scripts/install-deps.sh --test)"; exit 77; }
done
deb=$(ls "$OUT"/lorvu-mail_*.deb)
work=$(mktemp -d)
pid="" xvfb=""
cleanup() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
root=$work/root
dpkg-deb -x "$deb" "$root"
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
export XDG_CACHE_HOME=$work/home/cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

mkdir -p "$work/stand-ins"
cat >"$work/stand-ins/xdg-open" <<STANDIN
#!/bin/sh
printf '%s\n' "\$1" >>"$work/opened"
STANDIN
chmod +x "$work/stand-ins/xdg-open"
export PATH="$root/usr/bin:$work/stand-ins:$PATH"

exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/org.lorvu.LorvuMail.desktop")
exec_line=${exec_line//%[fFuUick]/}
report=$work/report
# A display of its own (the offscreen platform cannot hand a file to the desktop's opener).
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
unset WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_CURRENT_DESKTOP
QT_PLUGIN_PATH="$PLUGINS" QT_QPA_GENERIC_PLUGINS="lorvuprobe:$report;fields;autostart;apply;help" \
  $exec_line 2>"$work/stderr" &
pid=$!
for _ in $(seq 100); do
  grep -qx done "$report" 2>/dev/null && break
  sleep 0.2
done
cat "$report"
fail() { echo "FAIL: $*"; exit 1; }
grep -qx shown "$report" || fail "the window did not show"
grep -qx done "$report" || fail "the probe did not finish"

# The data file is the user's, and the package's folder is untouched.
data=$XDG_DATA_HOME/lorvu-mail/Posl.kvd
test -f "$data" || fail "no data file in $XDG_DATA_HOME/lorvu-mail"
"$root/usr/bin/lorvu-mail-tool" data dump "$data" | grep -q '"ProvEmSek": 301' || fail "the applied interval is not in $data"
extra=$(find "$root" -newer "$deb" -name 'Posl.kvd*')
[[ -z "$extra" ]] || fail "data written into the package: $extra"

# The autostart entry starts the installed program.
entry=$XDG_CONFIG_HOME/autostart/lorvu-mail.desktop
test -f "$entry" || fail "no autostart entry"
grep -qx "Exec=\"$root/usr/bin/lorvu-mail\"" "$entry" || fail "the autostart entry does not start $root/usr/bin/lorvu-mail: $(grep Exec "$entry")"

# Help opens the installed page, and the mail sound named in the settings sits beside it.
for _ in $(seq 50); do [[ -s $work/opened ]] && break; sleep 0.1; done
opened=$(head -1 "$work/opened" 2>/dev/null || true)
help=$root/usr/share/lorvu-mail/LorvuMail_help.html
[[ "$opened" == "file://$help" || "$opened" == "$help" ]] || fail "help opened '$opened', not $help"
sound=$(sed -n 's/^FZvuk=//p' "$report")
[[ "$sound" == prishol_mail.wav ]] || fail "the mail sound field holds '$sound'"
test -f "$root/usr/share/lorvu-mail/$sound" || fail "the mail sound is not installed beside the help page"
echo "package run ok"
