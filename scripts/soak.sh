#!/usr/bin/env bash
# The soak run, not one of the tests: soak.sh [SECONDS] [--seed N] [--no-plugin]
#   (default 180 s, seed fixed)
# The development host with two main windows on threads of their own, each with the panel open,
# driven from the seed for SECONDS: caret moves, selections, checks in the panel in all three
# target modes, typing, deleting, the host's commands, the properties dialog with changed
# settings and sequence files, windows opened and closed, and injected faults. It prints the
# resources at the start, after one minute and at the end, and last:
#   soak: N operations, M windows, 0 lost, 0 leaked, 0 hung
# It fails when anything was lost, leaked or hung.
# --no-plugin is the control run: the same driver and host without the plug-in, so that what
# grows there is the host's or Wine's.
# Environment: SOAK_BUILD, the build folder (default build/windows); SOAK_FOLDER, the run's files
# and Wine prefix (default SOAK_BUILD/soak). Runs with folders of their own go side by side over
# one build.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
seconds=180
seed=20261218
control=()
while [ $# -gt 0 ]; do
    case "$1" in
    --seed) seed=${2:?--seed needs a number}; shift 2 ;;
    --no-plugin) control=(--no-plugin); shift ;;
    [0-9]*) seconds=$1; shift ;;
    *) echo "usage: soak.sh [SECONDS] [--seed N] [--no-plugin]" >&2; exit 2 ;;
    esac
done
build=${SOAK_BUILD:-build/windows}
folder=${SOAK_FOLDER:-$build/soak}

scripts/install-deps.sh
mkdir -p "$build"
# One build at a time in the folder, however many runs start over it.
(
    flock 9
    cmake --preset windows -B "$build" >/dev/null
    cmake --build "$build" -j "$jobs" --target Glyphwell GlyphwellSoak
) 9>"$build/.soak-build.lock"

real=$(realpath -m ../shared/data/IVD_Sequences.txt)
if [ ! -f "$real" ]; then
    echo "soak: no sequence file at $real" >&2
    exit 2
fi
# Files of the run's own, which it may rename and lock: the real file, another valid one (every
# third sequence) and a broken one (a line that is no sequence in the middle).
mkdir -p "$folder"
cp "$real" "$folder/sequences.txt"
awk '/^#/ || NR % 3 == 0' "$real" >"$folder/other.txt"
{ head -n 2000 "$real"; echo "not a sequence line"; tail -n +2001 "$real"; } >"$folder/broken.txt"

winpath() { local p; p=$(realpath -m "$1"); echo "Z:${p//\//\\}"; }
# A prefix of its own, so that a test run beside it cannot stop its Wine.
prefix=$folder/wineprefix
scripts/wine-session.sh start "$prefix" >/dev/null
trap 'scripts/wine-session.sh stop "$prefix"' EXIT
echo "soak: running for $seconds s; a line every minute"
scripts/wine-exec.sh "$prefix" "$build/bin/GlyphwellSoak.exe" \
    --plugin "$(winpath "$build/bin/Glyphwell.dll")" \
    --sequences "$(winpath "$folder/sequences.txt")" --other "$(winpath "$folder/other.txt")" \
    --broken "$(winpath "$folder/broken.txt")" --seconds "$seconds" --seed "$seed" \
    "${control[@]}"
