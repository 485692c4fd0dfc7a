#!/usr/bin/env bash
# Retrains the syllable recognizer's model set with pv_syllable_trainer and
# writes it into tools/SyllableTrainer/ModelSet, where it is committed (the
# build stages those files; it never trains). Says whether the committed
# files were reproduced byte for byte, or which ones changed.
#   scripts/train-models.sh [build tree]     (default: build/release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel 4 --target pv_syllable_trainer
out="$build/tools/SyllableTrainer/retrained"
rm -rf "$out"
mkdir -p "$out"
start=$(date +%s)
ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy \
  "$build/tools/SyllableTrainer/pv_syllable_trainer" train "$out/set" "$out/work"
echo "train-models: trained in $(( $(date +%s) - start )) s"

committed="$root/tools/SyllableTrainer/ModelSet"
changed=()
for file in Phonalyze.cfg Noise.wav Syllable.lex Syllable.tree Model/Phoneme Model/Genone Model/State Model/Triphone; do
  if ! cmp -s "$out/set/$file" "$committed/$file"; then
    changed+=("$file")
    mkdir -p "$(dirname "$committed/$file")"
    cp "$out/set/$file" "$committed/$file"
  fi
done
if [ ${#changed[@]} -eq 0 ]; then
  echo "train-models: the committed model set was reproduced byte for byte"
else
  echo "train-models: these files of the committed model set changed (written into $committed; commit them): ${changed[*]}"
fi
