#!/usr/bin/env bash
# A tray host that appears after the program, under Xvfb with a real XEmbed tray (trayer under
# openbox): with "start in the tray" on and no tray at start, the window stays minimised; once
# trayer runs, the icon docks in it and the window goes into the tray; after trayer is killed
# the window comes back to the task bar, and a new trayer gets the icon again.
set -euo pipefail
BIN=$1 PLUGINS=$2
for t in Xvfb openbox trayer xdotool xwininfo; do
  command -v "$t" >/dev/null || { echo "SKIP: $t is missing (bash scripts/install-deps.sh --test)"; exit 77; }
done
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  sleep 0.3
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; for r in "$work"/report*; do echo "== $r"; cat "$r"; done; exit 1; }
waitfor() { # REPORT LINE
  for _ in $(seq 200); do grep -qx "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  fail "no '$2' in $1"
}

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)

mkdir -p "$work/prog"
cp "$BIN/lorvu-mail" "$BIN/lorvumailimap.txt" "$work/prog/"
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_PLUGIN_PATH=$PLUGINS

# First run: switch "start in the tray" on and save.
QT_QPA_GENERIC_PLUGINS="lorvuprobe:$work/report-setup;vtray;apply" "$work/prog/lorvu-mail" &
setup=$!
pids+=($setup)
waitfor "$work/report-setup" done
kill -TERM "$setup"
wait "$setup" || true

# The session's start: the program before the panel.
QT_QPA_GENERIC_PLUGINS="lorvuprobe:$work/report" "$work/prog/lorvu-mail" &
pid=$!
pids+=($pid)
waitfor "$work/report" ready
waitfor "$work/report" minimized

docked() { # true when one of the program's windows sits inside trayer's window
  local panel tree
  for panel in $(xdotool search --pid "$1" 2>/dev/null); do
    tree=$(xwininfo -tree -id "$panel" 2>/dev/null) || continue
    for w in $(xdotool search --pid "$pid" 2>/dev/null); do
      grep -q "$(printf '0x%x ' "$w")" <<<"$tree" && return 0
    done
  done
  return 1
}
startTrayer() {
  trayer --edge bottom --align right --widthtype pixel --width 120 --heighttype pixel --height 32 \
    --SetDockType true >/dev/null 2>&1 &
  trayerPid=$!
  pids+=($trayerPid)
}
waitDocked() {
  for _ in $(seq 100); do docked "$trayerPid" && return 0; sleep 0.1; done
  fail "the icon did not dock in the tray ($1)"
}

sleep 3 # the panel comes late
startTrayer
waitDocked "tray started after the program"
waitfor "$work/report" hidden
echo "docked in the first tray"

# The panel restarts: the window is reachable again meanwhile, and the icon docks in the new one.
kill "$trayerPid"
wait "$trayerPid" 2>/dev/null || true
for _ in $(seq 100); do [[ $(grep -c '^minimized$' "$work/report") -ge 2 ]] && break; sleep 0.1; done
[[ $(grep -c '^minimized$' "$work/report") -ge 2 ]] || fail "without a tray the window did not come back minimised"
startTrayer
waitDocked "tray restarted"
echo "docked again after the panel restart"
kill -TERM "$pid"
wait "$pid"
echo "late tray ok"
