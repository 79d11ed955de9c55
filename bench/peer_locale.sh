#!/bin/sh
# Makes the ja_JP.SJIS locale that process_bench runs GNU grep under, when
# the system lacks it (Debian's locales package holds its sources).
# localedef warns that Shift-JIS is not ASCII compatible and exits 1 even
# when it made the locale, so the list of locales decides.
set -u
if locale -a | grep -qix 'ja_JP\.sjis'; then
    exit 0
fi
sudo=
[ "$(id -u)" -ne 0 ] && sudo=sudo
$sudo localedef --no-warnings=ascii -c -f SHIFT_JIS -i ja_JP ja_JP.SJIS
if ! locale -a | grep -qix 'ja_JP\.sjis'; then
    echo "peer_locale.sh: cannot make the ja_JP.SJIS locale" >&2
    exit 1
fi
