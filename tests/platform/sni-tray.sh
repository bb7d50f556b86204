#!/usr/bin/env bash
# The tray on a desktop that shows StatusNotifierItems, with a real host: Xfce's panel and its
# status tray, on a private session bus, under Xvfb with openbox. The program starts before the
# panel, as it does from autostart at log-in, with "start in the tray" on and one account on a
# private Dovecot that holds an unseen letter; with no tray yet the window stays minimised.
#  - When the panel comes, the icon registers with the panel's watcher and the window goes into
#    the tray.
#  - A double click on the icon brings the window back and opens no web address; a single click
#    opens the newest letter's address once.
#  - When the panel goes, the icon moves back to an XEmbed tray (trayer); when a panel comes
#    again, the icon registers with it again, and its menu brings the window back.
set -euo pipefail
BIN=$1 PLUGINS=$2
support=$(cd "$(dirname "$0")/../support" && pwd)
for t in Xvfb openbox xfce4-panel dbus-run-session gdbus trayer xdotool xwininfo python3 dovecot; do
  command -v "$t" >/dev/null || { echo "SKIP: $t is missing (bash scripts/install-deps.sh --test)"; exit 77; }
done

if [[ -z ${LORVU_SNI_WORK:-} ]]; then
  # The bus starts the panel's settings daemon (xfconfd) itself: it must see this home already.
  work=$(mktemp -d)
  chmod 711 "$work" # the mail server's processes run as nobody and must reach its folder
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data
  export XDG_RUNTIME_DIR=$work/run NO_AT_BRIDGE=1
  unset XDG_CURRENT_DESKTOP DESKTOP_SESSION
  mkdir -p "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  # One small panel at the top holding the status tray alone.
  cat >"$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="1"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
XML
  status=0
  LORVU_SNI_WORK=$work dbus-run-session -- bash "$0" "$@" || status=$?
  rm -rf "$work"
  exit $status
fi

work=$LORVU_SNI_WORK
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  sleep 0.3
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  bash "$support/dovecot.sh" stop "$work/dove" >/dev/null 2>&1 || true
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; for r in "$work"/report* "$work/opened"; do [[ -e $r ]] && { echo "== $r"; cat "$r"; }; done; exit 1; }
waitfor() { # REPORT LINE
  for _ in $(seq 200); do grep -qx "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  fail "no '$2' in $1"
}
count() { grep -cx "$2" "$1" 2>/dev/null || true; }

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)

# A mail server with one unseen letter, and a browser opener that only writes down what it got.
port=$(bash "$support/dovecot.sh" start "$work/dove")
export SSL_CERT_FILE=$work/dove/certs/ca.pem
cat >"$work/letter.eml" <<MAIL
From: Anna <anna@example.test>
To: user@example.test
Subject: Hello
Date: $(date -R)
Message-ID: <sni-tray@example.test>
Content-Type: text/plain; charset=utf-8

The letter the tray icon opens.
MAIL
bash "$support/dovecot.sh" deliver "$work/dove" user@example.test "$work/letter.eml"
mkdir -p "$work/opener"
printf '#!/bin/sh\necho "$*" >>"%s"\n' "$work/opened" >"$work/opener/xdg-open"
chmod +x "$work/opener/xdg-open"
export PATH=$work/opener:$PATH

mkdir -p "$work/prog"
cp "$BIN/lorvu-mail" "$BIN/lorvumailimap.txt" "$work/prog/"
export QT_PLUGIN_PATH=$PLUGINS
webmail=http://webmail.example.test/inbox

# First run: the account, "start in the tray", saved.
QT_QPA_GENERIC_PLUGINS="lorvuprobe:$work/report-setup;account=example.test|localhost|$port|user|secret|$webmail;vtray;apply" \
  "$work/prog/lorvu-mail" &
setup=$!
pids+=($setup)
waitfor "$work/report-setup" done
kill -TERM "$setup"
wait "$setup" || true

# The session's start: the program before the panel. Its first check finds the letter.
QT_QPA_GENERIC_PLUGINS="lorvuprobe:$work/report" "$work/prog/lorvu-mail" &
pid=$!
pids+=($pid)
waitfor "$work/report" ready
waitfor "$work/report" minimized
waitfor "$work/report" letters=1

