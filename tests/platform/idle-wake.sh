#!/usr/bin/env bash
# New mail through links that die without a word: the real program under Xvfb with a real XEmbed
# tray, an hour between passes, watching a private Dovecot through a relay. First the relay lets the
# watcher's link die (a NAT that forgot it); a letter delivered after that is alerted within three
# minutes, with the program's own defaults. Then the program is stopped (SIGSTOP) for STOP_SECONDS
# (120 by default) as a sleeping laptop would be, its link dies meanwhile and a letter comes; within
# five seconds of SIGCONT the letter is alerted.
set -euo pipefail
BIN=$1 PLUGINS=$2 SUPPORT=$3 RELAY=$4 STOP_SECONDS=${5:-120}
source "$(dirname "${BASH_SOURCE[0]}")/session-lib.sh"
for t in Xvfb openbox trayer dovecot python3; do
  command -v "$t" >/dev/null || { echo "SKIP: $t is missing (bash scripts/install-deps.sh --test)"; exit 77; }
done
work=$(mktemp -d /tmp/lorvu-idlewake-XXXXXX)
chmod 0755 "$work" # Dovecot's mail processes run as nobody
pids=()
pid=
cleanup() {
  [[ -n "$pid" ]] && kill -CONT "$pid" 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  exec 5>&- 2>/dev/null || true
  bash "$SUPPORT/dovecot.sh" stop "$work/dovecot" >/dev/null 2>&1 || true
  sleep 0.3
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
report=$work/report
fail() { echo "FAIL: $*"; echo "== report"; cat "$report" 2>/dev/null || true; exit 1; }
waitline() { # SECONDS REGEX: a line of the report matches
  local end=$((SECONDS + $1))
  while ((SECONDS < end)); do grep -qE "$2" "$report" 2>/dev/null && return 0; sleep 0.1; done
  grep -qE "$2" "$report" 2>/dev/null || fail "no line like '$2' within $1 s"
}
say() { echo "$*" >>"$report.in"; }
logins() { grep -c 'imap-login: .*Login: user=<user@example.test>' "$work/dovecot/dovecot.log" || true; }
letter() { # SUBJECT: a letter of now into INBOX
  printf 'From: Anna <anna@example.org>\r\nSubject: %s\r\nDate: %s\r\n\r\nHi.\r\n' "$1" "$(date -R)" >"$work/letter.eml"
  bash "$SUPPORT/dovecot.sh" deliver "$work/dovecot" user@example.test "$work/letter.eml"
}
ms() { date +%s%3N; }

port=$(bash "$SUPPORT/dovecot.sh" start "$work/dovecot" user@example.test:secret | tail -1)
mkfifo "$work/relay.ctl"
"$RELAY" "$port" <"$work/relay.ctl" >"$work/relay.port" &
pids+=($!)
exec 5>"$work/relay.ctl"
for _ in $(seq 100); do [[ -s "$work/relay.port" ]] && break; sleep 0.1; done
relay=$(head -1 "$work/relay.port")

start_desktop
start_program "$work/dovecot/certs/ca.pem"
waitline 30 '^done$'
say "interval 3600"
waitline 10 '^interval=3600$'
before=$(logins)
say "account user example.test localhost $relay secret"
waitline 10 '^added user$'
for _ in $(seq 100); do (($(logins) > before)) && break; sleep 0.1; done
(($(logins) > before)) || fail "the watcher did not log in"
sleep 2
echo "watching through the relay"

# The link dies without a word; the letter after it comes within three minutes.
echo kill >&5
sleep 1
letter "After the link died"
t0=$(ms)
waitline 180 '^alert=1 из 1$'
waitline 5 '^hint=Непрочитанных сообщений: 1$'
echo "dead link: alerted $(($(ms) - t0)) ms after delivery"

# Asleep: the program stopped, its link dead, a letter meanwhile; then awake again.
sleep 3
kill -STOP "$pid"
echo kill >&5
letter "While asleep"
sleep "$STOP_SECONDS"
kill -CONT "$pid"
t1=$(ms)
waitline 5 '^alert=2 из 2$'
waitline 2 '^hint=Непрочитанных сообщений: 2$'
echo "after ${STOP_SECONDS} s stopped: alerted $(($(ms) - t1)) ms after SIGCONT"

kill -TERM "$pid"
wait "$pid" || fail "the program ended with status $?"
pid=
echo "idle wake-up ok"
