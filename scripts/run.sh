#!/usr/bin/env bash
# Installs what is missing, builds, and starts ktrf on a simulated bus: ktrf-sim puts three
# modules on a pseudo-terminal that the port list shows under a COM number of its own, so the
# program can be tried without an RS-485 adapter. The simulator stops when ktrf ends.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
# The programs a user runs, not the tests and benchmarks (./scripts/test.sh builds those).
./scripts/build.sh ktrf ktrf-monitor ktrf-sim
build_dir="${KTRF_BUILD_DIR:-build}"
ktrf="$build_dir/ktrf"
sim="$build_dir/tools/ktrf-sim/ktrf-sim"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display: \$DISPLAY is empty, and ktrf is a windowed program."
    echo "Run this from a desktop session (or over ssh -X). The build is ready in $build_dir/."
    exit 1
fi

# The search settings that find the default bus, unless the user already has settings of
# their own: 19200 and 9600 baud (mask 8 + 16), format n,8,1 (mask 1), every station.
sysinf="$build_dir/SysInf.dat"
if [ -e "$sysinf" ]; then
    settings_note="$sysinf was kept as it is; to find the simulated modules, choose 19200 and
9600 baud and the format n,8,1 under Search Settings."
else
    {
        printf '%s\r\n' "[COM]:" "[Bps]:24" "[DataFormat]:1" "[Range]:0"
        for k in 0 1 2 3 4 5 6 7; do
            printf '[LocalEnable%s]:0\r\n' "$k"
        done
        printf '%s\r\n' "[End]"
    } >"$sysinf"
    settings_note="Search settings written to $sysinf: 19200 and 9600 baud, format n,8,1, all
stations. A search over them takes about 80 seconds and lists all three modules."
fi

sim_out="$(mktemp)"
"$sim" >"$sim_out" &
sim_pid=$!
cleanup() {
    if kill -0 "$sim_pid" 2>/dev/null; then
        kill -TERM "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    rm -f "$sim_out"
}
trap cleanup EXIT

for _ in $(seq 1 50); do
    grep -q "Stop with" "$sim_out" && break
    if ! kill -0 "$sim_pid" 2>/dev/null; then
        echo "ktrf-sim did not start." >&2
        exit 1
    fi
    sleep 0.1
done
port="$(head -n 1 "$sim_out")"
if [ -z "$port" ]; then
    echo "ktrf-sim did not report its port." >&2
    exit 1
fi

echo
echo "Simulated bus on $port:"
grep '^  ' "$sim_out" || true
echo
echo "In ktrf: pick a language, then choose the port \"$port\"."
echo "$settings_note"
echo

"$ktrf"