registered() { # true when the panel's watcher lists an item of the program
  gdbus call --session -d org.kde.StatusNotifierWatcher -o /StatusNotifierWatcher \
    -m org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems 2>/dev/null |
    grep -q "org.kde.StatusNotifierItem-$pid-"
}
waitRegistered() {
  for _ in $(seq 100); do registered && return 0; sleep 0.1; done
  fail "the icon did not register with the panel ($1)"
}
startPanel() {
  xfce4-panel >>"$work/panel.log" 2>&1 &
  panelPid=$!
  pids+=($panelPid)
}
iconPlace() { # the middle of the panel, where its only icon sits
  local id
  for id in $(xdotool search --pid "$panelPid" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    if ((HEIGHT >= 24 && HEIGHT <= 48 && WIDTH >= 24)); then
      echo "$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"
      return 0
    fi
  done
  return 1
}

sleep 2 # the panel comes late
startPanel
waitRegistered "panel started after the program"
waitfor "$work/report" hidden
echo "registered with the panel that came after the program"

# A double click: the window comes back and no address opens.
read -r x y < <(iconPlace) || fail "no panel window"
sleep 0.5
xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
waitfor "$work/report" shown
sleep 1
[[ ! -s "$work/opened" ]] || fail "a double click opened $(cat "$work/opened")"
echo "a double click brought the window back and opened nothing"

# Back into the tray, then a single click: the newest letter's address opens once.
hidden=$(count "$work/report" hidden)
wid=$(xdotool search --onlyvisible --pid "$pid" --name '^Lorvu Mail$' | head -1)
[[ -n $wid ]] || fail "no window on the screen after the double click"
xdotool windowminimize "$wid"
for _ in $(seq 100); do (($(count "$work/report" hidden) > hidden)) && break; sleep 0.1; done
(($(count "$work/report" hidden) > hidden)) || fail "the window did not go back into the tray"
waitRegistered "window in the tray again"
sleep 0.5
xdotool mousemove "$x" "$y" click 1
for _ in $(seq 30); do [[ -s "$work/opened" ]] && break; sleep 0.1; done
sleep 1
[[ $(cat "$work/opened" 2>/dev/null) == "$webmail" ]] || fail "a single click did not open $webmail once"
echo "a single click opened the letter's address once"

# The panel goes: the icon moves to an XEmbed tray; then a new panel takes it back.
kill "$panelPid"
wait "$panelPid" 2>/dev/null || true
trayer --edge bottom --align right --widthtype pixel --width 120 --heighttype pixel --height 32 \
  --SetDockType true >/dev/null 2>&1 &
trayerPid=$!
pids+=($trayerPid)
docked() {
  local tree w
  for panel in $(xdotool search --pid "$trayerPid" 2>/dev/null); do
    tree=$(xwininfo -tree -id "$panel" 2>/dev/null) || continue
    for w in $(xdotool search --pid "$pid" 2>/dev/null); do
      grep -q "$(printf '0x%x ' "$w")" <<<"$tree" && return 0
    done
  done
  return 1
}
for _ in $(seq 100); do docked && break; sleep 0.1; done
docked || fail "without the panel the icon did not dock in the XEmbed tray"
echo "docked in the XEmbed tray once the panel had gone"
kill "$trayerPid"
wait "$trayerPid" 2>/dev/null || true
startPanel
waitRegistered "panel restarted"
echo "registered again with the new panel"

# The menu as the panel draws it (over dbusmenu): its second item, "Открыть", brings the window back.
sleep 1 # the window settles in the tray
shown=$(count "$work/report" shown)
read -r x y < <(iconPlace) || fail "no panel window"
xdotool mousemove "$x" "$y" click 3
sleep 1
xdotool key Down Down Return
for _ in $(seq 50); do (($(count "$work/report" shown) > shown)) && break; sleep 0.1; done
(($(count "$work/report" shown) > shown)) || fail "the menu's \"Открыть\" did not bring the window back"
echo "the panel's menu works"
kill -TERM "$pid"
wait "$pid"
echo "status notifier tray ok"
