#!/usr/bin/env bash
# Builds the benchmarks with optimisation and runs each; every one prints its figures and a last
# line with the ratio that its goal is stated in.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)"
for b in build/bench/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "=== $(basename "$b")"
    "$b" "$@"
done
