#!/usr/bin/env bash
# Runs a Windows program under Wine in the given prefix: wine-exec.sh PREFIX PROGRAM [ARG...].
# CTest's emulator for the cross build. The prefix is booted on first use; scripts/wine-session.sh
# starts the display and a persistent wineserver before a test run.
set -euo pipefail
prefix=$(realpath -m "$1")
shift
export WINEPREFIX="$prefix" WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${DISPLAY:-}" ] && [ -f "$prefix.display" ]; then
    DISPLAY=$(cat "$prefix.display")
    export DISPLAY
fi
if [ ! -f "$prefix/system.reg" ]; then
    "$(dirname "$0")/wine-session.sh" boot "$prefix"
fi
exec /usr/lib/wine/wine64 "$@" </dev/null
