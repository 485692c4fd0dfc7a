#!/usr/bin/env bash
# Installs what is missing, then runs three stages, each whatever became of
# the ones before it:
#   1. the whole suite, built with AddressSanitizer and UndefinedBehaviorSanitizer
#      (build/asan);
#   2. the threaded tests (labels faceengine and platform, and threaded for
#      the other modules' ones), built alone with ThreadSanitizer (build/tsan);
#   3. the end-to-end run of the program built in Release (build/release, the
#      run command's tree; only the program and what it stages are built),
#      since some faults hide from the sanitizer builds.
# Extra arguments go to every stage's ctest (for example: -L faceengine); a
# stage with none of the tests they select is left out. Every failure is
# listed at the end; the exit status is non-zero when any stage failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" || exit 1

failures=()

# configure <tree> <cmake options...>
configure() {
  local tree=$1
  shift
  cmake -S "$root" -B "$tree" -G Ninja "$@" >/dev/null
}

# selects <tree> <ctest options...>: whether the options and the extra
# arguments name at least one test of the configured tree (yes when ctest
# cannot tell, so that the stage runs and shows the error).
selects() {
  local tree=$1 listing
  shift
  listing=$(cd "$tree" && ctest -N "$@" "${extra[@]}") || return 0
  grep -q '^Total Tests: [1-9]' <<<"$listing"
}

# run_tests <stage> <tree> <ctest options...>: runs the tests, noting which failed.
run_tests() {
  local stage=$1 tree=$2
  shift 2
  local failed_log="$tree/Testing/Temporary/LastTestsFailed.log"
  rm -f "$failed_log"
  if (cd "$tree" && ctest --output-on-failure --parallel "$(nproc)" "$@" "${extra[@]}"); then
    return
  fi
  if [ -s "$failed_log" ]; then
    failures+=("$stage: $(cut -d: -f2- "$failed_log" | paste -sd' ')")
  else
    failures+=("$stage: ctest failed")
  fi
}

extra=("$@")

stage="ASan+UBSan suite"
echo "test: $stage"
asan="$root/build/asan"
if ! configure "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPV_SANITIZE=ON; then
  failures+=("$stage: cmake failed")
elif ! cmake --build "$asan" --parallel; then
  failures+=("$stage: build failed")
  asan_built=0
else
  asan_built=1
  run_tests "$stage" "$asan"
fi

# The threaded tests carry the labels faceengine and platform, or threaded
# (the recognizer's). Whether the extra arguments select any is read in the
# ASan tree, the only one whose tests are all built; without it the stage runs.
stage="ThreadSanitizer"
tsan_selection=(-L 'faceengine|platform|threaded')
if [ "${asan_built:-0}" = 1 ] && ! selects "$asan" "${tsan_selection[@]}"; then
  echo "test: $stage: none of the selected tests runs threads; left out"
else
  echo "test: $stage"
  tsan="$root/build/tsan"
  if ! configure "$tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPV_TSAN=ON; then
    failures+=("$stage: cmake failed")
  elif ! cmake --build "$tsan" --parallel --target tsan_tests; then
    failures+=("$stage: build failed")
  else
    # Only the programs built here carry labels; the others are left out.
    TSAN_OPTIONS=halt_on_error=1 run_tests "$stage" "$tsan" "${tsan_selection[@]}"
  fi
fi

stage="Release end-to-end"
release="$root/build/release"
if ! configure "$release" -DCMAKE_BUILD_TYPE=Release; then
  failures+=("$stage: cmake failed")
elif ! selects "$release" -L endtoend; then
  echo "test: $stage: the end-to-end run is not selected; left out"
else
  echo "test: $stage"
  if ! cmake --build "$release" --parallel --target PuppetVoiceGreenroomKit stage; then
    failures+=("$stage: build failed")
  else
    run_tests "$stage" "$release" -L endtoend
  fi
fi

if [ ${#failures[@]} -eq 0 ]; then
  echo "test: every stage passed"
  exit 0
fi
echo "test: ${#failures[@]} stage(s) failed:" >&2
for failure in "${failures[@]}"; do
  echo "  $failure" >&2
done
exit 1
