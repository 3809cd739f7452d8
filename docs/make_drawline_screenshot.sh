#!/usr/bin/env bash
# Takes docs/drawline.png: the DrawLine tab with depth paths on the sample's tree, under Xvfb,
# driven with xdotool (Ctrl+I imports, a click selects the tree's row, Ctrl+B begins a line, left
# clicks place vertices and a right click ends each path). The points are screen pixels of a
# 1400 x 900 screen with the window's layout at the time of writing.
# Usage: docs/make_drawline_screenshot.sh [build folder] [psd file]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
psd="$(realpath "${2:-$(ls "$build"/sample/*.psd | head -n 1)}")"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
HOME="$home" XDG_CACHE_HOME="$home/.cache" XDG_CONFIG_HOME="$home/.config" \
  xvfb-run -a -s "-screen 0 1400x900x24" bash -c '
  click() { xdotool mousemove "$1" "$2"; sleep 0.1; xdotool click "$3"; sleep 0.1; }
  # path ORDER-ITEM-Y X Y X Y ...: chooses the level, then draws the closed path.
  path() {
    click 1128 "$1" 1
    shift
    while [ $# -gt 2 ]; do click "$1" "$2" 1; shift 2; done
    click "$1" "$2" 3
    sleep 0.3
  }
  "$0/lentora" &
  pid=$!
  sleep 3
  wid=$(xdotool search --sync --name "^Lentora 10.1.3$" | head -n 1)
  xdotool windowfocus --sync "$wid"
  xdotool key --window "$wid" ctrl+i
  sleep 1
  xdotool type --delay 20 "$1"
  xdotool key Return
  sleep 3
  click 1339 385 1           # the tree, row 5 of the layer table
  xdotool key Escape ctrl+b  # Begin draw line: the DrawLine tab with the tree alone
  sleep 1
  path 405 41 653 612 612 1020 633 1061 796 41 806                         # ground, level 13
  path 251 286 582 308 582 309 704 285 704                                 # trunk, level 6
  path 142 214 490 245 449 296 437 352 454 383 510 383 571 337 597 255 597 212 566  # crown, level 1
  click 608 38 1             # Move Line
  click 296 643 1            # selects the trunk
  xdotool mousemove 714 306
  sleep 0.5
  import -window root "$2"
  kill $pid' "$build" "$psd" "$root/docs/drawline.png"
echo "wrote $root/docs/drawline.png from $psd"
