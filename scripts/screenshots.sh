#!/usr/bin/env bash
# Pictures of the windows after a simulated run, in both languages, for a person to look at.
# Usage: scripts/screenshots.sh [folder]   (default /tmp/ktrf-shots). Needs the build (with
# the tests) and xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${KTRF_BUILD_DIR:-build}"
out="${1:-/tmp/ktrf-shots}"
mkdir -p "$out"
KTRF_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1000x24" \
    "$build_dir/tests/test_search" --gtest_also_run_disabled_tests \
    --gtest_filter='SearchScreenshots.DISABLED_*' >/dev/null
ls "$out"/*.png
