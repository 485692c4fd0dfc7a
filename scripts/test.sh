#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the whole test suite. Extra arguments go
# to ctest (for example: -L faceengine). Then builds the threaded tests alone
# with ThreadSanitizer in a second tree and runs them there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build="$root/build/asan"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPV_SANITIZE=ON >/dev/null
cmake --build "$build" --parallel
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"

tsan="$root/build/tsan"
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPV_TSAN=ON >/dev/null
cmake --build "$tsan" --parallel --target tsan_tests
cd "$tsan"
# Only the programs built here carry labels; the others are left out.
TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure --parallel "$(nproc)" -L 'faceengine|platform'
