#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer on) in build/fuzz and runs each for a while.
#
#   scripts/fuzz.sh [seconds per target] [target...]
#
# Without targets every target runs. Each starts from its committed corpus
# (fuzz/corpus/<target>/) and the seeds fuzz/CMakeLists.txt names (test
# fixtures, and the staged program folder of build/asan or build/release once
# one is built). Prints per target the executions, the coverage reached and
# the findings; findings are kept in build/fuzz/runs/<target>/findings/.
#
# The targets, their dictionaries and seeds are listed by the build in
# build/fuzz/fuzz_targets.txt. Environment: FUZZ_JOBS targets at a time
# (default 3); FUZZ_MERGE=1 also minimises the committed corpus
# fuzz/corpus/<target>/ with what the run found (files up to FUZZ_MAX_SEED
# bytes, default 4096). Not part of the test command.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

seconds=${1:-60}
[ $# -gt 0 ] && shift
jobs=${FUZZ_JOBS:-3}
# The targets write each input to a file: keep those in memory when possible.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=${FUZZ_TMPDIR:-/dev/shm}
max_seed=${FUZZ_MAX_SEED:-4096}

build="$root/build/fuzz"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DPV_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzz_all --parallel "$jobs"

stage_build=""
for b in "$root/build/asan" "$root/build/release"; do
    if [ -d "$b/PuppetVoice" ]; then stage_build=$b; break; fi
done

manifest="$build/fuzz_targets.txt"
if [ $# -gt 0 ]; then
    targets=("$@")
else
    mapfile -t targets < <(cut -d' ' -f1 "$manifest")
fi

# Gathers the seeds of one target into its run's seed folder.
seed() {
    local target=$1 dir=$2 globs pattern file
    mkdir -p "$dir"
    globs=$(awk -v t="$target" '$1 == t { $1 = ""; $2 = ""; print }' "$manifest")
    if [ -z "$(grep -E "^$target( |$)" "$manifest")" ]; then
        echo "fuzz.sh: no target named $target" >&2
        return 1
    fi
    for pattern in $globs; do
        if [[ $pattern == @build/* ]]; then
            [ -n "$stage_build" ] || continue
            pattern="$stage_build/${pattern#@build/}"
        else
            pattern="$root/$pattern"
        fi
        for file in $pattern; do
            [ -f "$file" ] && cp "$file" "$dir/"
        done
    done
    return 0
}

run() {
    local target=$1 out="$build/runs/$1" dict=() name
    rm -rf "$out"
    mkdir -p "$out/corpus" "$out/findings"
    seed "$target" "$out/seeds" || return 1
    cp "$root/fuzz/corpus/$target/"* "$out/corpus/" 2>/dev/null || true
    name=$(awk -v t="$target" '$1 == t { print $2 }' "$manifest")
    [ -f "$root/fuzz/dict/$name.dict" ] && dict=(-dict="$root/fuzz/dict/$name.dict")
    (cd "$out" && UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$build/fuzz/fuzz_$target" "${dict[@]}" \
        -max_total_time="$seconds" -rss_limit_mb=1024 -malloc_limit_mb=512 -timeout=5 \
        -print_final_stats=1 -artifact_prefix="$out/findings/" \
        corpus seeds >"$out/log" 2>&1) || true
    if [ "${FUZZ_MERGE:-0}" = 1 ]; then
        # The committed corpus becomes the smallest set of inputs up to the
        # size cap that keeps the coverage of everything seen; past findings
        # (finding-*) always stay.
        local committed="$root/fuzz/corpus/$target"
        mkdir -p "$out/merged" "$committed"
        "$build/fuzz/fuzz_$target" -merge=1 -max_len="$max_seed" -rss_limit_mb=1024 \
            -malloc_limit_mb=512 -timeout=5 -artifact_prefix="$out/findings/" \
            "$out/merged" "$committed" \
            "$out/corpus" "$out/seeds" >"$out/merge.log" 2>&1 || return 0
        find "$committed" -type f ! -name 'finding-*' -delete
        find "$out/merged" -type f -size -"$((max_seed + 1))"c -exec cp {} "$committed/" \;
    fi
}

pids=()
for target in "${targets[@]}"; do
    run "$target" &
    pids+=($!)
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
        wait -n || true
    done
done
wait || true

status=0
printf '%-22s %12s %8s %8s %9s\n' target executions exec/s coverage findings
for target in "${targets[@]}"; do
    log="$build/runs/$target/log"
    [ -f "$log" ] || { printf '%-22s %12s\n' "$target" "not run"; status=1; continue; }
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | cut -d' ' -f2 || true)
    findings=$(find "$build/runs/$target/findings" -type f | wc -l)
    printf '%-22s %12s %8s %8s %9s\n' "$target" "${execs:-?}" "${speed:-?}" "${cov:-?}" "$findings"
    [ "$findings" -eq 0 ] || status=1
done
exit $status
