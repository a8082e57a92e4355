#!/usr/bin/env bash
# screenshot.sh [--properties] OUT.png [TEXT_FILE] [-- HOST_OPTION...]
# Renders the development host with the plug-in loaded and its bar open into a PNG, headless
# when there is no display; with --properties, the plug-in's properties dialog instead. BUILD is the cross build folder (default build/windows); PLUGIN
# overrides the DLL (default $BUILD/bin/Glyphwell.dll). Host options are those of
# GlyphwellDevHost.exe, e.g. --log, --version 10999, --store-root 'Software\Elsewhere'.
set -euo pipefail
cd "$(dirname "$0")/.."
shot=--screenshot
if [ "${1:-}" = "--properties" ]; then
    shot=--screenshot-properties
    shift
fi
if [ $# -lt 1 ]; then
    echo "usage: $0 [--properties] OUT.png [TEXT_FILE] [-- HOST_OPTION...]" >&2
    exit 2
fi
out=$(realpath -m "$1")
shift
file=""
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
    file=$(realpath -m "$1")
    shift
fi
if [ "${1:-}" = "--" ]; then
    shift
fi
build=${BUILD:-build/windows}
plugin=${PLUGIN:-$build/bin/Glyphwell.dll}
prefix=$build/wineprefix

winpath() {
    local path
    path=$(realpath -m "$1")
    echo "Z:${path//\//\\}"
}

started=0
if [ ! -f "$prefix.display" ]; then
    scripts/wine-session.sh start "$prefix" >/dev/null
    started=1
fi
stop_session() {
    if [ "$started" = 1 ]; then
        scripts/wine-session.sh stop "$prefix"
    fi
}
trap stop_session EXIT

arguments=(--plugin "$(winpath "$plugin")" --open-bar "$shot" "$(winpath "$out")")
if [ -n "$file" ]; then
    arguments+=(--open "$(winpath "$file")")
fi
scripts/wine-exec.sh "$prefix" "$build/bin/GlyphwellDevHost.exe" "${arguments[@]}" "$@"
echo "$out"
