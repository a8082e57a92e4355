# Sourced by the scripts that build or test: the number of parallel jobs, from JOBS, or every core
# of the machine when it is not set (JOBS=4 scripts/test.sh on a shared machine).
jobs=${JOBS:-$(nproc)}
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
    echo "$(basename "$0"): JOBS must be a positive whole number, not '$jobs'" >&2
    exit 2
fi
