#!/usr/bin/env bash
# Installs the Debian packages the suite needs to build, test and stage its
# program folder. Each package is checked with dpkg first, so on a prepared
# machine this costs about a second and touches no network.
set -euo pipefail

packages=(
  build-essential g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libjpeg62-turbo-dev libjpeg-turbo-progs zlib1g-dev libsqlite3-dev sqlite3
  qt6-base-dev libsdl2-dev libasound2-dev libsoxr-dev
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
  # localedef, for the decimal-comma locale below.
  locales
)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A locale that writes numbers with a decimal comma, for the tests of a
# program or host that sets its locale from the environment (they skip
# without one, so a failure here stops nothing).
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "install-deps: making the locale de_DE.UTF-8"
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8 ||
    echo "install-deps: could not make de_DE.UTF-8; the decimal-comma locale tests will skip"
fi
