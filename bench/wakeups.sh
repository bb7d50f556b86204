#!/usr/bin/env bash
# How often the real program wakes up with nothing to do, and what idling accounts cost.
#   wakeups.sh BIN SUPPORT
# BIN holds lorvu-mail and lorvu-mail-tool (which writes each case's data file), SUPPORT
# tests/support (dovecot.sh). Under Xvfb with openbox and a tray host (trayer):
#   1. no accounts, reminders days away: the window shown on the mail page, then hidden in the tray;
#   2. five accounts on Dovecot, watched by IDLE (check interval an hour), against the same five
#      polled by the timer every 60 s with IDLE taken out of the server's capabilities.
# Wake-ups are the voluntary context switches of all the program's threads (/proc/PID/task/*/status)
# per second; bytes are counted by a TCP relay between the program and Dovecot, both ways,
# extrapolated to an hour; memory is Private_Dirty / Private_Clean of /proc/PID/smaps_rollup.
# LORVU_BENCH_SECONDS (default 60) and LORVU_BENCH_ACCOUNT_SECONDS (default 300) set the spans,
# LORVU_BENCH_ONLY picks cases ("shown tray idle poll").
set -euo pipefail
BIN=$(cd "$1" && pwd) SUPPORT=$(cd "$2" && pwd)
SPAN=${LORVU_BENCH_SECONDS:-60}
ACCOUNT_SPAN=${LORVU_BENCH_ACCOUNT_SECONDS:-300}
SETTLE=${LORVU_BENCH_SETTLE:-15}
# With accounts the start takes longer: the first pass, then one check for each watcher that
# comes up (IDLE); the span starts when they are over.
ACCOUNT_SETTLE=${LORVU_BENCH_ACCOUNT_SETTLE:-90}
for t in Xvfb openbox trayer dovecot python3; do
  command -v "$t" >/dev/null || { echo "missing: $t (bash scripts/install-deps.sh --test)"; exit 1; }
done
work=$(mktemp -d /tmp/lorvu-wakeups-XXXXXX)
chmod 0755 "$work"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for d in "$work"/dovecot-*; do [[ -d $d ]] && bash "$SUPPORT/dovecot.sh" stop "$d" >/dev/null 2>&1 || true; done
  sleep 0.3
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
unset WAYLAND_DISPLAY QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus # XEmbed tray, as under a plain window manager
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
trayer --edge bottom --align right --widthtype pixel --width 120 --heighttype pixel --height 32 \
  --SetDockType true >/dev/null 2>&1 &
pids+=($!)

# Voluntary context switches of every thread of PID, counted per thread and summed; a thread that
# ends takes its count with it, so the span is sampled each second and each thread's last count kept.
sampleSwitches() { # PID SECONDS: prints the switches during the span
  local p=$1 span=$2
  local -A first=() last=()
  local t n f
  for ((i = 0; i <= span; i++)); do
    for f in /proc/"$p"/task/*/status; do
      t=${f%/status}
      t=${t##*/}
      n=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$f" 2>/dev/null) || continue
      [[ -z $n ]] && continue
      # A thread first seen after the start counts from its birth.
      [[ -z ${first[$t]+x} ]] && first[$t]=$([[ $i -eq 0 ]] && echo "$n" || echo 0)
      last[$t]=$n
    done
    ((i < span)) && sleep 1
  done
  local sum=0
  for t in "${!last[@]}"; do sum=$((sum + last[$t] - first[$t])); done
  echo "$sum"
}
# Private memory in MB: the program's own (dirty: heap, stacks, written data) and, after a slash,
# the clean pages of files only it maps (library code no other running program shares with it).
private_mb() { # PID
  awk '/^Private_Dirty/ {d = $2} /^Private_Clean/ {c = $2} END {printf "%.1f/%.1f", d / 1024, c / 1024}' \
    /proc/"$1"/smaps_rollup
}

