#!/usr/bin/env bash
# wine-session.sh start|stop|boot PREFIX
#   start: a display, the booted prefix and a persistent wineserver with Wine's background services
#          already running, their output detached, so that tests neither pay for a Wine start
#          each nor leave CTest waiting on inherited pipes.
#          The display: GLYPHWELL_DISPLAY=N (or :N) takes number N, using the X server that
#          answers there or starting Xvfb on it; otherwise DISPLAY when it answers; otherwise Xvfb
#          on the first free number from :90, checked to answer.
#   stop:  stops only what start started, and only when no other session on the prefix is still
#          open: the scripts that run Windows programs (test.sh, bench.sh, run.sh, a ctest by hand)
#          may run side by side on one prefix, and the wineserver they share must outlive each of
#          them; stopping it ends every Wine program of the prefix at once.
#   boot:  creates the prefix when it does not exist yet, and gives it the fonts Wine draws with.
#   ui-fonts: maps the dialog fonts to the Japanese face again, which a program started in another
#          locale undoes (the tests that look at the dialog's face run after it).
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
        echo "wine session: creating the Wine prefix $prefix (once per build folder, about 20 s)" >&2
        /usr/lib/wine/wine64 wineboot -i </dev/null >/dev/null 2>&1 7>&- || true
        virtual_desktop
        # Bounded: a background service that never ends must not hold every test at the lock.
        timeout 120 "$wineserver" -w || true
    fi
    wine_fonts
    ui_fonts
    flock -u 9
}

# The dialogs, menus and message boxes ask for "MS Shell Dlg", "MS Shell Dlg 2", "MS UI Gothic" and
# Tahoma, none of which the prefix has, and the faces Wine falls back to have no Japanese: the
# texts would show as boxes. Each is mapped to the Japanese face of Debian's Noto CJK fonts as the
# prefix boots and as a session starts: Wine itself sets the substitute of "MS Shell Dlg" again
# whenever a program starts in another locale than the one before (MS UI Gothic for Japanese,
# Tahoma otherwise), so the runs under the Japanese locale also come last (tests/windows).
ui_fonts() {
    local face="Noto Sans CJK JP"
    # Not grep -q on a pipe: under pipefail, fc-list's broken pipe would count as a failure.
    if [ "$(fc-list "$face" family 2>/dev/null | wc -l)" = 0 ]; then
        return 0
    fi
    local names=("MS Shell Dlg" "MS Shell Dlg 2" "MS UI Gothic" "Tahoma")
    # Always written: a count of the face's entries would miss the one Wine has set back.
    local file="$prefix.ui-fonts.reg"
    {
        printf 'REGEDIT4\n\n'
        printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\n'
        local name
        for name in "${names[@]}"; do
            printf '"%s"="%s"\n' "$name" "$face"
        done
    } >"$file"
    /usr/lib/wine/wine64 regedit /S "$(winepath_of "$file")" </dev/null >/dev/null 2>&1 || true
    rm -f "$file"
}

