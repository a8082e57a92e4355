#!/usr/bin/env bash
# The main job: builds Glyphwell.dll and the development host, prints what the sequence database
# finds for a sample character and what the checker finds in the sample text, and runs the
# plug-in in the development host under Wine — in a window when there is a display, otherwise
# headless, leaving a screenshot and printing what it shows (the host's messages go to a log file
# beside it, which it names).
#   scripts/run.sh [CHARACTER...]   (code points in hex or the characters themselves; default 葛)
# JOBS sets the build's parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
scripts/install-deps.sh

cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs" --target ivdlookup
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs" --target Glyphwell GlyphwellDevHost

sequences=$(realpath -m ../shared/data/IVD_Sequences.txt)
bin=build/windows/bin
echo "=== the sequence database"
ivdlookup=build/native/tools/ivdlookup/ivdlookup
if [ -f "$sequences" ]; then
    "$ivdlookup" --sequences "$sequences" "${@:-845B}"
    # The checker over the sample text, and against a font that lacks some of its sequences;
    # exit status 1 means it found something, which is what the second run shows.
    echo "=== ivdlookup check devhost/samples/sample.txt"
    "$ivdlookup" --sequences "$sequences" check devhost/samples/sample.txt || [ $? -eq 1 ]
    font=/usr/share/fonts/truetype/ipamj/ipamjm.ttf
    if [ -f "$font" ]; then
        echo "=== ivdlookup check devhost/samples/sample.txt --font $font"
        "$ivdlookup" --sequences "$sequences" check devhost/samples/sample.txt --font "$font" ||
            [ $? -eq 1 ]
    fi
    # The plug-in looks for the sequence file next to its DLL.
    ln -sf "$sequences" "$bin/IVD_Sequences.txt"
else
    echo "no sequence file at $sequences: put IVD_Sequences.txt there to see lookups" >&2
fi

echo "=== the plug-in in the development host"
winpath() { local p; p=$(realpath -m "$1"); echo "Z:${p//\//\\}"; }
prefix=build/windows/wineprefix
# The panel opens on 葛, the first character of the sample, with IPAmj Mincho drawing the images
# and the sequence file found next to the DLL. The view shows the document in HanaMinA, which has
# every sequence of the sample (IPAmj Mincho lacks 葛 U+E0100 and U+E0101, and 辻 U+E0100). A store
# of its own keeps a person's settings apart.
demo=(--store-root 'Software\GlyphwellDemo' --setting ImageFontMode=2
      --setting ImageFontFaceName=IPAmjMincho --setting TargetMode=0 --size 900x720
      --view-font HanaMinA)
if [ -f "$sequences" ]; then
    demo+=(--setting "SequencesFilePath=$(winpath "$bin/IVD_Sequences.txt")")
fi
if [ -n "${DISPLAY:-}" ]; then
    scripts/wine-session.sh start "$prefix" >/dev/null
    trap 'scripts/wine-session.sh stop "$prefix"' EXIT
    echo "Glyphwell is loaded in the development host's window; close it to finish."
    scripts/wine-exec.sh "$prefix" "$bin/GlyphwellDevHost.exe" "${demo[@]}" --open-bar \
        --plugin "$(winpath "$bin/Glyphwell.dll")" --open "$(winpath devhost/samples/sample.txt)"
else
    shot=build/windows/glyphwell-demo.png
    log=build/windows/glyphwell-demo.log
    echo "no display: the host runs headless; its window goes into $shot"
    if ! BUILD=build/windows scripts/screenshot.sh "$shot" devhost/samples/sample.txt -- \
        "${demo[@]}" --describe --log >"$log.out" 2>"$log"; then
        cat "$log.out" "$log" >&2
        echo "the host failed; its messages are in $log" >&2
        exit 1
    fi
    # What the picture shows; the last line of the output is screenshot.sh's own.
    echo "$shot shows"
    sed '$d' "$log.out"
    rm -f "$log.out"
    echo "the host's events and messages are in $log"
    # The properties dialog over the same settings, beside the panel's picture.
    properties=build/windows/glyphwell-properties.png
    BUILD=build/windows scripts/screenshot.sh --properties "$properties" \
        devhost/samples/sample.txt -- "${demo[@]}" >/dev/null
    echo "the properties dialog is in $properties"
fi
