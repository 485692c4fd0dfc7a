#!/usr/bin/env bash
# Installs what is missing, builds in Release, stages the program folder and
# starts the management program from it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPV_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --parallel

stage="$build/PuppetVoice"
program="$stage/PuppetVoiceGreenroomKit"
if [ -x "$program" ]; then
  cd "$stage"
  exec "$program" "$@"
fi
echo "Staged the program folder in $stage:"
(cd "$stage" && find . -mindepth 1 | sort | sed 's/^\.\//  /')
echo "The management program is not built yet; nothing to start."
