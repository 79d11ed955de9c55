#!/usr/bin/env bash
# The Debian package: its name, what it installs, that dpkg-shlibdeps gave it
# the dependencies of the libraries the program links beside the Japanese
# face, what it recommends, and that it carries no maintainer scripts.
#
#   package_contents.sh PACKAGE_DEB VERSION APP_ID
set -euo pipefail

deb=$1
version=$2
id=$3

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[ -f "$deb" ] || fail "no $deb; there are: $(ls "$(dirname "$deb")")"
contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
expected=(
    ./usr/bin/quendle
    ./usr/share/quendle/cardlist_off.csv
    ./usr/share/quendle/ex_list.csv
    ./usr/share/quendle/revlist.csv
    "./usr/share/applications/$id.desktop"
    "./usr/share/metainfo/$id.metainfo.xml"
    ./usr/share/man/man1/quendle.1.gz
    ./usr/share/doc/quendle/copyright
    ./usr/share/doc/quendle/changelog.gz
)
for size in 48 64 128 256; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for path in "${expected[@]}"; do
    grep -qxF "$path" <<<"$contents" || fail "$deb does not hold $path"
done

[ "$(dpkg-deb --field "$deb" Package)" = quendle ] || fail "package name"
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "package version"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libc6 libstdc++6 libqt6widgets6 libcurl4; do
    grep -q "\b$library\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done

# Every text is Japanese: without a Japanese face it shows as boxes.
grep -qF 'fonts-ipafont-gothic | fonts-japanese-gothic' <<<"$depends" ||
    fail "Depends lacks a Japanese face: $depends"
[ "$(dpkg-deb --field "$deb" Recommends)" = qt6-wayland ] ||
    fail "Recommends is '$(dpkg-deb --field "$deb" Recommends)', not qt6-wayland"

control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')
[ "$control" = "control md5sums " ] || fail "control archive holds more than control and md5sums: $control"
echo "package $deb passed"
