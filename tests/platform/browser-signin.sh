#!/usr/bin/env bash
# An account that signs in through the browser, as a user adds it: the real program under Xvfb with a
# real tray (trayer under openbox) and no session bus, the tests' own authorization server, a private
# Dovecot that checks bearer tokens with it, and a stand-in browser (the first xdg-open on PATH). The
# user types the account, presses the browser sign-in button, adds the account once it is signed in,
# and checks: the waiting letter shows in the tray icon's tooltip. The server saw a PKCE code
# exchange, Dovecot a token login; the tokens are kept in the data folder's "secrets" file (0600),
# and no token stands in clear text in any file of the user's.
set -euo pipefail
BIN=$1 PLUGINS=$2 SUPPORT=$3
source "$(dirname "${BASH_SOURCE[0]}")/session-lib.sh"
for t in Xvfb openbox trayer dovecot python3 curl; do
  command -v "$t" >/dev/null || { echo "SKIP: $t is missing (bash scripts/install-deps.sh --test)"; exit 77; }
done
work=$(mktemp -d /tmp/lorvu-browser-signin-XXXXXX)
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
fail() {
  echo "FAIL: $*"
  echo "== report"; cat "$report" 2>/dev/null || true
  echo "== browser"; cat "$work/browser.log" 2>/dev/null || true
  echo "== stderr"; tail -20 "$work/stderr" 2>/dev/null || true
  exit 1
}
waitline() { # SECONDS REGEX: a line of the report matches
  for _ in $(seq $(($1 * 10))); do grep -qE "$2" "$report" 2>/dev/null && return 0; sleep 0.1; done
  fail "no line like '$2' within $1 s"
}
say() { echo "$*" >>"$report.in"; }

python3 "$SUPPORT/oauth_server.py" "$work/oauth.port" &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/oauth.port" ]] && break; sleep 0.1; done
[[ -s "$work/oauth.port" ]] || fail "the authorization server did not start"
auth=http://127.0.0.1:$(cat "$work/oauth.port")
port=$(LORVU_DOVECOT_OAUTH2=$auth/introspect bash "$SUPPORT/dovecot.sh" start "$work/dovecot" | tail -1)
printf 'From: Anna <anna@example.org>\r\nSubject: Hello\r\nDate: %s\r\n\r\nHi.\r\n' "$(date -R -d '-5 min')" >"$work/letter.eml"
bash "$SUPPORT/dovecot.sh" deliver "$work/dovecot" user@example.test "$work/letter.eml"

# The provider of this test: its IMAP host is the one the user types.
cat >"$work/providers.json" <<JSON
{"providers": [{"name": "Test", "imap_hosts": ["localhost"], "domains": ["example.test"],
  "authorization_endpoint": "$auth/authorize", "token_endpoint": "$auth/token",
  "scope": "imap", "sasl": "XOAUTH2", "client_id": "lorvu-test-client"}]}
JSON
mkdir -p "$work/browser"
ln -s "$SUPPORT/fake-xdg-open" "$work/browser/xdg-open"
export PATH=$work/browser:$PATH LORVU_FAKE_BROWSER_LOG=$work/browser.log LORVU_OAUTH_PROVIDERS=$work/providers.json

start_desktop
start_program "$work/dovecot/certs/ca.pem"
waitline 30 '^done$'

say "signin user example.test localhost $port"
waitline 70 '^(signedin user|signin failed)'
grep -q '^signedin user$' "$report" || fail "the sign-in did not end signed in"
echo "signed in through the browser"
say add
waitline 10 '^added user$'
say check
waitline 30 '^hint=Непрочитанных сообщений: 1$'
echo "the letter shows"

stats=$(curl -s "$auth/admin/stats")
python3 -c 'import json, sys; s = json.loads(sys.argv[1]); sys.exit(0 if s["code"] >= 1 and s["refused"] == 0 else 1)' \
  "$stats" || fail "the authorization server saw no good code exchange: $stats"
grep -qE 'Login: user=<user@example.test>, method=(XOAUTH2|OAUTHBEARER)' "$work/dovecot/dovecot.log" ||
  fail "Dovecot logged no token login"
echo "PKCE code exchange and token login seen"

kill -TERM "$pid"
wait "$pid" || fail "the program ended with status $?"

secrets=$XDG_DATA_HOME/lorvu-mail/secrets
[[ -f "$secrets" ]] || fail "no file $secrets"
[[ $(stat -c %a "$secrets") == 600 ]] || fail "$secrets has mode $(stat -c %a "$secrets")"
# The data file is compressed: look inside it too (a data file kept as it is is read as it is).
[[ -x "$BIN/lorvu-mail-tool" ]] || fail "no $BIN/lorvu-mail-tool to look inside the data file"
for f in "$work/prog/Posl.kvd" "$XDG_DATA_HOME/lorvu-mail/Posl.kvd"; do
  [[ -f "$f" ]] && "$BIN/lorvu-mail-tool" lzss decompress "$f" "$work/data-$(basename "$(dirname "$f")").plain" >/dev/null 2>&1 || true
done
python3 - "$(curl -s "$auth/admin/tokens")" "$HOME" "$work/prog" "$work/stderr" "$work"/data-*.plain <<'PY' ||
import json, os, sys
issued = json.loads(sys.argv[1])
tokens = [t.encode() for t in issued["access"] + issued["refresh"]]
if not issued["access"] or not issued["refresh"]:
    sys.exit("the server issued no tokens: %s" % issued)
found = []
for top in sys.argv[2:]:
    paths = [top] if os.path.isfile(top) else [os.path.join(d, f) for d, _, fs in os.walk(top) for f in fs]
    for path in paths:
        if os.path.islink(path) or not os.path.isfile(path):
            continue
        data = open(path, "rb").read()
        found += [path for t in tokens if t in data]
if found:
    sys.exit("a token in clear text in: %s" % ", ".join(sorted(set(found))))
PY
  fail "tokens in clear text"
echo "tokens kept sealed"
echo "browser sign-in ok"
