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
# The harnesses' files live in temporary folders; in memory, the flush to disk that every save
# waits for costs next to nothing.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# Seeds beyond the readers' 64 KiB chunk and their line limits (4 KiB for a parameter file,
# 64 KiB for SysInf.dat), made here rather than kept in the repository.
repeat() { head -c "$1" /dev/zero | tr '\0' "$2"; }
large_seeds() {
    local out="$1/generated"
    case "$2" in
    param_file)
        { printf '[V]:2.0\r\n'; seq 0 9999 | awk '{printf "[D%05d]:%d\r\n", $1 % 120, $1 - 5000}'
          printf '[M00064]:True\r\n[END]\r\n'; } >"$out-current.ini"
        { seq 0 9999 | awk '{printf "D%04d=%d\r\n", $1 % 120, $1}'; printf 'END\r\n'; } >"$out-older.ini"
        { printf '[V]:2.0\r\n'; repeat 70000 x; printf '\r\n[D00020]:'; repeat 4086 ' '
          printf '7\r\n[END]\r\n'; } >"$out-long-lines.ini"
        { printf '[V]:2.0\r\n[D00020]:'; repeat 4087 ' '; printf '7\r\n[END]\r\n'; } >"$out-overlong.ini"
        { printf 'D0020='; repeat 4089 ' '; printf '5\nD0021=6\nEND\n'; } >"$out-older-long.ini"
        { printf 'D0020='; repeat 4090 ' '; printf '5\nD0021=6\nEND\n'; } >"$out-older-overlong.ini"
        ;;
    sysinf)
        { seq 0 2999 | awk '{printf "[COM]:%d\r\n[Bps]:%d\r\n", $1, $1 % 64}'
          printf '[LocalEnable3]:'; repeat 65519 ' '; printf -- '-7\r\n[Range]:1\r\n[End]\r\n'; } >"$out-long"
        { printf '[Bps]:8\n[COM]:'; repeat 65531 y; printf '\n[Range]:1\n[End]\n'; } >"$out-line-limit"
        ;;
    esac
}
for n in "${names[@]}"; do
    corpus="$scratch/$n"
    mkdir -p "$corpus"
    if [ -d "fuzz/corpus/$n" ]; then
        cp -r "fuzz/corpus/$n/." "$corpus/"
    fi
    large_seeds "$corpus" "$n"
    echo "== fuzz_$n for ${seconds}s"
    mkdir -p "$build_dir/artifacts"
    if ! "$build_dir/fuzz/fuzz_$n" -max_total_time="$seconds" -max_len=262144 -print_final_stats=1 \
        -artifact_prefix="$build_dir/artifacts/fuzz_$n-" "$corpus" >"$scratch/$n.log" 2>&1; then
        tail -n 60 "$scratch/$n.log" >&2
        echo "fuzz_$n found a fault; the input is in $build_dir/artifacts/" >&2
        exit 1
    fi
    grep -E "^stat::number_of_executed_units|^Done" "$scratch/$n.log" || true
done
echo "fuzzing: clean"
