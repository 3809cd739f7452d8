#!/usr/bin/env bash
# Writes the PSD fixtures of the window tests with ImageMagick: a 1600 x 1067 RGB document of
# five layers (previewed 1200 x 800), and a copy of it cut short. Run from anywhere; the files
# land beside this script.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
convert=/usr/bin/convert
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

$convert -size 1600x1067 xc:'#d8e4f0' PNG24:"$tmp/comp.png"
$convert -size 1600x1067 gradient:'#305080-#a0c0e0' PNG24:"$tmp/sky.png"
$convert -size 900x300 xc:none -fill '#2f7d32' -draw 'ellipse 450,300 450,220 180,360' \
  PNG32:"$tmp/hills.png"
$convert -size 200x400 xc:none -fill '#6d4c41' -draw 'rectangle 80,150 120,400' \
  -fill '#388e3c' -draw 'circle 100,110 100,10' PNG32:"$tmp/tree.png"
$convert -size 240x160 xc:none -fill '#c62828c0' -draw 'rectangle 0,0 239,159' PNG32:"$tmp/box.png"
$convert -size 120x120 xc:none -fill '#fdd835' -draw 'circle 60,60 60,5' PNG32:"$tmp/sun.png"
# The first picture is the merged image; the others are the layers, bottom first.
$convert "$tmp/comp.png" "$tmp/sky.png" -page +300+700 "$tmp/hills.png" \
  -page +1100+500 "$tmp/tree.png" -page -60+40 "$tmp/box.png" -page +1400+80 "$tmp/sun.png" \
  -colorspace sRGB -depth 8 -density 300 -units PixelsPerInch -compress RLE \
  "$here/im_five_layers_1600.psd"
head -c 3000 "$here/im_five_layers_1600.psd" >"$here/broken_truncated.psd"
ls -l "$here/im_five_layers_1600.psd" "$here/broken_truncated.psd"
