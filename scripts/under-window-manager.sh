#!/usr/bin/env bash
# Runs a command on a virtual screen of its own (Xvfb, 1600x1000) under a real window manager
# (openbox), as a desktop user's windows are placed, moved and minimised: for the tests of what
# only a window manager does. The screen and the window manager end with the command.
# With --bare first, the screen has no window manager: for what only a real screen shows (what
# the program painted, in device pixels), with no window manager to move or frame the windows.
set -euo pipefail
bare=false
if [ "${1:-}" = "--bare" ]; then
    bare=true
    shift
fi
for tool in Xvfb openbox xprop; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/setup.sh installs it" >&2; exit 1; }
done
work="$(mktemp -d)"
xvfb_pid=""
wm_pid=""
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display number itself, so that tests running side by side never
# race for one.
# A bare screen is large enough for the largest window at twice the size.
screen=1600x1000x24
$bare && screen=3200x2000x24
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
    sleep 0.1
done
export DISPLAY=":$(head -n 1 "$work/display")"
for _ in $(seq 1 100); do
    xprop -root >/dev/null 2>&1 && break
    sleep 0.1
done

# openbox with its own empty settings folder, so that no user's configuration changes it, and a
# home of its own, so that what it keeps (its log under ~/.cache) never lands in the user's; on a
# loaded machine it may need a second try.
mkdir -p "$work/home"
wm_running() { $bare || xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
for _ in 1 2 3; do
    $bare && break
    HOME="$work/home" XDG_CACHE_HOME="$work/home/.cache" XDG_DATA_HOME="$work/home/.local/share" \
        XDG_CONFIG_HOME="$work" openbox --sm-disable 2>"$work/openbox.log" &
    wm_pid=$!
    for _ in $(seq 1 100); do
        wm_running && break
        kill -0 "$wm_pid" 2>/dev/null || break
        sleep 0.1
    done
    wm_running && break
    kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
    wm_pid=""
    sleep 0.5
done
wm_running || { cat "$work/openbox.log" >&2; echo "openbox did not start" >&2; exit 1; }

# Under the sanitizers, what the X11 platform's own libraries keep is not the program's.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/under-window-manager.lsan.supp:${LSAN_OPTIONS:-}"
QT_QPA_PLATFORM=xcb "$@"
