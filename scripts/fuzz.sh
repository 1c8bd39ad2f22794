#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for a fixed time from
# a scratch copy of its seed corpus under fuzz/corpus/<name>/ (nothing is written into the
# repository). Usage: scripts/fuzz.sh [name...]   (names without the fuzz_ prefix; default all)
# KTRF_FUZZ_SECONDS sets the time per target (default 15).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${KTRF_FUZZ_BUILD_DIR:-build-fuzz}"
seconds="${KTRF_FUZZ_SECONDS:-15}"
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKTRF_FUZZ=ON -DKTRF_BUILD_TESTS=OFF -DKTRF_WERROR=OFF >/dev/null
names=("$@")
if ((${#names[@]} == 0)); then
    for f in fuzz/fuzz_*.cpp; do
        n="$(basename "$f" .cpp)"
        names+=("${n#fuzz_}")
    done
fi
targets=()
for n in "${names[@]}"; do targets+=("fuzz_$n"); done
cmake --build "$build_dir" --parallel "${KTRF_FUZZ_JOBS:-$(nproc)}" --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:${LSAN_OPTIONS:-}"
export QT_QPA_PLATFORM=offscreen
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for n in "${names[@]}"; do
    corpus="$scratch/$n"
    mkdir -p "$corpus"
    if [ -d "fuzz/corpus/$n" ]; then
        cp -r "fuzz/corpus/$n/." "$corpus/"
    fi
    echo "== fuzz_$n for ${seconds}s"
    mkdir -p "$build_dir/artifacts"
    if ! "$build_dir/fuzz/fuzz_$n" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$build_dir/artifacts/fuzz_$n-" "$corpus" >"$scratch/$n.log" 2>&1; then
        tail -n 60 "$scratch/$n.log" >&2
        echo "fuzz_$n found a fault; the input is in $build_dir/artifacts/" >&2
        exit 1
    fi
    grep -E "^stat::number_of_executed_units|^Done" "$scratch/$n.log" || true
done
echo "fuzzing: clean"
