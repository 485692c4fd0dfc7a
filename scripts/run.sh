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
if [ ! -x "$program" ]; then
  echo "run: $program was not built." >&2
  exit 1
fi
# As an installer does: at the first start the folder dialog offers the
# staged samples, unless a gallery folder is recorded already.
"$build/tools/GalleryPath/pv_record_gallery_path" "$stage/Samples" || true
# Qt needs a display to show the program's windows on.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run: built and staged in $stage, but there is no display to show PuppetVoice GreenroomKit on (DISPLAY is not set); start it from a desktop session, or under a virtual one: xvfb-run scripts/run.sh" >&2
  exit 1
fi
cd "$stage"
exec "$program" "$@"
