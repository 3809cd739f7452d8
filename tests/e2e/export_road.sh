#!/usr/bin/env bash
# The main road of the real program under Xvfb, driven with key presses (xdotool) in an openbox
# session: import the sample PSD (Ctrl+I), preview (F9), stop (F10), the glasses preview (F11),
# Export tiff (Ctrl+E), Export PSD (Ctrl+Alt+E), Export Gif (Ctrl+G), quit (Ctrl+Q). The outputs
# are checked with other programs' readers (tiffinfo, ImageMagick, gifsicle), and the work folder
# must be empty once the program has quit.
#
# Everything happens in a temporary folder: its own HOME and XDG folders (so the user's settings
# and cache are never touched), a copy of the program folder with a settings file of known
# values, and drive G: mapped to a folder there, which holds the work folder.
#
# Usage: tests/e2e/export_road.sh path/to/lentora
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib/window_session.sh"

if [[ "${1:-}" != "--inside" ]]; then
  bin="$(realpath "$1")"
  root="$(cd "$here/../.." && pwd)"
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' EXIT
  session_prepare "$tmp" "$bin"
  cp "$root/sample/landscape.psd" "$tmp/pictures/"
  # Settings: depth 1.0; LPI 50, "(Auto)" DPI (7 x 50 = 350), 10 cm wide, vertical compression 2.
  printf '0 0 0 0 0 0  1.00000000000000E+0000\r\n' >"$tmp/prog/lentora101T.inf"
  printf ' 5.00000000000000E+0001 7  1.00000000000000E+0004  1.00000000000000E+0001' \
    >>"$tmp/prog/lentora101T.inf"
  printf '  5.00000000000000E+0000 2 2\r\nsettings\r\n' >>"$tmp/prog/lentora101T.inf"
  session_run_inside 300 "$tmp" "$0"
  exit $?
fi

tmp="$2"
out="$tmp/out"
log="$tmp/lentora.log"
session_start_program

# Import the sample.
answer_dialog ctrl+i "$tmp/pictures/landscape.psd"
wait_for 60 window_named 'landscape\.psd' || fail "the import did not finish"
work="$tmp/drive-g/pelutemp"
[[ -d "$work" ]] || work="$tmp/home/.cache/Lentora/pelutemp"  # G: had too little free space
wait_for 10 is_file "$work/ly1.gjs" || fail "no layer work files in $work"

# Preview until its seventh view is written, let it animate, stop it.
focus_main
xdotool key F9
wait_for 60 is_file "$work/vw7.gjs" || fail "the preview wrote no views"
sleep 1
focus_main
xdotool key F10
sleep 1

# The glasses preview saves beside the PSD and says so in a message box.
focus_main
xdotool key F11
wait_for 20 active_is_not "$wid" || fail "F11 showed no message"
sleep 0.3
xdotool key Return
wait_for 10 is_file "$tmp/pictures/landscape_zefa.bmp" || fail "no anaglyph picture"

# Export tiff, then the PSD of its views and the GIF of the preview's views.
answer_dialog ctrl+e "$out/lines.tif"
wait_for 120 is_file "$out/lines.tif" || fail "Export tiff wrote nothing"
wait_for 20 is_file "$work/vwd001.gjs" || fail "no view files"
answer_dialog ctrl+alt+e "$out/views.psd"
wait_for 60 is_file "$out/views.psd" || fail "Export PSD wrote nothing"
answer_dialog ctrl+g "$out/views.gif"
wait_for 60 is_file "$out/views.gif" || fail "Export Gif wrote nothing"
sleep 1

focus_main
xdotool key ctrl+q
wait_for 30 stopped || fail "the program did not quit"
wait "$pid" || fail "the program ended with an error"

# The interlaced TIFF: 197 lenses of 10 cm at LPI 50, 7 columns each at 350 DPI = 1379 pixels;
# 10 / 1.5 cm (the sample's proportions) = 26247 ten-thousandths of an inch at 350 / 2 DPI = 459
# rows; RGB.
info="$(tiffinfo "$out/lines.tif" 2>&1)"
grep -q 'Image Width: 1379 Image Length: 459' <<<"$info" || fail "TIFF size: $info"
grep -q 'Resolution: 350, 175 pixels/inch' <<<"$info" || fail "TIFF resolution: $info"
grep -q 'Samples/Pixel: 3' <<<"$info" || fail "TIFF samples: $info"

# The layered PSD: the composite and the seven views as layers, at the picture's size.
psd="$(identify -format '%w %h\n' "$out/views.psd")" || fail "ImageMagick cannot read the PSD"
[[ "$(wc -l <<<"$psd")" == 8 ]] || fail "PSD layers: $psd"
[[ "$(sort -u <<<"$psd")" == "1500 1000" ]] || fail "PSD sizes: $psd"

# The GIF: 14 frames of 800 x 533, endless loop, 10/100 s each.
gif="$(gifsicle --info "$out/views.gif")" || fail "gifsicle cannot read the GIF"
grep -q '14 images' <<<"$gif" || fail "GIF frames: $gif"
grep -q 'logical screen 800x533' <<<"$gif" || fail "GIF size: $gif"
grep -q 'loop forever' <<<"$gif" || fail "GIF loop: $gif"
[[ "$(grep -c 'delay 0.10s' <<<"$gif")" == 14 ]] || fail "GIF delays: $gif"

# The anaglyph: a 24-bit BMP of the preview size.
bmp="$(identify -format '%m %w %h %[channels] %z' "$tmp/pictures/landscape_zefa.bmp")" ||
  fail "ImageMagick cannot read the anaglyph"
[[ "$bmp" == BMP*' 1500 1000 srgb 8' ]] || fail "anaglyph: $bmp"

# Quitting emptied the work folder.
left="$(find "$work" -maxdepth 1 -type f)"
[[ -z "$left" ]] || fail "files left in the work folder: $left"
echo "e2e export road: ok (work folder $work)"
