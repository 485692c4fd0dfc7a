#!/usr/bin/env bash
# Draws the placeholder pictures of the resource scripts with ImageMagick:
# toolbar strips (magenta is the transparent colour), icons, the link cursor,
# the lock-button bitmaps and the two progress animations.
set -euo pipefail
cd "$(dirname "$0")"

# strip <file> <width> <height> <colour> <count>: one numbered square per button.
strip() {
  local file=$1 w=$2 h=$3 colour=$4 count=$5 args=()
  for ((i = 0; i < count; i++)); do
    local x0=$((i * w + 2)) x1=$((i * w + w - 3))
    args+=(-fill "$colour" -draw "rectangle $x0,2 $x1,$((h - 3))"
           -fill white -draw "rectangle $((x0 + 2)),$((h / 2 - 1)) $((x0 + 2 + i % (w - 6))),$((h / 2))")
  done
  convert -size $((w * count))x"$h" xc:'#FF00FF' "${args[@]}" -type TrueColor "PNG24:$file"
}

strip toolbar244.png 18 18 '#2060A0' 10
strip hot243.png 18 18 '#40A0E0' 10
strip toolbar137.png 16 15 '#207040' 7
strip hot150.png 16 15 '#40C070' 7
strip hot249.png 16 15 '#C04040' 7

convert -size 32x32 xc:'#2060A0' -fill white -draw "circle 16,16 16,6" PNG32:app101.png
convert -size 32x32 xc:none -fill black -draw "polygon 4,0 4,24 10,18 16,30 20,28 14,16 22,16" PNG32:link255.png
convert -size 20x20 xc:'#C0C0C0' -fill '#606060' -draw "rectangle 6,9 13,16" PNG24:lock217.png
convert -size 20x20 xc:'#909090' -fill '#202020' -draw "rectangle 6,9 13,16" PNG24:lock218.png

# anim <file> <colour>: a bar that walks across in four frames.
anim() {
  local frames=()
  for i in 0 1 2 3; do
    frames+=(\( -size 64x16 xc:white -fill "$2" -draw "rectangle $((i * 16)),2 $((i * 16 + 13)),13" \))
  done
  convert -delay 20 -loop 0 "${frames[@]}" "$1"
}
anim scan232.gif '#2060A0'
anim build233.gif '#207040'

# The About box and splash screen pictures: a pale field (the About box's
# texts are painted on it in black and dark grey) with a coloured band.
convert -size 440x320 xc:'#F4F0E6' -fill '#2060A0' -draw "rectangle 0,0 239,259" \
  -fill white -draw "circle 120,150 120,90" -type TrueColor PNG24:about239.png
convert -size 360x240 xc:'#F4F0E6' -fill '#2060A0' -draw "rectangle 0,0 359,79" \
  -fill white -draw "circle 180,150 180,110" -type TrueColor PNG24:splash253.png

# The File Content Window's tree images, 16 x 16: element, closed and open
# group, unset flag, information row.
convert -size 16x16 xc:none -fill '#207040' -draw "rectangle 3,3 12,12" PNG32:tree153.png
convert -size 16x16 xc:none -fill '#C09020' -draw "rectangle 1,4 14,13" PNG32:tree154.png
convert -size 16x16 xc:none -fill '#E0B040' -draw "polygon 1,4 14,4 11,13 1,13" PNG32:tree155.png
convert -size 16x16 xc:none -stroke '#808080' -fill none -draw "rectangle 3,3 12,12" PNG32:tree156.png
convert -size 16x16 xc:none -fill '#2060A0' -draw "circle 8,8 8,3" PNG32:tree157.png
