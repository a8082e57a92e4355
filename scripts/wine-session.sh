#!/usr/bin/env bash
# wine-session.sh start|stop|boot PREFIX
#   start: a display (Xvfb, only when none is set), the booted prefix and a persistent wineserver
#          with Wine's background services already running, their output detached, so that tests
#          neither pay for a Wine start each nor leave CTest waiting on inherited pipes.
#   stop:  stops only what start started.
#   boot:  creates the prefix when it does not exist yet, and gives it the fonts Wine draws with.
# Test prefixes run their windows in a Wine virtual desktop (GLYPHWELL_WINE_DESKTOP=0 turns that
# off): without a window manager, Wine otherwise waits up to a second for each window it hides.
set -euo pipefail
action=$1
prefix=$(realpath -m "$2")
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=/usr/lib/wine/wineserver
mkdir -p "$(dirname "$prefix")"

boot() {
    mkdir -p "$(dirname "$prefix")"
    exec 9>"$prefix.lock"
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
        /usr/lib/wine/wine64 wineboot -i </dev/null >/dev/null 2>&1 || true
        virtual_desktop
        # Bounded: a background service that never ends must not hold every test at the lock.
        timeout 120 "$wineserver" -w || true
    fi
    wine_fonts
    flock -u 9
}

# Wine draws caption buttons, check marks and scroll arrows with Marlett. Debian's fonts-wine puts
# it in /usr/share/wine/fonts, but this Wine looks for its own fonts at "\usr\share\wine\../fonts",
# a path with "..", which NT file names do not resolve; so the prefix gets a copy in its Fonts.
wine_fonts() {
    local fonts="$prefix/drive_c/windows/Fonts"
    local font
    for font in marlett.ttf; do
        if [ ! -f "$fonts/$font" ] && [ -f "/usr/share/wine/fonts/$font" ]; then
            mkdir -p "$fonts"
            cp "/usr/share/wine/fonts/$font" "$fonts/$font"
        fi
    done
}

virtual_desktop() {
    if [ "${GLYPHWELL_WINE_DESKTOP:-1}" = 0 ]; then
        /usr/lib/wine/wine64 reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f \
            </dev/null >/dev/null 2>&1 || true
        return 0
    fi
    /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f \
        </dev/null >/dev/null 2>&1 || true
    /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default \
        /d 1600x1200 /f </dev/null >/dev/null 2>&1 || true
}

start_display() {
    if [ -n "${DISPLAY:-}" ]; then
        echo "$DISPLAY" >"$prefix.display"
        return
    fi
    local n=90
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    setsid Xvfb ":$n" -screen 0 1600x1200x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    echo $! >"$prefix.xvfb.pid"
    for _ in $(seq 1 50); do
        [ -e "/tmp/.X11-unix/X$n" ] && break
        sleep 0.1
    done
    echo ":$n" >"$prefix.display"
    export DISPLAY=":$n"
}

case "$action" in
boot) boot ;;
start)
    start_display
    boot
    setsid "$wineserver" -p </dev/null >/dev/null 2>&1 || true
    virtual_desktop
    # Start the background services now, detached from any caller's pipes.
    setsid /usr/lib/wine/wine64 cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
    echo "wine session: prefix $prefix, display $(cat "$prefix.display")"
    ;;
stop)
    "$wineserver" -k 2>/dev/null || true
    if [ -f "$prefix.xvfb.pid" ]; then
        kill "$(cat "$prefix.xvfb.pid")" 2>/dev/null || true
        rm -f "$prefix.xvfb.pid"
    fi
    rm -f "$prefix.display"
    ;;
*)
    echo "usage: $0 start|stop|boot PREFIX" >&2
    exit 2
    ;;
esac
