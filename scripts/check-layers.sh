#!/usr/bin/env bash
# Checks that no file under src/ includes a header of a layer above its own (or of a sibling
# layer): the link order catches calls across layers, this catches header-only use too.
# Layers, lowest first: common (with the frames in engine/RtuFrames.*), platform (its sim/
# twin above it), engine, search, then panels | setup | monitor side by side, then app.
set -euo pipefail
cd "$(dirname "$0")/.."

rank() { # layer of a path relative to src/, as a number; siblings share the rank
    case "$1" in
    common/*) echo 0 ;;
    engine/RtuFrames.*) echo 0 ;;
    platform/sim/*) echo 15 ;;
    platform/*) echo 10 ;;
    engine/*) echo 20 ;;
    search/*) echo 30 ;;
    panels/* | setup/* | monitor/*) echo 40 ;;
    app/*) echo 50 ;;
    *) echo 99 ;;
    esac
}

status=0
while IFS= read -r -d '' file; do
    rel="${file#src/}"
    own="$(rank "$rel")"
    own_dir="${rel%%/*}"
    while IFS= read -r inc; do
        target="$(rank "$inc")"
        target_dir="${inc%%/*}"
        if ((target > own)) || { ((target == own && own == 40)) && [ "$target_dir" != "$own_dir" ]; }; then
            echo "$file includes \"$inc\", a layer above its own" >&2
            status=1
        fi
    done < <(sed -n 's/^#include "\([a-z]*\/[^"]*\)".*/\1/p' "$file")
done < <(find src -name '*.cpp' -print0 -o -name '*.h' -print0)
if ((status == 0)); then
    echo "layers: clean"
fi
exit "$status"
