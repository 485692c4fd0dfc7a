#!/bin/sh
# Makes the small JPEG pictures the texture image tests read. Run it from any
# folder; it writes next to itself. Needs cjpeg (libjpeg-turbo-progs) and
# ImageMagick's convert.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# ppm <width> <height> <r g b per pixel, row by row...>  (writes binary P6 to stdout)
ppm() {
    w=$1
    h=$2
    shift 2
    printf 'P6\n%d %d\n255\n' "$w" "$h"
    for v in "$@"; do
        printf "$(printf '\\%03o' "$v")"
    done
}

# flat <width> <height> <grey>: a one-colour picture of any size.
flat() {
    convert -size "$1x$2" "xc:rgb($3,$3,$3)" ppm:-
}

# No chroma subsampling, so small pictures keep their pure colours. Quality 75
# decodes within 2 levels with the fast integer IDCT; higher qualities do not.
exact() {
    cjpeg -quality 75 -sample 1x1 -baseline "$@"
}

ppm 2 1 255 0 0  0 0 255 >"$tmp/red_blue.ppm"
exact "$tmp/red_blue.ppm" >red_blue_2x1.jpg

# Rows red, blue / green, white: with rows padded to 4 bytes, row 1 starts at 8.
ppm 2 2 255 0 0  0 0 255  0 255 0  255 255 255 >"$tmp/square.ppm"
exact "$tmp/square.ppm" >colour_2x2.jpg

# A grey-looking mask stored as an ordinary colour JPEG.
ppm 2 1 64 64 64  192 192 192 >"$tmp/mask.ppm"
exact "$tmp/mask.ppm" >mask_2x1.jpg

# Formats the loader refuses.
exact -grayscale "$tmp/mask.ppm" >grey_2x1.jpg
exact -rgb "$tmp/red_blue.ppm" >rgb_2x1.jpg
cjpeg -quality 90 -progressive "$tmp/square.ppm" >progressive_2x2.jpg
convert "$tmp/square.ppm" -colorspace CMYK -quality 100 cmyk_2x2.jpg

# A busy 64x64 picture cut off halfway through its scan data.
convert -size 64x64 pattern:checkerboard -rotate 30 -resize 64x64! ppm:"$tmp/busy.ppm"
cjpeg -quality 95 "$tmp/busy.ppm" >"$tmp/busy.jpg"
size=$(wc -c <"$tmp/busy.jpg")
head -c $((size / 2)) "$tmp/busy.jpg" >truncated_64x64.jpg

# Either side of the 4096-pixel cap on each dimension.
flat 4096 8 128 | cjpeg -quality 50 >wide_4096x8.jpg
flat 4097 8 128 | cjpeg -quality 50 >wide_4097x8.jpg
flat 8 4097 128 | cjpeg -quality 50 >tall_8x4097.jpg

# Refused before any buffer is sized from the header: arithmetic coding, and a
# 2x2 picture whose frame header claims 4096 x 4096.
exact -arithmetic "$tmp/square.ppm" >arithmetic_2x2.jpg
python3 - <<'PY'
data = bytearray(open("colour_2x2.jpg", "rb").read())
sof = data.index(b"\xff\xc0")
data[sof + 5:sof + 9] = bytes([0x10, 0x00, 0x10, 0x00])  # height, width
open("claims_4096x4096.jpg", "wb").write(data)
PY
