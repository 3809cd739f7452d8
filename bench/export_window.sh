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

here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../tests/e2e/lib/window_session.sh"

if [[ "${1:-}" != "--inside" ]]; then
  bin="$(realpath "$1")"
  maker="$(realpath "$2")"
  runs="${3:-3}"
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' EXIT
  session_prepare "$tmp" "$bin"
  "$maker" --write-psd="$tmp/pictures/synthetic.psd"
  # Settings: depth 1.0; LPI 42.4775, 720 DPI, 60 x 40 cm, vertical compression 1.
  printf '0 0 0 0 0 0  1.00000000000000E+0000\r\n' >"$tmp/prog/lentora101T.inf"
  printf ' 4.24775000000000E+0001 7  7.20000000000000E+0002  6.00000000000000E+0001' \
    >>"$tmp/prog/lentora101T.inf"
  printf '  4.00000000000000E+0001 2 1\r\nsettings\r\n' >>"$tmp/prog/lentora101T.inf"
  session_run_inside 900 "$tmp" "$0" "$runs"
  exit $?
fi

tmp="$2"
runs="$3"
out="$tmp/out"
log="$tmp/lentora.log"
session_start_program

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
