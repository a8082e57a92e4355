#!/usr/bin/env bash
# Longer fuzzing runs than the tests' 20 s ones.
#   fuzz.sh [--keep] TARGET [SECONDS]   one target (default 600 s); TARGET is a folder of fuzz/,
#                                       e.g. sequence_file, cmap_coverage, sfnt_directory
#   fuzz.sh [--keep] --all [SECONDS]    every target of fuzz/ in turn, SECONDS each (default 300)
# Each run grows build/fuzz-corpus/TARGET from the seed corpus fuzz/corpus/TARGET. Afterwards the
# grown inputs of at most 1024 bytes that reach code the seeds do not are merged into a copy of
# the seeds in build/fuzz-merge/TARGET and counted; only with --keep are they added to
# fuzz/corpus/TARGET, which the tests replay (commit them then). Without --keep the repository
# gets no new file. Crashes land in build/fuzz-artifacts/TARGET/; the script goes on with the
# next target and fails at the end. JOBS sets the build's parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
usage() {
    echo "usage: fuzz.sh [--keep] TARGET [SECONDS] | fuzz.sh [--keep] --all [SECONDS]" >&2
    exit 2
}
keep=0
if [ "${1:-}" = "--keep" ]; then
    keep=1
    shift
fi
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
cmake --build --preset sanitize -j "$jobs" --target "${targets[@]/#/fuzz_}"

status=0
for target in "${targets[@]}"; do
    binary="build/sanitize/fuzz/fuzz_$target"
    grown="build/fuzz-corpus/$target"
    artifacts="build/fuzz-artifacts/$target/"
    seeds="fuzz/corpus/$target"
    merged="build/fuzz-merge/$target"
    mkdir -p "$grown" "$artifacts"
    seed_dirs=()
    [ -d "$seeds" ] && seed_dirs=("$seeds")
    echo "=== fuzzing $target for $seconds s; new inputs go to $grown"
    if ! "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$artifacts" -print_final_stats=1 "$grown" "${seed_dirs[@]}"; then
        echo "fuzz.sh: $target failed; the input is in $artifacts" >&2
        status=1
    fi
    # Only small inputs are kept; merging into a copy of the seeds keeps those that add coverage.
    rm -rf "$merged"
    mkdir -p "$merged"
    [ -d "$seeds" ] && cp -rp "$seeds"/. "$merged"/
    small=$(mktemp -d)
    find "$grown" -maxdepth 1 -type f -size -$((kept_size + 1))c -exec cp {} "$small" \;
    "$binary" -merge=1 -timeout=10 -rss_limit_mb=2048 "$merged" "$small" >/dev/null 2>&1 || true
    rm -rf "$small"
    new=()
    for file in "$merged"/*; do
        [ -f "$file" ] && [ ! -e "$seeds/$(basename "$file")" ] && new+=("$file")
    done
    if [ "$keep" = 1 ] && [ ${#new[@]} -gt 0 ]; then
        mkdir -p "$seeds"
        cp "${new[@]}" "$seeds"/
        echo "=== $target: ${#new[@]} new inputs of at most $kept_size bytes added to $seeds: commit them"
    else
        echo "=== $target: ${#new[@]} new inputs of at most $kept_size bytes in $merged" \
            "(fuzz.sh --keep adds them to $seeds)"
    fi
done
exit $status
