#!/usr/bin/env bash
# Brings every Debian package that the build, the tests, the benchmarks and the demo need.
# Idempotent: asks apt only for what is missing. Recommended packages come along: Wine loads
# FreeType, its fonts and much else only when they are there.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ clang libclang-rt-14-dev clang-format python3
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
    libboost-dev
    # tests and benchmarks
    googletest libgtest-dev libbenchmark-dev libharfbuzz-dev
    # Windows tests and the development host (fonts-wine has Marlett, which Wine draws caption
    # buttons with; x11-utils has xdpyinfo, which tells whether an X server answers)
    wine64 fonts-wine xvfb xauth x11-utils imagemagick
    # the Japanese locale that some Windows tests run Wine under (localedef and its sources)
    locales
    # fonts with 'cmap' format 14 tables
    fonts-ipamj-mincho fonts-hanazono fonts-noto-cjk
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq "${missing[@]}"
