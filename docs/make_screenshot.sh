#!/usr/bin/env bash
# Takes docs/window.png: the window after importing a PSD, under Xvfb, driven with xdotool.
# Usage: docs/make_screenshot.sh [build folder] [psd file]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
psd="$(realpath "${2:-$(ls "$build"/sample/*.psd | head -n 1)}")"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
# A home of its own keeps the user's cache and configuration out of the picture.
HOME="$home" XDG_CACHE_HOME="$home/.cache" XDG_CONFIG_HOME="$home/.config" \
  xvfb-run -a -s "-screen 0 1400x900x24" bash -c '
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
  import -window root "$2"
  kill $pid' "$build" "$psd" "$root/docs/window.png"
echo "wrote $root/docs/window.png from $psd"
