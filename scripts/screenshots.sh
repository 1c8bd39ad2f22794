#!/usr/bin/env bash
# Pictures of every window after a simulated run, in both languages, for a person to look at.
# Usage: scripts/screenshots.sh [folder] [scale]   (default /tmp/ktrf-shots, 1): at a scale
# such as 1.25, 1.5 or 1.75 the windows are drawn as a desktop at 125, 150 or 175 % shows them
# (QT_SCALE_FACTOR), in device pixels. Needs the build (with the tests) and xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${KTRF_BUILD_DIR:-build}"
out="${1:-/tmp/ktrf-shots}"
scale="${2:-1}"
if ! [[ "$scale" =~ ^[0-9]+(\.[0-9]+)?$ ]] || [ "$(awk -v s="$scale" 'BEGIN { print (s >= 1 && s <= 4) }')" != 1 ]; then
    echo "scale must be a number from 1 to 4, such as 1.25 or 1.5" >&2
    exit 2
fi
mkdir -p "$out"
for program in "$build_dir"/tests/test_*; do
    [ -f "$program" ] && [ -x "$program" ] || continue
    "$program" --gtest_list_tests --gtest_filter='*Screenshots*' --gtest_also_run_disabled_tests |
        grep -q '^  ' || continue
    KTRF_SCREENSHOT_DIR="$out" QT_SCALE_FACTOR="$scale" QT_QPA_PLATFORM=xcb \
        xvfb-run -a -s "-screen 0 3200x2000x24" \
        "$program" --gtest_also_run_disabled_tests --gtest_filter='*Screenshots*' >/dev/null
done
ls "$out"/*.png
