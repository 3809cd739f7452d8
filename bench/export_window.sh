#!/usr/bin/env bash
# Export tiff through the window: the time from the Return that closes the Export tiff dialog to
# the complete output file, on the synthetic 6000 x 4000 RGB document of five layers
# (bench/synthetic_psd.h), exported as in bench_export: 60 x 40 cm at 720 DPI, LPI 42.4775
# (17008 x 11338 pixels, 578 MB). The real program runs under Xvfb in an openbox session and is
# driven with key presses (xdotool), as in tests/e2e/export_road.sh: import (Ctrl+I), preview
# (F9) and stop (F10), then Export tiff (Ctrl+E) `runs` times in the same session, each to a new
# file. The output is written atomically (a temporary file renamed into place when complete), so
# the file's appearance under its name is the end of the export.
#
# Everything happens in a temporary folder with its own HOME, settings and drive G: (the work
# folder), removed at the end; the PSD is written there by bench_export --write-psd.
#
# Usage: bench/export_window.sh path/to/lentora path/to/bench_export [runs]
set -euo pipefail

if [[ "${1:-}" != "--inside" ]]; then
  bin="$(realpath "$1")"
  maker="$(realpath "$2")"
  runs="${3:-3}"
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' EXIT
  mkdir -p "$tmp/prog" "$tmp/pictures" "$tmp/out" "$tmp/drive-g" "$tmp/home/.config/Lentora" \
    "$tmp/home/.cache" "$tmp/runtime"
  chmod 700 "$tmp/runtime"
  cp "$bin" "$tmp/prog/lentora"
  "$maker" --write-psd="$tmp/pictures/synthetic.psd"
  printf '[Drives]\nG=%s\n' "$tmp/drive-g" >"$tmp/home/.config/Lentora/Lentora.ini"
  # Settings: depth 1.0; LPI 42.4775, 720 DPI, 60 x 40 cm, vertical compression 1.
  printf '0 0 0 0 0 0  1.00000000000000E+0000\r\n' >"$tmp/prog/lentora101T.inf"
  printf ' 4.24775000000000E+0001 7  7.20000000000000E+0002  6.00000000000000E+0001' \
    >>"$tmp/prog/lentora101T.inf"
  printf '  4.00000000000000E+0001 2 1\r\nsettings\r\n' >>"$tmp/prog/lentora101T.inf"
  cat >"$tmp/openbox.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <keyboard></keyboard>
  <mouse></mouse>
</openbox_config>
XML
  env -i PATH="$PATH" HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" \
    XDG_CACHE_HOME="$tmp/home/.cache" XDG_RUNTIME_DIR="$tmp/runtime" LANG=C.UTF-8 \
    timeout 900 xvfb-run -a -s "-screen 0 1600x1000x24" bash "$0" --inside "$tmp" "$runs"
  exit $?
fi

tmp="$2"
runs="$3"
out="$tmp/out"
log="$tmp/lentora.log"
fail() {
  echo "FAIL: $*" >&2
  [[ -f "$log" ]] && sed 's/^/  lentora: /' "$log" >&2
  exit 1
}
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
found=""
window_named() {
  found="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)" || true
  [[ -n "$found" ]]
}
stopped() { ! running; }

openbox --config-file "$tmp/openbox.xml" >/dev/null 2>&1 &
obpid=$!
trap 'kill "$obpid" 2>/dev/null || true' EXIT
sleep 1

"$tmp/prog/lentora" >"$log" 2>&1 &
pid=$!
wait_for 30 window_named '^Lentora 10\.1\.3$' || fail "the main window did not appear"
wid="$found"
focus_main() {
  xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
  wait_for 10 active_is "$wid" || fail "the main window does not take the focus"
}
# Opens the dialog of key $1 and types the path $2, without the Return.
fill_dialog() {
  focus_main
  xdotool key "$1"
  wait_for 20 active_is_not "$wid" || fail "$1 opened no dialog"
  sleep 0.5
  xdotool key ctrl+a
  xdotool type --delay 5 "$2"
}

fill_dialog ctrl+i "$tmp/pictures/synthetic.psd"
xdotool key Return
wait_for 120 window_named 'synthetic\.psd' || fail "the import did not finish"
work="$tmp/drive-g/pelutemp"
[[ -d "$work" ]] || work="$tmp/home/.cache/Lentora/pelutemp"
focus_main
xdotool key F9
wait_for 120 is_file "$work/vw7.gjs" || fail "the preview wrote no views"
sleep 1
focus_main
xdotool key F10
sleep 1

for ((r = 1; r <= runs; r++)); do
  file="$out/lines$r.tif"
  fill_dialog ctrl+e "$file"
  start=$(date +%s.%N)
  xdotool key Return
  until [[ -f "$file" ]]; do
    running || fail "the program ended during the export"
    sleep 0.02
  done
  end=$(date +%s.%N)
  size=$(stat -c %s "$file")
  printf 'export %d: %.2f s (%d bytes)\n' "$r" "$(echo "$end - $start" | bc -l)" "$size"
  sleep 1
  rm -f "$file"
done

focus_main
xdotool key ctrl+q
wait_for 60 stopped || fail "the program did not quit"
