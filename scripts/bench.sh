#!/usr/bin/env bash
# Builds the benchmarks with optimisation and runs each; every one prints its figures and a last
# line with the ratio that its goal is stated in. The native ones run here, the Windows ones
# (bench/windows/) under Wine in the windows build's prefix, headless when there is no display.
# Arguments go to the native programs. The run ends with a table of every ratio, its goal and
# whether it holds.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
scripts/install-deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs"

figures=$(mktemp)
trap 'rm -f "$figures"' EXIT
for b in build/bench/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "=== $(basename "$b")"
    "$b" "$@" | tee -a "$figures"
done

prefix=build/windows/wineprefix
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
shopt -s nullglob
winbenches=(build/windows/winbench/winbench_*.exe)
if [ ${#winbenches[@]} -gt 0 ]; then
    scripts/wine-session.sh start "$prefix"
    trap 'scripts/wine-session.sh stop "$prefix"; rm -f "$figures"' EXIT
    for b in "${winbenches[@]}"; do
        echo "=== $(basename "$b" .exe) (under Wine)"
        scripts/wine-exec.sh "$prefix" "$b" | tr -d '\r' | tee -a "$figures"
    done
fi

# Each ratio and the most it may be.
goals=(
    "sequence file load / line scan|4"
    "description of 40000 records / of 4000|15"
    "cmap coverage / harfbuzz|0.25"
    "check / line count|3"
    "check process / wc -l|4"
    "coverage build / table read|1.5"
    "refresh / draw|1.5"
    "same-base refresh / forced|0.1"
    "glyph-id draw / text draw|1.0"
    "forced refresh, repeated-record font / forced refresh, HanaMinA|1.5"
    "bar open / (dialog creation + file load)|1.3"
    "properties open / (dialog creation + font enumeration)|1.3"
    "properties reopen, 300 fonts / dialog creation|1.5"
)
echo
echo "=== ratios"
printf '%-66s %8s %6s  %s\n' "ratio" "figure" "goal" "holds"
for entry in "${goals[@]}"; do
    name=${entry%|*}
    goal=${entry##*|}
    figure=$(awk -v prefix="$name: " 'index($0, prefix) == 1 { figure = substr($0, length(prefix) + 1) }
        END { print figure }' "$figures")
    if [ -z "$figure" ]; then
        printf '%-66s %8s %6s  %s\n' "$name" "-" "$goal" "not run"
    elif awk -v f="$figure" -v g="$goal" 'BEGIN { exit !(f <= g) }'; then
        printf '%-66s %8s %6s  %s\n' "$name" "$figure" "$goal" "yes"
    else
        printf '%-66s %8s %6s  %s\n' "$name" "$figure" "$goal" "NO"
    fi
done
