#!/usr/bin/env bash
# make-locale.sh DIR: makes the ja_JP.UTF-8 locale under DIR for programs run with LOCPATH=DIR,
# so that Wine can be started under a Japanese locale on a machine that has none installed. Needs
# localedef and the locale sources (Debian's package locales). Leaves DIR without the locale and
# still succeeds when they are missing: the tests that want it then skip and say so.
set -uo pipefail
dir=$1
mkdir -p "$dir"
if [ -f "$dir/ja_JP.UTF-8/LC_CTYPE" ]; then
    exit 0
fi
if ! command -v localedef >/dev/null || [ ! -f /usr/share/i18n/locales/ja_JP ]; then
    echo "make-locale: no localedef or no locale sources; the Japanese runs will skip" >&2
    exit 0
fi
# Made beside and moved into place, so that a run that starts meanwhile never sees half a locale.
work=$(mktemp -d "$dir/.ja_JP.XXXXXX")
if localedef -i ja_JP -f UTF-8 "$work/ja_JP.UTF-8" 2>"$work/error"; then
    mv -T "$work/ja_JP.UTF-8" "$dir/ja_JP.UTF-8" 2>/dev/null || true
else
    echo "make-locale: localedef failed: $(cat "$work/error")" >&2
fi
rm -rf "$work"
exit 0
