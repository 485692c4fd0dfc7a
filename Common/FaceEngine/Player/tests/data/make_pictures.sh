#!/bin/sh
# Makes the background pictures the player tests queue: two 256 x 256 ones of
# one colour each and a 128 x 128 one, which the player must skip. Needs
# ImageMagick's convert; writes next to itself.
set -eu
cd "$(dirname "$0")"
convert -size 256x256 xc:red -quality 90 -sampling-factor 1x1 red_256.jpg
convert -size 256x256 xc:blue -quality 90 -sampling-factor 1x1 blue_256.jpg
convert -size 128x128 xc:lime -quality 90 -sampling-factor 1x1 green_128.jpg