# A program folder of its own with a home of its own; $1 names it. Prints the folder.
newProgram() {
  local d=$work/$1
  mkdir -p "$d/prog" "$d/home" "$d/run"
  chmod 700 "$d/run"
  cp "$BIN/lorvu-mail" "$BIN/lorvumailimap.txt" "$BIN"/*.wav "$d/prog/" 2>/dev/null || true
  echo "$d"
}
inProgram() { # DIR COMMAND...: becomes COMMAND, with the folder's home (in a subshell only)
  local d=$1
  shift
  exec env HOME="$d/home" XDG_DATA_HOME="$d/home/data" XDG_CONFIG_HOME="$d/home/config" XDG_RUNTIME_DIR="$d/run" "$@"
}
# Writes the program's data file with the maintenance tool, as the program would save it: the
# settings and accounts of the JSON on stdin, and one reminder ten days away.
setUp() { # DIR < JSON (its "Nastr" and "ListEm")
  local d=$1 day
  day=$(( $(date +%s) / 86400 + 25569 + 10 )) # day numbers count from 30 December 1899
  python3 -c '
import json, sys
j = json.load(sys.stdin)
j["ListSob"] = [{"Name": "Days away", "Time": 0.5, "Date": int(sys.argv[1]), "DnNedel": 0}]
print(json.dumps(j))' "$day" | inProgram "$d" "$BIN/lorvu-mail-tool" data write "$d/prog/Posl.kvd" >/dev/null
}
# Starts the program of DIR, lets it settle, and measures it for SECONDS.
# Prints "wakeups-per-second private-MB bytes-per-hour links-opened" (the last two through the relay).
measure() { # DIR SECONDS [relay-count-file [settle-seconds]]
  local d=$1 span=$2 count=${3:-} settle=${4:-$SETTLE}
  (inProgram "$d" "$d/prog/lorvu-mail") >"$d/out" 2>&1 &
  local p=$!
  pids+=($p)
  sleep "$settle"
  local b0=0 l0=0 b1=0 l1=0
  [[ -n $count ]] && read -r b0 l0 <"$count"
  local switches
  switches=$(sampleSwitches "$p" "$span")
  [[ -n $count ]] && read -r b1 l1 <"$count"
  local mem
  mem=$(private_mb "$p")
  kill -TERM "$p"
  wait "$p" || true
  awk -v s="$switches" -v t="$span" -v m="$mem" -v b="$((b1 - b0))" \
    -v l="$((l1 - l0))" 'BEGIN {printf "%.3f %s %.0f %d\n", s / t, m, b / t * 3600, l}'
}

# A relay from a port of its own to Dovecot's, counting the bytes both ways into a file.
relay() { # TARGET-PORT COUNT-FILE; prints its port
  python3 - "$1" "$2" <<'PY' &
import selectors, socket, sys
target, out = int(sys.argv[1]), sys.argv[2]
srv = socket.socket(); srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(("127.0.0.1", 0)); srv.listen(16)
print(srv.getsockname()[1], flush=True)
sel = selectors.DefaultSelector(); sel.register(srv, selectors.EVENT_READ)
peer, total, links = {}, 0, 0
def note():
    with open(out + ".tmp", "w") as f: f.write("%d %d\n" % (total, links))
    import os; os.replace(out + ".tmp", out)
note()
while True:
    for key, _ in sel.select():
        s = key.fileobj
        if s is srv:
            c, _ = srv.accept(); u = socket.create_connection(("127.0.0.1", target))
            peer[c], peer[u] = u, c
            sel.register(c, selectors.EVENT_READ); sel.register(u, selectors.EVENT_READ)
            links += 1; note()
            continue
        data = b""
        try: data = s.recv(65536)
        except OSError: pass
        if not data:
            o = peer.pop(s, None)
            for x in (s, o):
                if x is None: continue
                try: sel.unregister(x)
                except Exception: pass
                x.close()
            if o is not None: peer.pop(o, None)
            continue
        peer[s].sendall(data); total += len(data); note()
PY
  pids+=($!)
}

echo "Lorvu Mail wake-ups: $BIN"
printf '%-44s %12s %12s %14s %8s\n' "case" "wake-ups/s" "private MB" "bytes/hour" "links"
printf '%-44s %12s %12s\n' "" "" "dirty/clean"

only=${LORVU_BENCH_ONLY:-shown tray idle poll}
if [[ " $only " == *" shown "* ]]; then
d=$(newProgram shown)
setUp "$d" <<<'{"Nastr": {"VTray": false}}'
read -r w m _ < <(measure "$d" "$SPAN")
printf '%-44s %12s %12s %14s\n' "no accounts, window shown (mail page)" "$w" "$m" "-"
fi
if [[ " $only " == *" tray "* ]]; then
d=$(newProgram tray)
setUp "$d" <<<'{"Nastr": {"VTray": true}}'
read -r w m _ < <(measure "$d" "$SPAN")
printf '%-44s %12s %12s %14s\n' "no accounts, hidden in the tray" "$w" "$m" "-"
fi

users=()
for i in 1 2 3 4 5; do users+=("user$i@example.test:secret"); done
accountsCase() { # NAME EXTRA-DOVECOT-CONFIG INTERVAL LABEL
  local dir=$work/dovecot-$1 port relayPort
  port=$(LORVU_DOVECOT_EXTRA=$2 bash "$SUPPORT/dovecot.sh" start "$dir" "${users[@]}" | tail -1)
  relay "$port" "$work/$1.bytes" >"$work/$1.port"
  for _ in $(seq 50); do [[ -s "$work/$1.port" ]] && break; sleep 0.1; done
  relayPort=$(head -1 "$work/$1.port")
  local d accounts=""
  d=$(newProgram "$1")
  for i in 1 2 3 4 5; do
    accounts+="${accounts:+,}{\"Domain\": \"example.test\", \"Login\": \"user$i\", \"UrlVhod\": \"\", \"Parol\": \"secret\", \"HostIMAP\": \"localhost\", \"PortIMAP\": $relayPort}"
  done
  setUp "$d" <<<"{\"Nastr\": {\"VTray\": true, \"ProvEmSek\": $3}, \"ListEm\": [$accounts]}"
  read -r w m b l < <(SSL_CERT_FILE=$dir/certs/ca.pem measure "$d" "$ACCOUNT_SPAN" "$work/$1.bytes" "$ACCOUNT_SETTLE")
  printf '%-44s %12s %12s %14s %8s\n' "$4" "$w" "$m" "$b" "$l"
  bash "$SUPPORT/dovecot.sh" stop "$dir" >/dev/null 2>&1 || true
}
[[ " $only " == *" idle "* ]] && accountsCase idle "" 3600 "five accounts idling (IDLE), in the tray"
[[ " $only " == *" poll "* ]] && accountsCase poll "imap_capability = IMAP4rev1 SASL-IR LOGIN-REFERRALS ID ENABLE LITERAL+ NAMESPACE UIDPLUS" 60 \
  "five accounts polled every 60 s, in the tray"
