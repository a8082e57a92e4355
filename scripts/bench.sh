#!/usr/bin/env bash
# Builds the benchmarks with optimisation and runs each; every one prints its figures and a last
# line with the ratio that its goal is stated in. The native ones run here, the Windows ones
# (bench/windows/) under Wine in the windows build's prefix, headless when there is no display.
# Arguments go to the native programs.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
scripts/install-deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs"
for b in build/bench/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "=== $(basename "$b")"
    "$b" "$@"
done

prefix=build/windows/wineprefix
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
shopt -s nullglob
winbenches=(build/windows/winbench/winbench_*.exe)
if [ ${#winbenches[@]} -gt 0 ]; then
    scripts/wine-session.sh start "$prefix"
    trap 'scripts/wine-session.sh stop "$prefix"' EXIT
    for b in "${winbenches[@]}"; do
        echo "=== $(basename "$b" .exe) (under Wine)"
        scripts/wine-exec.sh "$prefix" "$b"
    done
fi
