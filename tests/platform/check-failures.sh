#!/usr/bin/env bash
# What a failed check tells the user: the real program on a first start under Xvfb with a real
# XEmbed tray (trayer under openbox), against a private Dovecot. The user adds an account with a
# wrong password, then edits it to a host that never answers, then to a server whose certificate
# is for another name, and at last to the right server and password. Each failure names the account
# and what failed in the tray icon's tooltip and marks the account's row; a failure that repeats
# does not pop up again; the good check clears the tooltip and the row.
set -euo pipefail
BIN=$1 PLUGINS=$2 SUPPORT=$3
source "$(dirname "${BASH_SOURCE[0]}")/session-lib.sh"
for t in Xvfb openbox trayer xdotool xwininfo dovecot python3; do
  command -v "$t" >/dev/null || { echo "SKIP: $t is missing (bash scripts/install-deps.sh --test)"; exit 77; }
done
work=$(mktemp -d /tmp/lorvu-failures-XXXXXX)
chmod 0755 "$work" # Dovecot's mail processes run as nobody
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  bash "$SUPPORT/dovecot.sh" stop "$work/dovecot" >/dev/null 2>&1 || true
  sleep 0.3
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
report=$work/report
fail() { echo "FAIL: $*"; echo "== report"; cat "$report" 2>/dev/null || true; exit 1; }
waitline() { # SECONDS REGEX: a line of the report matches
  for _ in $(seq $(($1 * 10))); do grep -qE "$2" "$report" 2>/dev/null && return 0; sleep 0.1; done
  fail "no line like '$2' within $1 s"
}
count() { grep -cE "$1" "$report" 2>/dev/null || true; }
last() { grep -E "^$1=" "$report" | tail -1; } # the latest report of hint, row0, alert, title
say() { echo "$*" >>"$report.in"; }

port=$(bash "$SUPPORT/dovecot.sh" start "$work/dovecot" user@example.test:secret | tail -1)
certs=$work/dovecot/certs
# A host that accepts connections and never says a word.
python3 -c '
import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(8)
print(s.getsockname()[1], flush=True)
time.sleep(3600)' >"$work/silent.port" &
pids+=($!)
# A TLS server whose certificate, signed by the trusted test CA, is for another host name.
python3 -c '
import socket, ssl, sys
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); ctx.load_cert_chain(sys.argv[1], sys.argv[2])
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(8)
print(s.getsockname()[1], flush=True)
while True:
    c, _ = s.accept()
    try:
        t = ctx.wrap_socket(c, server_side=True)
        t.sendall(b"* OK hello\r\n")
        t.close()
    except Exception:
        c.close()' "$certs/other.pem" "$certs/other.key" >"$work/other.port" &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/silent.port" && -s "$work/other.port" ]] && break; sleep 0.1; done
silent=$(head -1 "$work/silent.port") other=$(head -1 "$work/other.port")

start_desktop
start_program "$certs/ca.pem"
waitline 30 '^done$'
say minimize
waitline 20 '^hidden$'

# A wrong password ("auth failed" in the server's log).
say "account user example.test localhost $port wrong"
waitline 10 '^added user$'
say check
waitline 30 '^hint=user@example.test: неверный пароль$'
waitline 5 '^row0=.*неверный пароль'
waitline 5 '^alert=1 из 1$'
grep -q 'auth failed\|Authentication failed\|password mismatch' "$work/dovecot/dovecot.log" ||
  fail "Dovecot logged no failed login"
echo "wrong password shown"
# Again: the tooltip says it again, the pop-up does not.
say check
for _ in $(seq 300); do (($(count '^hint=user@example.test: неверный пароль$') >= 2)) && break; sleep 0.1; done
(($(count '^hint=user@example.test: неверный пароль$') >= 2)) || fail "the second check did not end"
[[ $(last alert) == "alert=1 из 1" ]] || fail "a repeated failure popped up again: $(last alert)"
echo "a repeated failure is not shown again as a pop-up"

# A host that does not answer: the check is given up and the server counts as not reachable.
say "edit user example.test localhost $silent secret"
waitline 10 '^edited user$'
say check
waitline 90 '^hint=user@example.test: сервер недоступен$'
waitline 5 '^row0=.*сервер недоступен'
waitline 5 '^alert=2 из 2$'
echo "silent host shown"

# A certificate for another name.
say "edit user example.test localhost $other secret"
waitline 10 '^edited user$'
say check
waitline 30 '^hint=user@example.test: сертификат сервера недействителен для этого имени$'
waitline 5 '^row0=.*сертификат сервера недействителен для этого имени'
waitline 5 '^alert=3 из 3$'
echo "wrong certificate shown"

# The right server and password: a letter waits, and the failure is gone from the tooltip and the row.
printf 'From: Anna <anna@example.org>\r\nSubject: Hello\r\nDate: %s\r\n\r\nHi.\r\n' "$(date -R -d '-5 min')" >"$work/letter.eml"
bash "$SUPPORT/dovecot.sh" deliver "$work/dovecot" user@example.test "$work/letter.eml"
say "edit user example.test localhost $port secret"
waitline 10 '^edited user$'
say check
waitline 30 '^hint=Непрочитанных сообщений: 1$'
[[ $(last row0) == "row0=" ]] || fail "the row is still marked: $(last row0)"
echo "a good check clears it"

kill -TERM "$pid"
wait "$pid" || fail "the program ended with status $?"
echo "check failures ok"
