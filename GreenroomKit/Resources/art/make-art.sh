#!/usr/bin/env bash
# Draws the pictures of the resource scripts: pv_make_art (tools/ArtGen) the
# toolbar strips (magenta is the transparent colour), the lock buttons, the
# icons, the link cursor and the About box and splash pictures; ImageMagick
# the two progress animations. The results are committed.
#   make-art.sh <build tree>
set -euo pipefail
build=$(cd "${1:?usage: make-art.sh <build tree>}" && pwd)
cd "$(dirname "$0")"

cmake --build "$build" --target pv_make_art
ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen "$build/tools/ArtGen/pv_make_art" .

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
