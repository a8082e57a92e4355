#!/usr/bin/env bash
# Runs one fuzz target for longer: fuzz.sh TARGET [SECONDS] (default 600). TARGET is a name of
# fuzz/ without the fuzz_ prefix, for example sequence_file or cmap_coverage. New inputs go to
# build/fuzz-corpus/TARGET, the seed corpus is read too.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: fuzz.sh TARGET [SECONDS]}
seconds=${2:-600}
scripts/install-deps.sh
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$(nproc)" --target "fuzz_$target"
corpus="build/fuzz-corpus/$target"
mkdir -p "$corpus"
seeds=()
[ -d "fuzz/corpus/$target" ] && seeds=("fuzz/corpus/$target")
echo "fuzzing $target for $seconds s; new inputs go to $corpus"
"build/sanitize/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
    "$corpus" "${seeds[@]}"
