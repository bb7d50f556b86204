#!/usr/bin/env bash
# dovecot.sh: a private Dovecot IMAP server (implicit TLS on loopback) for the tests.
#   dovecot.sh start DIR [USER:PASSWORD ...]   make DIR, start the server, print its port once LOGIN works
#   dovecot.sh deliver DIR USER FILE [FLAGS]    put a letter into USER's Maildir (new/, or cur/ with the
#                                               maildir flag letters FLAGS, e.g. S seen, F flagged)
#   dovecot.sh flags DIR USER                   print "uid flags..." per letter of INBOX
#   dovecot.sh stop DIR                         stop the server and wait for it to exit
#   dovecot.sh restart DIR                      start a stopped server again on its port
# LORVU_DOVECOT_EXTRA, when set at start, holds more configuration lines (imap_capability, ...).
# LORVU_DOVECOT_OAUTH2, when set at start, is the introspection URL of an OAuth 2.0 server
# (oauth_server.py): bearer tokens are then taken too, through the SASL mechanisms named in
# LORVU_DOVECOT_OAUTH2_MECHANISMS (default "xoauth2 oauthbearer"), checked by asking that URL.
# Users default to user@example.test:secret. The certificates come from make-test-certs.sh in DIR/certs
# (the CA is DIR/certs/ca.pem; point SSL_CERT_FILE at it). Mail processes run as nobody, so DIR is
# made world-readable and the Maildirs belong to nobody:nogroup.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cmd=${1:?command}
dir=${2:?folder}

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

wait_login() {  # port user password
    python3 - "$dir/certs/ca.pem" "$@" <<'PY'
import imaplib, ssl, sys, time
ca, port, user, pw = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
ctx = ssl.create_default_context(cafile=ca)
deadline = time.time() + 20
while True:
    try:
        m = imaplib.IMAP4_SSL("localhost", port, ssl_context=ctx, timeout=5)
        m.login(user, pw)
        m.logout()
        sys.exit(0)
    except Exception as e:
        if time.time() > deadline:
            print("dovecot did not accept a login: %s" % e, file=sys.stderr)
            sys.exit(1)
        time.sleep(0.1)
PY
}

case "$cmd" in
start)
    shift 2
    users=("$@")
    [[ ${#users[@]} -eq 0 ]] && users=("user@example.test:secret")
    mkdir -p "$dir"/{run,state,home}
    dir=$(cd "$dir" && pwd)
    chmod 0755 "$dir" "$dir"/run "$dir"/state "$dir"/home
    # Mail processes run as nobody: every folder above DIR must let others through.
    p=$dir
    while [[ "$p" != "/" ]]; do
        p=$(dirname "$p")
        if [[ $(( 0$(stat -c %a "$p") & 01 )) -eq 0 ]]; then
            echo "dovecot.sh: $p is closed to other users (needs o+x); the mail processes could not reach $dir" >&2
            exit 1
        fi
    done
    bash "$here/make-test-certs.sh" "$dir/certs"
    chmod 0755 "$dir/certs"
    port=$(free_port)
    : > "$dir/users"
    for u in "${users[@]}"; do
        name=${u%%:*}
        pw=${u#*:}
        echo "$name:{PLAIN}$pw::::$dir/home/$name::" >> "$dir/users"
        mkdir -p "$dir/home/$name/Maildir"/{new,cur,tmp}
    done
    chmod 0600 "$dir/users"
    chown -R nobody:nogroup "$dir/home"
    mechanisms="plain login"
    oauth2_passdb=""
    if [[ -n "${LORVU_DOVECOT_OAUTH2:-}" ]]; then
        oauth2=${LORVU_DOVECOT_OAUTH2_MECHANISMS:-xoauth2 oauthbearer}
        printf '%s\n' "introspection_url = $LORVU_DOVECOT_OAUTH2" "introspection_mode = post" \
            "username_attribute = email" "active_attribute = active" "active_value = true" > "$dir/oauth2.conf"
        chmod 0644 "$dir/oauth2.conf"
        mechanisms="$mechanisms $oauth2"
        oauth2_passdb="passdb {
  driver = oauth2
  mechanisms = $oauth2
  args = $dir/oauth2.conf
}"
    fi
    cat > "$dir/dovecot.conf" <<CONF
base_dir = $dir/run
state_dir = $dir/state
log_path = $dir/dovecot.log
protocols = imap
listen = 127.0.0.1
default_internal_user = root
default_login_user = dovenull
mail_uid = nobody
mail_gid = nogroup
ssl = required
ssl_cert = <$dir/certs/server.pem
ssl_key = <$dir/certs/server.key
ssl_min_protocol = TLSv1.2
auth_mechanisms = $mechanisms
auth_failure_delay = 0
$oauth2_passdb
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%u $dir/users
}
userdb {
  driver = passwd-file
  args = username_format=%u $dir/users
}
mail_location = maildir:~/Maildir
# One long-lived login process, as busy servers run it: its TLS ticket key outlives a connection,
# so a client can resume its TLS session at the next connection.
service imap-login {
  service_count = 0
  process_min_avail = 1
  process_limit = 1
  inet_listener imap {
    port = 0
  }
  inet_listener imaps {
    address = 127.0.0.1
    port = $port
    ssl = yes
  }
}
CONF
    printf '%s\n' "${LORVU_DOVECOT_EXTRA:-}" >> "$dir/dovecot.conf"
    dovecot -c "$dir/dovecot.conf" -F > "$dir/dovecot.out" 2>&1 &
    echo $! > "$dir/dovecot.pid"
    echo "$port" > "$dir/port"
    first=${users[0]}
    if ! wait_login "$port" "${first%%:*}" "${first#*:}"; then
        kill "$(cat "$dir/dovecot.pid")" 2>/dev/null || true
        cat "$dir/dovecot.out" "$dir/dovecot.log" >&2 2>/dev/null || true
        exit 1
    fi
    echo "$port"
    ;;
deliver)
    user=${3:?user}
    file=${4:?file}
    flags=${5:-}
    md="$dir/home/$user/Maildir"
    name="$(date +%s).$$_$RANDOM$RANDOM.lorvu-test"
    if [[ -n "$flags" ]]; then
        dest="$md/cur/$name:2,$flags"
    else
        dest="$md/new/$name"
    fi
    cp "$file" "$md/tmp/$name"
    chown nobody:nogroup "$md/tmp/$name"
    mv "$md/tmp/$name" "$dest"
    ;;
flags)
    user=${3:?user}
    doveadm -c "$dir/dovecot.conf" fetch -u "$user" "uid flags" mailbox INBOX |
        awk '/^uid: /{u=$2} /^flags:/{ $1=""; sub(/^ /,""); print u, $0 }'
    ;;
stop)
    if [[ -f "$dir/dovecot.pid" ]]; then
        pid=$(cat "$dir/dovecot.pid")
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        rm -f "$dir/dovecot.pid"
    fi
    ;;
restart)
    dovecot -c "$dir/dovecot.conf" -F > "$dir/dovecot.out" 2>&1 &
    echo $! > "$dir/dovecot.pid"
    user=$(head -1 "$dir/users" | cut -d: -f1)
    pw=$(head -1 "$dir/users" | cut -d: -f2 | sed 's/^{PLAIN}//')
    wait_login "$(cat "$dir/port")" "$user" "$pw"
    ;;
*)
    echo "unknown command $cmd" >&2
    exit 2
    ;;
esac
