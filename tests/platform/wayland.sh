#!/usr/bin/env bash
# Wayland sessions, in a headless Weston: with XWayland at hand the program runs on X11 (xcb),
# where its alert keeps its place; without XWayland it runs on Wayland. The probe reports the
# platform Qt runs on and that the window showed.
set -euo pipefail
BIN=$1 PLUGINS=$2
for t in weston Xwayland; do
  command -v "$t" >/dev/null || { echo "SKIP: $t is missing (bash scripts/install-deps.sh --test)"; exit 77; }
done
qtplugins=$(dirname "$(dirname "$(find /usr/lib -path '*qt6/plugins/platforms/libqxcb.so' | head -1)")")
[[ -f "$qtplugins/platforms/libqwayland-generic.so" ]] || { echo "SKIP: qt6-wayland is missing"; exit 77; }
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  sleep 0.3
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; cat "$work"/report* "$work/weston.log" 2>/dev/null; exit 1; }
waitfor() { # FILE PATTERN
  for _ in $(seq 150); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  fail "no '$2' in $1"
}

export XDG_RUNTIME_DIR=$work/run HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
mkdir -p "$XDG_RUNTIME_DIR" "$HOME" && chmod 700 "$XDG_RUNTIME_DIR"
weston --backend=headless-backend.so --socket=lorvu-wl --xwayland --idle-time=0 >"$work/weston.log" 2>&1 &
pids+=($!)
waitfor "$work/weston.log" "xserver listening on display"
xdisplay=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" | head -1)

mkdir -p "$work/prog"
cp "$BIN/lorvu-mail" "$BIN/lorvumailimap.txt" "$work/prog/"
export QT_PLUGIN_PATH=$PLUGINS WAYLAND_DISPLAY=lorvu-wl
unset QT_QPA_PLATFORM

run() { # REPORT EXPECTED-PLATFORM [DISPLAY]
  DISPLAY=${3:-} QT_QPA_GENERIC_PLUGINS="lorvuprobe:$1" "$work/prog/lorvu-mail" &
  local pid=$!
  pids+=($pid)
  waitfor "$1" '^ready$'
  grep -qx "platform=$2" "$1" || fail "ran on $(grep platform= "$1"), not $2"
  grep -qx shown "$1" || fail "the window did not show"
  kill -TERM "$pid"
  wait "$pid" || fail "ended with status $?"
}
run "$work/report-xwayland" xcb "$xdisplay"
echo "with XWayland: xcb"
run "$work/report-wayland" wayland
echo "without XWayland: wayland"