winepath_of() {
    local path
    path=$(realpath -m "$1")
    echo "Z:${path//\//\\}"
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

# Whether an X server answers at the display (xdpyinfo, from x11-utils).
display_answers() {
    timeout 5 xdpyinfo -display "$1" >/dev/null 2>&1
}

# Xvfb on :n, when it comes up and answers; false otherwise.
start_xvfb() {
    local n=$1 pid
    setsid Xvfb ":$n" -screen 0 1600x1200x24 -nolisten tcp </dev/null >/dev/null 2>&1 7>&- &
    pid=$!
    if xvfb_ready "$n" "$pid"; then
        echo "$pid" >"$prefix.xvfb.pid"
        echo ":$n" >"$prefix.display"
        export DISPLAY=":$n"
        return 0
    fi
    kill "$pid" 2>/dev/null || true
    return 1
}

# The display number asked for in the environment.
start_given_display() {
    local n=${GLYPHWELL_DISPLAY#:}
    if ! [[ "$n" =~ ^[0-9]+$ ]]; then
        echo "wine session: GLYPHWELL_DISPLAY must be a display number such as 97 or :97, not" \
            "'$GLYPHWELL_DISPLAY'" >&2
        exit 2
    fi
    if display_answers ":$n"; then
        echo ":$n" >"$prefix.display"
        export DISPLAY=":$n"
        return
    fi
    if [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; then
        echo "wine session: display :$n (GLYPHWELL_DISPLAY) is taken but does not answer" >&2
        exit 1
    fi
    if ! start_xvfb "$n"; then
        echo "wine session: Xvfb :$n (GLYPHWELL_DISPLAY) did not answer" >&2
        exit 1
    fi
}

start_display() {
    if [ -n "${GLYPHWELL_DISPLAY:-}" ]; then
        start_given_display
        return
    fi
    if [ -n "${DISPLAY:-}" ]; then
        if display_answers "$DISPLAY"; then
            echo "$DISPLAY" >"$prefix.display"
            return
        fi
        echo "wine session: DISPLAY=$DISPLAY does not answer; starting Xvfb instead" >&2
    fi
    # Sessions that start at once take their numbers one after another; a number whose server
    # is not ours (another program's, or our Xvfb lost the race for its lock) is skipped.
    exec 8>"${TMPDIR:-/tmp}/glyphwell-xvfb.lock"
    flock 8
    local n=90
    while [ "$n" -lt 190 ]; do
        if [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; then
            n=$((n + 1))
            continue
        fi
        if start_xvfb "$n"; then
            flock -u 8
            exec 8>&-
            return
        fi
        echo "wine session: Xvfb :$n did not answer, trying :$((n + 1))" >&2
        n=$((n + 1))
    done
    echo "wine session: no display could be started (tried :90 to :189)" >&2
    exit 1
}

# Waits up to 5 s until the Xvfb of this pid answers at :n and holds its lock file.
xvfb_ready() {
    local n=$1 pid=$2
    for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || return 1
        if [ "$(tr -d ' ' 2>/dev/null <"/tmp/.X$n-lock")" = "$pid" ] && display_answers ":$n"; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# The number of open sessions on the prefix, in $prefix.sessions; changed under $prefix.session.lock.
open_sessions() {
    local count
    count=$(cat "$prefix.sessions" 2>/dev/null || echo 0)
    [[ "$count" =~ ^[0-9]+$ ]] || count=0
    echo "$count"
}

# Whether an earlier session's display is still there to share. A count left by a
# session that never stopped (a killed script, a restarted machine) is not trusted on its own.
session_alive() {
    [ -f "$prefix.display" ] && display_answers "$(cat "$prefix.display")"
}

case "$action" in
boot) boot ;;
ui-fonts) ui_fonts ;;
start)
    exec 7>"$prefix.session.lock"
    flock 7
    count=$(open_sessions)
    if [ "$count" -gt 0 ] && session_alive; then
        echo "$((count + 1))" >"$prefix.sessions"
        echo "wine session: prefix $prefix, display $(cat "$prefix.display") (shared with" \
            "$count other session(s))"
        exit 0
    fi
    start_display
    boot
    # boot's own programs (regedit) started a server that ends only after them; until it has, a
    # persistent one finds the prefix's server running and gives up, and every program of the
    # session would then start a server of its own that keeps the caller's pipes open.
    timeout 30 "$wineserver" -w || true
    # The programs that outlive this script do not hold the session lock.
    setsid "$wineserver" -p </dev/null >/dev/null 2>&1 7>&- || true
    virtual_desktop
    # Start the background services now, detached from any caller's pipes.
    setsid /usr/lib/wine/wine64 cmd.exe /c exit </dev/null >/dev/null 2>&1 7>&- || true
    echo 1 >"$prefix.sessions"
    flock -u 7
    echo "wine session: prefix $prefix, display $(cat "$prefix.display")"
    ;;
stop)
    exec 7>"$prefix.session.lock"
    flock 7
    count=$(open_sessions)
    if [ "$count" -gt 1 ]; then
        echo "$((count - 1))" >"$prefix.sessions"
        exit 0
    fi
    rm -f "$prefix.sessions"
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
