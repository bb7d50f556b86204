#!/usr/bin/env bash
# The real program in a session of its own (offscreen, fresh HOME and XDG folders), watched by
# the probe: a second start exits 0 within a second and the first window comes forward; a start
# after a killed first copy works; SIGTERM, SIGINT and SIGHUP end it as its own exit does, with
# exit status 0 and nothing written when nothing changed; a changed setting not yet applied is
# saved by SIGTERM.
set -euo pipefail
set -m # background jobs keep SIGINT (a shell without job control makes them ignore it)
BIN=$1 PLUGINS=$2
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; for r in "$work"/report*; do echo "== $r"; cat "$r"; done; exit 1; }

# A portable copy of its own, so its data file and lock are this test's alone.
mkdir -p "$work/prog"
cp "$BIN/lorvu-mail" "$BIN/lorvumailimap.txt" "$work/prog/"
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH=$PLUGINS
unset DISPLAY WAYLAND_DISPLAY

start() { # REPORT ACTIONS...: starts the program with the probe; sets $pid
  local report=$1; shift
  local actions
  actions=$(IFS=';'; echo "$*")
  QT_QPA_GENERIC_PLUGINS="lorvuprobe:$report${actions:+;$actions}" "$work/prog/lorvu-mail" 2>>"$work/stderr" &
  pid=$!
  pids+=("$pid")
}
waitfor() { # REPORT LINE
  for _ in $(seq 150); do grep -qx "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  fail "no '$2' in $1"
}
ends() { # PID SECONDS: the process ends within the time, with status 0
  for _ in $(seq $(($2 * 10))); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1" && return 0
      fail "process $1 ended with status $?"
    fi
    sleep 0.1
  done
  fail "process $1 still runs after $2 s"
}

# One copy: the second start ends at once and brings the minimised first window back.
start "$work/report1" minimize
first=$pid
waitfor "$work/report1" done
waitfor "$work/report1" minimized
t0=$(date +%s%N)
QT_QPA_GENERIC_PLUGINS="lorvuprobe:$work/report2" "$work/prog/lorvu-mail" || fail "the second start ended with status $?"
elapsed=$((($(date +%s%N) - t0) / 1000000))
echo "second start ended after $elapsed ms"
((elapsed < 1000)) || fail "the second start took $elapsed ms"
[[ ! -s "$work/report2" ]] || fail "the second start made a window"
waitfor "$work/report1" restored

# A killed first copy leaves its socket behind; the next start runs all the same.
kill -9 "$first"
wait "$first" 2>/dev/null || true
start "$work/report3"
waitfor "$work/report3" ready

# The quit signals end it like "Выход": status 0, promptly, and no data file written.
for sig in TERM INT HUP; do
  kill "-$sig" "$pid"
  ends "$pid" 5
  start "$work/report-$sig"
  waitfor "$work/report-$sig" ready
done
kill -TERM "$pid"
ends "$pid" 5
[[ ! -e "$work/prog/Posl.kvd" ]] || fail "the program wrote a data file at the end"

# A setting changed but not applied is saved when nobody is there to be asked: by SIGTERM.
dump() { "$BIN/lorvu-mail-tool" data dump "$work/prog/Posl.kvd"; }
start "$work/report-unsaved" vtray
waitfor "$work/report-unsaved" done
kill -TERM "$pid"
ends "$pid" 5
dump | grep -q '"VTray": true' || fail "SIGTERM did not save the changed setting"
echo "lifecycle ok"
