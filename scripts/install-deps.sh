#!/usr/bin/env bash
# Installs the Debian packages the suite needs to build, test and stage its
# program folder. Each package is checked with dpkg first, so on a prepared
# machine this costs about a second and touches no network.
set -euo pipefail

packages=(
  build-essential g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libjpeg62-turbo-dev libjpeg-turbo-progs zlib1g-dev libsqlite3-dev sqlite3
  qt6-base-dev libsdl2-dev libasound2-dev
  libgl-dev libglu1-mesa-dev libosmesa6-dev
  espeak-ng libespeak-ng-dev sox imagemagick
  # The syllable trainer's second synthesiser family (never the Italian or
  # Catalan voices: they are kept for judging the model set by hand).
  festival festival-czech festvox-czech-dita festvox-czech-krb festvox-czech-machac festvox-czech-ph
  festvox-suopuhe-lj festvox-suopuhe-mv festvox-kallpc16k festvox-kdlpc16k festvox-us-slt-hts
  python3 clang libclang-rt-14-dev
  qt6-tools-dev
  qt6-documentation-tools
  libqt6sql6-sqlite
  xvfb
  xdotool
  openbox
  x11-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
