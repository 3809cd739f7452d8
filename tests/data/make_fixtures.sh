#!/usr/bin/env bash
# Writes the PSD fixtures of the reader tests with other programs: ImageMagick, GIMP (batch mode)
# and the npm package ag-psd. Run from anywhere; the files land beside this script. Needs
# imagemagick, gimp, nodejs and npm (ag-psd is installed into a temporary folder unless
# tests/tools/node_modules has it).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
convert=/usr/bin/convert
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# Layer pictures: an opaque background without alpha, a half-transparent red box with one blue
# pixel, a green disc with soft edges, placed partly outside the canvas.
$convert -size 48x32 gradient:'#204080-#c0a020' PNG24:"$tmp/comp.png"
$convert -size 48x32 gradient:'#30c060-#a02040' -rotate 90 -resize 48x32! PNG24:"$tmp/bg.png"
$convert -size 20x12 xc:none -fill '#ff000080' -draw 'rectangle 2,2 15,9' \
  -fill '#3060ff' -draw 'point 0,0' -fill '#ffffffc0' -draw 'point 19,11' PNG32:"$tmp/box.png"
$convert -size 16x16 xc:none -fill '#00ff00' -draw 'circle 8,8 8,2' -blur 0x1 PNG32:"$tmp/disc.png"

# ImageMagick: the first picture is the merged image, the others the layers. Its layers carry the
# transparency channel last; its background carries none.
im() {  # colourspace compression density output
  $convert "$tmp/comp.png" "$tmp/bg.png" -page +5+7 "$tmp/box.png" -page -4+20 "$tmp/disc.png" \
    -colorspace "$1" -depth 8 -density "$3" -units PixelsPerInch -compress "$2" "$here/$4"
}
im sRGB None 300 im_rgb_raw.psd
im sRGB RLE 300 im_rgb_rle.psd
im Gray None 72 im_gray_raw.psd
im Gray RLE 72 im_gray_rle.psd
im CMYK None 150 im_cmyk_raw.psd
im CMYK RLE 150 im_cmyk_rle.psd

# GIMP 2.10 writes Gray and RGB, always PackBits, transparency channel first.
gimp_psd() {  # base type, layer type, alpha layer type, output
  gimp -i -d -f -b "
(let* ((img (car (gimp-image-new 40 30 $1)))
       (bg (car (gimp-layer-new img 40 30 $2 \"bg\" 100 LAYER-MODE-NORMAL)))
       (l1 (car (gimp-layer-new img 18 10 $3 \"box\" 100 LAYER-MODE-NORMAL)))
       (l2 (car (gimp-layer-new img 12 14 $3 \"disc\" 100 LAYER-MODE-NORMAL))))
  (gimp-image-insert-layer img bg 0 -1)
  (gimp-image-insert-layer img l1 0 -1)
  (gimp-image-insert-layer img l2 0 -1)
  (gimp-context-set-foreground '(200 100 50))
  (gimp-drawable-fill bg FILL-FOREGROUND)
  (gimp-context-set-foreground '(90 20 160))
  (gimp-image-select-rectangle img CHANNEL-OP-REPLACE 0 0 40 9)
  (gimp-drawable-edit-fill bg FILL-FOREGROUND)
  (gimp-layer-set-offsets l1 4 6)
  (gimp-layer-set-offsets l2 33 -3)
  (gimp-drawable-fill l1 FILL-TRANSPARENT)
  (gimp-drawable-fill l2 FILL-TRANSPARENT)
  (gimp-context-set-foreground '(10 220 30))
  (gimp-image-select-rectangle img CHANNEL-OP-REPLACE 6 8 10 5)
  (gimp-drawable-edit-fill l1 FILL-FOREGROUND)
  (gimp-context-set-foreground '(30 40 250))
  (gimp-image-select-ellipse img CHANNEL-OP-REPLACE 34 -2 10 12)
  (gimp-drawable-edit-fill l2 FILL-FOREGROUND)
  (gimp-selection-none img)
  (gimp-layer-set-opacity l2 60)
  (gimp-image-set-resolution img 150 150)
  (file-psd-save RUN-NONINTERACTIVE img bg \"$here/$4\" \"$here/$4\" 1 0)
  (gimp-quit 0))" >"$tmp/gimp.log" 2>&1 || { cat "$tmp/gimp.log"; exit 1; }
}
gimp_psd RGB RGB-IMAGE RGBA-IMAGE gimp_rgb.psd
gimp_psd GRAY GRAY-IMAGE GRAYA-IMAGE gimp_gray.psd

# ag-psd: camera groups (resource 1026), a layer folder, CMYK, and ZIP compression.
if [ -d "$root/tests/tools/node_modules/ag-psd" ]; then
  modules="$root/tests/tools/node_modules"
else
  (cd "$tmp" && npm install --no-audit --no-fund --silent ag-psd@34.2.3 >/dev/null)
  modules="$tmp/node_modules"
fi
NODE_PATH="$modules" node "$here/make_agpsd_fixtures.js" "$here"
ls -l "$here"/*.psd
