#!/usr/bin/env bash
# Longer fuzzing runs than the tests' 20 s ones.
#   fuzz.sh TARGET [SECONDS]   one target (default 600 s); TARGET is a folder of fuzz/, e.g.
#                              sequence_file, cmap_coverage, sfnt_directory
#   fuzz.sh --all [SECONDS]    every target of fuzz/ in turn, SECONDS each (default 300)
# Each run grows build/fuzz-corpus/TARGET from the seed corpus fuzz/corpus/TARGET. Afterwards the
# grown inputs of at most 1024 bytes that reach code the seeds do not are merged into
# fuzz/corpus/TARGET, which the tests replay: commit them. Crashes land in
# build/fuzz-artifacts/TARGET/; the script goes on with the next target and fails at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
usage() {
    echo "usage: fuzz.sh TARGET [SECONDS] | fuzz.sh --all [SECONDS]" >&2
    exit 2
}
[ $# -ge 1 ] || usage
kept_size=1024

targets=()
if [ "$1" = "--all" ]; then
    seconds=${2:-300}
    for folder in fuzz/*/; do
        [ -f "$folder/CMakeLists.txt" ] && targets+=("$(basename "$folder")")
    done
else
    seconds=${2:-600}
    [ -f "fuzz/$1/CMakeLists.txt" ] || { echo "fuzz.sh: no fuzz target fuzz/$1" >&2; usage; }
    targets=("$1")
fi
[[ "$seconds" =~ ^[0-9]+$ ]] || usage

scripts/install-deps.sh
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

status=0
for target in "${targets[@]}"; do
    binary="build/sanitize/fuzz/fuzz_$target"
    grown="build/fuzz-corpus/$target"
    artifacts="build/fuzz-artifacts/$target/"
    seeds="fuzz/corpus/$target"
    mkdir -p "$grown" "$artifacts" "$seeds"
    echo "=== fuzzing $target for $seconds s; new inputs go to $grown"
    if ! "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$artifacts" -print_final_stats=1 "$grown" "$seeds"; then
        echo "fuzz.sh: $target failed; the input is in $artifacts" >&2
        status=1
    fi
    # Only small inputs are kept in the repository; merging keeps those that add coverage.
    small=$(mktemp -d)
    find "$grown" -maxdepth 1 -type f -size -$((kept_size + 1))c -exec cp {} "$small" \;
    before=$(find "$seeds" -type f | wc -l)
    "$binary" -merge=1 -timeout=10 -rss_limit_mb=2048 "$seeds" "$small" >/dev/null 2>&1 || true
    rm -rf "$small"
    after=$(find "$seeds" -type f | wc -l)
    echo "=== $target: $((after - before)) new inputs of at most $kept_size bytes kept in $seeds"
done
exit $status
