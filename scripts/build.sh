#!/usr/bin/env bash
# Configures and builds into $KTRF_BUILD_DIR (default build/): every target, or only the targets
# named (scripts/build.sh ktrf ktrf-sim). KTRF_SANITIZE=ON adds AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${KTRF_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${KTRF_BUILD_TYPE:-RelWithDebInfo}" \
      -DKTRF_WERROR=ON -DKTRF_SANITIZE="${KTRF_SANITIZE:-OFF}" >/dev/null
if (($#)); then
    cmake --build "$build_dir" --parallel --target "$@"
else
    cmake --build "$build_dir" --parallel
fi
