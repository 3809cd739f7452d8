#!/usr/bin/env bash
# Draws the sample scene with ImageMagick, one picture per layer, and has ag-psd (npm) put the
# layers together as a layered RGB PSD: sample/landscape.psd, 1500 x 1000 pixels at 300 DPI (at
# most 1500 pixels wide, so that the program previews it at full size).
# Layers, bottom first: sky with sun, clouds, far hills, near hills, tree, house, and a figure in
# three poses that forms camera group 1 (resource 1026).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
convert=/usr/bin/convert
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
# Drawn on a 1600 x 1067 canvas, then each layer is scaled to the final size.
W=1600
H=1067
FW=1500
FH=1000
canvas() { $convert -size ${W}x${H} xc:none "$@"; }
# Soft edges: the colour is drawn opaque and the alpha comes from the same shapes drawn white on
# black and blurred, so that no edge fades to black.
with_alpha() {  # colour picture, alpha picture, output
  $convert "$1" "$2" -alpha off -compose CopyOpacity -composite PNG32:"$3"
}

$convert -size ${W}x${H} gradient:'#2a5aa8-#d6ecf7' \
  -fill '#fff6c0' -draw 'circle 1250,210 1250,280' PNG24:"$tmp/1_sky.png"
clouds="-draw 'ellipse 300,200 150,45 0,360' -draw 'ellipse 410,175 110,55 0,360'"
clouds+=" -draw 'ellipse 880,300 170,40 0,360' -draw 'ellipse 1000,280 100,45 0,360'"
eval "$convert -size ${W}x${H} xc:black -fill '#d9d9d9' $clouds -blur 0x10 '$tmp/clouds_a.png'"
$convert -size ${W}x${H} xc:white "$tmp/clouds_c.png"
with_alpha "$tmp/clouds_c.png" "$tmp/clouds_a.png" "$tmp/2_clouds.png"
canvas -fill '#7fa596' \
  -draw "path 'M 0,700 C 300,560 500,640 800,600 S 1300,520 1600,640 L 1600,1067 L 0,1067 Z'" \
  PNG32:"$tmp/3_far_hills.png"
canvas -fill '#4f8a3a' \
  -draw "path 'M 0,860 C 400,730 700,800 1000,790 S 1400,710 1600,830 L 1600,1067 L 0,1067 Z'" \
  -fill '#6aa04a' -draw "path 'M 0,960 C 500,900 1100,940 1600,900 L 1600,1067 L 0,1067 Z'" \
  PNG32:"$tmp/4_near_hills.png"
tree="-draw 'circle 436,590 436,690' -draw 'circle 376,650 376,720' -draw 'circle 496,650 496,720'"
eval "$convert -size ${W}x${H} xc:'#2f6b2a' -fill '#5b3a1e' -draw 'rectangle 420,640 452,880'" \
  "-fill '#2f6b2a' $tree -fill '#3d8236' -draw 'circle 450,560 450,610' '$tmp/tree_c.png'"
eval "$convert -size ${W}x${H} xc:black -fill white -draw 'rectangle 420,640 452,880' $tree" \
  "-blur 0x2 '$tmp/tree_a.png'"
with_alpha "$tmp/tree_c.png" "$tmp/tree_a.png" "$tmp/5_tree.png"
canvas -fill '#8b2f23' -draw 'rectangle 1268,628 1294,700' \
  -fill '#d9c7a0' -draw 'rectangle 1080,720 1320,900' \
  -fill '#8b2f23' -draw 'polygon 1058,722 1200,606 1342,722' \
  -fill '#5a3a1a' -draw 'rectangle 1180,810 1222,900' \
  -fill '#9fd0ff' -draw 'rectangle 1102,760 1152,802' -draw 'rectangle 1250,760 1300,802' \
  PNG32:"$tmp/6_house.png"
# The figure: shadow, legs, shirt, head; the arms differ from pose to pose.
figure() {  # output, then the two arm polylines
  canvas -fill 'rgba(0,0,0,0.35)' -draw 'ellipse 760,1035 70,14 0,360' \
    -fill '#2b3a67' -draw 'rectangle 734,890 756,1030' -draw 'rectangle 764,890 786,1030' \
    -stroke '#c03030' -strokewidth 16 -fill none \
    -draw "stroke-linecap round stroke-linejoin round polyline $2" \
    -draw "stroke-linecap round stroke-linejoin round polyline $3" \
    -stroke none -fill '#c03030' -draw 'roundrectangle 728,758 792,895 12,12' \
    -fill '#e0b090' -draw 'circle 760,728 760,756' \
    -fill '#3a2a1a' -draw 'ellipse 760,712 28,14 180,360' PNG32:"$1"
}
figure "$tmp/7_figure_arms_down.png" '735,775 718,860 722,905' '785,775 802,860 798,905'
figure "$tmp/8_figure_waving.png" '735,775 718,860 722,905' '785,775 835,730 850,660'
figure "$tmp/9_figure_arms_up.png" '735,775 690,720 680,650' '785,775 835,730 850,660'

# Each layer cut to the box of its visible pixels, as raw RGBA, with its place on the canvas.
manifest="$tmp/manifest.txt"
: >"$manifest"
for f in "$tmp"/[0-9]_*.png; do
  name="$(basename "$f" .png)"
  $convert "$f" -resize "${FW}x${FH}!" "$f"
  box="${FW}x${FH}+0+0"  # the opaque sky fills the canvas
  if [ "$name" != 1_sky ]; then
    # The box of the pixels whose alpha is not 0: trimmed on the alpha framed in black, so that
    # every corner is background.
    IFS='x+' read -r bw bh bx by <<<"$($convert "$f" -alpha extract -bordercolor black -border 1 \
      -format '%@' info:)"
    box="${bw}x${bh}+$((bx - 1))+$((by - 1))"
  fi
  $convert "$f" -crop "$box" +repage -depth 8 rgba:"$tmp/$name.rgba"
  group=0
  case "$name" in *figure*) group=1 ;; esac
  echo "$name $box $group" >>"$manifest"
done
# The merged image: the sky, clouds, hills, tree, house and the first pose.
$convert "$tmp"/[1-7]_*.png -background none -flatten -depth 8 rgba:"$tmp/merged.rgba"

if [ -d "$root/tests/tools/node_modules/ag-psd" ]; then
  modules="$root/tests/tools/node_modules"
else
  (cd "$tmp" && npm install --no-audit --no-fund --silent ag-psd@34.2.3 >/dev/null)
  modules="$tmp/node_modules"
fi
mkdir -p "$root/sample"
NODE_PATH="$modules" node "$here/make_sample.js" "$tmp" $FW $FH "$root/sample/landscape.psd"
ls -l "$root/sample/landscape.psd"
