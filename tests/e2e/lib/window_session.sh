# The real program in a window session of its own, for scripts that drive it with key presses:
# a temporary folder with its own HOME and XDG folders (the user's settings and cache are never
# touched), a copy of the program folder, drive G: mapped to a folder there for the work folder,
# and Xvfb with openbox, whose activation gives the window the focus that shortcuts need.
# Sourced by tests/e2e/export_road.sh and bench/export_window.sh.

# Makes the session's folders under $1 and copies the program $2 into "$1/prog"; the caller
# writes the settings file "$1/prog/lentora101T.inf" and the pictures into "$1/pictures".
session_prepare() {
  local tmp="$1" bin="$2"
  mkdir -p "$tmp/prog" "$tmp/pictures" "$tmp/out" "$tmp/drive-g" "$tmp/home/.config/Lentora" \
    "$tmp/home/.cache" "$tmp/runtime"
  chmod 700 "$tmp/runtime"
  cp "$bin" "$tmp/prog/lentora"
  printf '[Drives]\nG=%s\n' "$tmp/drive-g" >"$tmp/home/.config/Lentora/Lentora.ini"
  cat >"$tmp/openbox.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <keyboard></keyboard>
  <mouse></mouse>
</openbox_config>
XML
}

# Runs "bash SCRIPT --inside TMP ARGS..." under Xvfb in the session's clean environment, for at
# most SECONDS: session_run_inside SECONDS TMP SCRIPT [ARGS...]
session_run_inside() {
  local seconds="$1" tmp="$2" script="$3"
  shift 3
  env -i PATH="$PATH" HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" \
    XDG_CACHE_HOME="$tmp/home/.cache" XDG_RUNTIME_DIR="$tmp/runtime" LANG=C.UTF-8 \
    timeout "$seconds" xvfb-run -a -s "-screen 0 1600x1000x24" bash "$script" --inside "$tmp" "$@"
}

# ---- Inside the session (set tmp first)

fail() {
  echo "FAIL: $*" >&2
  [[ -f "$log" ]] && sed 's/^/  lentora: /' "$log" >&2
  exit 1
}
# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local limit=$1
  shift
  local end=$((SECONDS + limit))
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.2
  done
}
is_file() { [[ -s "$1" ]]; }
active_is_not() { [[ "$(xdotool getactivewindow 2>/dev/null)" != "$1" ]]; }
active_is() { [[ "$(xdotool getactivewindow 2>/dev/null)" == "$1" ]]; }
running() { kill -0 "$pid" 2>/dev/null; }
stopped() { ! running; }
# A window shown with a title matching $1 (windows that vanish while xdotool looks at them, such
# as the splash box, make a single search fail, so it is asked again); found holds its id.
found=""
window_named() {
  found="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)" || true
  [[ -n "$found" ]]
}

# Starts openbox and the program (its output in $log); pid is the program, wid its main window.
session_start_program() {
  openbox --config-file "$tmp/openbox.xml" >/dev/null 2>&1 &
  obpid=$!
  trap 'kill "$obpid" 2>/dev/null || true' EXIT
  sleep 1
  "$tmp/prog/lentora" >"$log" 2>&1 &
  pid=$!
  wait_for 30 window_named '^Lentora 10\.1\.3$' || fail "the main window did not appear"
  wid="$found"
}
focus_main() {
  xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
  wait_for 10 active_is "$wid" || fail "the main window does not take the focus"
}
# Opens the file dialog of the key $1 and types the path $2, without the Return.
fill_dialog() {
  focus_main
  xdotool key "$1"
  wait_for 20 active_is_not "$wid" || fail "$1 opened no dialog"
  sleep 0.5
  xdotool key ctrl+a
  xdotool type --delay 5 "$2"
}
# Answers the file dialog that the key $1 opens with the path $2.
answer_dialog() {
  fill_dialog "$1" "$2"
  xdotool key Return
}
