#!/usr/bin/env bash
# The real program under Xvfb, ended by SIGTERM, SIGHUP or SIGINT (a shut-down, a log-out, Ctrl+C)
# while it asks for the start-up password: that is nobody's answer. The data file, in switched-off
# mode with the weekly re-arming and away from its computer for a week (so the program asks and a
# wrong answer would wipe it), stays byte for byte, and the program ends with status 0.
set -euo pipefail
set -m # background jobs keep SIGINT (a shell without job control makes them ignore it)
BIN=$1
for t in Xvfb xdotool; do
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
fail() { echo "FAIL: $*"; cat "$work/stderr" 2>/dev/null || true; exit 1; }

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || fail "Xvfb did not start"
export DISPLAY=:$(head -1 "$work/display")
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

# A portable copy of its own, so its data file and lock are this test's alone.
mkdir -p "$work/prog"
cp "$BIN/lorvu-mail" "$BIN/lorvumailimap.txt" "$work/prog/"
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# One account and one reminder, bound to another computer, the password last typed long ago.
data=$work/prog/Posl.kvd
"$BIN/lorvu-mail-tool" data write "$data" <<'EOF' || fail "the data file could not be written"
{
  "Nastr": {"KompId": "MOTHERPCX", "PassZapusk": "secret", "OtklSystBezop": true, "VklSystBezop": true,
            "DataPass": 40000},
  "ListImap": [{"Url": "example.test", "UrlImap": "imap.example.test", "PortImap": 993}],
  "ListEm": [{"Domain": "example.test", "UrlVhod": "", "Login": "user", "Parol": "mail-secret",
              "HostIMAP": "imap.example.test", "PortIMAP": 993}],
  "ListSob": [{"Name": "dentist", "Time": 0.5, "Date": 46100, "DnNedel": 0}]
}
EOF
cp "$data" "$work/before"

for sig in TERM HUP INT; do
  (cd "$work/home" && exec "$work/prog/lorvu-mail") 2>>"$work/stderr" &
  pid=$!
  pids+=("$pid")
  xdotool search --sync --onlyvisible --name '^Введите пароль$' >/dev/null 2>&1 &
  finder=$!
  for _ in $(seq 300); do kill -0 "$finder" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$finder" 2>/dev/null && { kill "$finder"; fail "no password dialog (SIG$sig)"; }
  kill "-$sig" "$pid"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "still running 10 s after SIG$sig"
  status=0
  wait "$pid" || status=$?
  ((status == 0)) || fail "ended with status $status after SIG$sig"
  cmp -s "$work/before" "$data" || fail "the data file changed after SIG$sig"
  "$BIN/lorvu-mail-tool" data dump "$data" | grep -q '"Login": "user"' || fail "the account is gone after SIG$sig"
  echo "SIG$sig while asking: file unchanged"
done
echo "startup question ok"
