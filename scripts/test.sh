#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the whole test suite. Extra arguments go
# to ctest (for example: -L faceengine). Then runs the real program's
# end-to-end tests against a Release build, and builds the threaded tests
# alone with ThreadSanitizer in a third tree and runs them there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build="$root/build/asan"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPV_SANITIZE=ON >/dev/null
cmake --build "$build" --parallel
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"

# A heap fault can hide from the sanitizers, so the program as users run it
# (the run command's Release tree) goes through the end-to-end runs as well.
release="$root/build/release"
cmake -S "$root" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPV_BUILD_BENCH=ON >/dev/null
cmake --build "$release" --parallel --target PuppetVoiceGreenroomKit stage Phonalyze pvicm32 codecsetup
cd "$release"
ctest --output-on-failure -R '^greenroomkit_(EndToEnd|Desktop)$'

tsan="$root/build/tsan"
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPV_TSAN=ON >/dev/null
cmake --build "$tsan" --parallel --target tsan_tests
cd "$tsan"
# Only the programs built here carry labels; the others are left out.
TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure --parallel "$(nproc)" -L 'faceengine|platform'
