# The desktop and the program of the session tests, sourced by them. The caller has set BIN and
# PLUGINS (its arguments), work (its folder), report (the probe's report file) and the array pids,
# whose processes its cleanup ends.

# An X server of its own (Xvfb) with a window manager (openbox) and an XEmbed tray (trayer); no
# Wayland and no session bus.
start_desktop() {
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
  export DISPLAY=:$(head -1 "$work/display")
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS
  openbox --sm-disable >/dev/null 2>&1 &
  pids+=($!)
  trayer --edge bottom --align right --widthtype pixel --width 120 --heighttype pixel --height 32 \
    --SetDockType true >/dev/null 2>&1 &
  pids+=($!)
}

# The program copied into $work/prog, with a home of its own, trusting the CA file $1, driven by
# the probe through "$report.in"; its stderr goes to $work/stderr and its process id to pid.
start_program() {
  mkdir -p "$work/prog"
  cp "$BIN/lorvu-mail" "$BIN/lorvumailimap.txt" "$work/prog/"
  export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config XDG_RUNTIME_DIR=$work/run
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  export QT_PLUGIN_PATH=$PLUGINS SSL_CERT_FILE=$1
  : >"$report.in"
  QT_QPA_GENERIC_PLUGINS="lorvuprobe:$report;watch;listen" "$work/prog/lorvu-mail" 2>"$work/stderr" &
  pid=$!
  pids+=($pid)
}
