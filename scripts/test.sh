#!/usr/bin/env bash
# Every test: installs what is missing, builds the native, sanitizer and Windows configurations
# and runs all their tests (the Windows ones under Wine, headless when there is no display).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
scripts/install-deps.sh

status=0
run_preset() {
    local preset=$1 note=${2:-}
    echo "=== $preset${note:+ ($note)}"
    cmake --preset "$preset" >/dev/null &&
        cmake --build --preset "$preset" -j "$jobs" &&
        ctest --preset "$preset" -j "$jobs" || status=1
}

run_preset native
run_preset sanitize "its tests include a 20 s fuzzing run of each fuzz target, side by side"

prefix=build/windows/wineprefix
echo "=== windows"
if cmake --preset windows >/dev/null && cmake --build --preset windows -j "$jobs"; then
    scripts/wine-session.sh start "$prefix"
    trap 'scripts/wine-session.sh stop "$prefix"' EXIT
    ctest --preset windows -j "$jobs" || status=1
else
    status=1
fi
exit $status
