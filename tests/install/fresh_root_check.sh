#!/usr/bin/env bash
# The built package as the user of a fresh Debian 12 system meets it. A
# minimal root is made with mmdebstrap from this machine's apt sources, the
# package is installed there by apt, which brings what it depends on and
# nothing else, and the installed program runs there as a new ordinary user
# on a private Xvfb display of this machine. At start it must show no
# message; typing a keyword must find a sample card; and its Japanese text
# must be drawn in glyphs, not boxes: the card text is compared with the
# same text drawn by the same root with its Japanese faces hidden; and no
# text of the card may have painted the frames of its boxes.
#
# It runs twice, with two Japanese faces: once in the root apt makes for the
# package alone (IPA P Gothic, the first face it asks for), and once in a
# root given Noto Sans CJK and VL Gothic (a face of its own that provides
# fonts-japanese-gothic, so that no IPA face comes in).
#
#   fresh_root_check.sh PACKAGE_DEB ARTEFACT_DIR
#
# As root, mmdebstrap makes the root as root. As an ordinary user it makes it
# in a user namespace (its root a subordinate id of the user, from
# /etc/subuid and /etc/subgid through newuidmap), and where the user has no
# such namespace the check is skipped with a line saying why and how to run
# it. The namespace's root cannot read or write the user's checkout, so the
# scripts and the package are staged in a folder of /tmp it may read, its
# screenshots written into one it may write, and handed back into
# ARTEFACT_DIR at the end. Needs the Debian mirror the apt sources name.
# The script runs itself once more inside mmdebstrap, as its customize hook,
# while the root's /proc, /sys and /dev are mounted:
#   fresh_root_check.sh --inside ROOT ARTEFACT_DIR FACES
set -euo pipefail

suite=bookworm

# Why mmdebstrap cannot make a root as this user, or nothing when it can.
no_namespace_root() {
    local why
    if ! command -v newuidmap >/dev/null || ! command -v newgidmap >/dev/null; then
        echo "newuidmap and newgidmap (package uidmap) are missing"
    elif ! why=$(unshare --user true 2>&1); then
        echo "no user namespace for $(id -un): ${why:-unshare failed}"
    # Bounded: where the namespace cannot be made, unshare's helper that would
    # map the ids can be left waiting for it for ever.
    elif ! why=$(timeout 10 unshare --map-auto --map-root-user true 2>&1); then
        echo "no subordinate ids for $(id -un) in /etc/subuid and /etc/subgid: ${why:-unshare failed}"
    fi | tr '\n' ' ' | sed 's/ *$//'
}

if [ "${1:-}" != --inside ]; then
    deb=$(realpath "$1")
    artefact_dir=$(realpath -m "$2")
    [ -f "$deb" ] || { echo "FAIL: no package $1" >&2; exit 1; }
    mode=root
    if [ "$(id -u)" -ne 0 ]; then
        why=$(no_namespace_root)
        if [ -n "$why" ]; then
            echo "fresh root check skipped: $why; as root it runs: sudo $0 $1 $2 (or sudo make package-check)"
            exit 0
        fi
        mode=unshare
    fi
    sources=()
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -s "$f" ] && sources+=("$f")
    done
    [ ${#sources[@]} -gt 0 ] || { echo "FAIL: no apt sources on this machine" >&2; exit 1; }
    here=$(dirname "$(realpath "$0")")
    stage=$(mktemp -d /tmp/qnd_fresh_root_XXXXXX)
    trap 'rm -rf "$stage"' EXIT
    mkdir "$stage/install" "$stage/desktop" "$stage/artefacts"
    cp "$0" "$stage/install/"
    cp "$here/../desktop/desktop_session.sh" "$here/../desktop/lsan.supp" "$stage/desktop/"
    cp "$deb" "$stage/"
    chmod -R a+rX "$stage"
    # The faces' name (and the artefacts' folder) and the packages that
    # bring them beside the package, given before it so that apt takes them
    # for its font dependency.
    for faces in ipa: noto-vl:fonts-noto-cjk,fonts-vlgothic; do
        name=${faces%%:*}
        packages=${faces#*:}
        # Made here, so that what the namespace's root writes in it can be
        # removed again.
        mkdir -m 1777 "$stage/artefacts/$name"
        started=$(date +%s)
        status=0
        mmdebstrap --mode=$mode --variant=minbase --quiet \
            --include="${packages:+$packages,}$stage/$(basename "$deb")" \
            --hook-dir=/usr/share/mmdebstrap/hooks/file-mirror-automount \
            --customize-hook="bash '$stage/install/$(basename "$0")' --inside \"\$1\" '$stage/artefacts/$name' $name" \
            "$suite" /dev/null "${sources[@]}" || status=$?
        if [ -n "$(ls -A "$stage/artefacts/$name")" ]; then
            mkdir -p "$artefact_dir/$name"
            cp "$stage/artefacts/$name"/* "$artefact_dir/$name/"
        fi
        [ "$status" = 0 ] || {
            echo "FAIL: the fresh root check with faces $name failed (mmdebstrap --mode=$mode, status $status)" >&2
            exit "$status"
        }
        echo "fresh root check with faces $name passed in $(($(date +%s) - started)) s (mmdebstrap --mode=$mode); screenshots in $artefact_dir/$name"
    done
    exit 0
fi

root=$2
artefact_dir=$3
faces=$4
artefact="$artefact_dir/fresh_root_window.png"
source "$(dirname "$0")/../desktop/desktop_session.sh"

[ -x "$root/usr/bin/quendle" ] || fail "the package did not install /usr/bin/quendle"
japanese_faces=$(chroot "$root" fc-list :lang=ja family | sort | tr '\n' ';')
echo "Japanese faces in the root ($faces): $japanese_faces"
case $faces in
ipa) [[ $japanese_faces == *IPAPGothic* ]] || fail "no IPA P Gothic in the root" ;;
noto-vl)
    [[ $japanese_faces == *"Noto Sans CJK JP"* && $japanese_faces == *"VL Gothic"* ]] ||
        fail "the root lacks Noto Sans CJK JP or VL Gothic"
    [[ $japanese_faces != *IPA* ]] || fail "an IPA face came into the root beside Noto and VL"
    ;;
esac
user=reader
chroot "$root" useradd --create-home --shell /bin/bash "$user"
uid=$(chroot "$root" id -u "$user")
gid=$(chroot "$root" id -g "$user")
home=/home/$user

unset QT_QPA_PLATFORM
start_x_display

# Runs the installed program as the user, with nothing of this machine's
# environment but the display: run_installed HOME_IN_ROOT [VARIABLE=VALUE...]
run_installed() {
    local user_home=$1
    shift
    local runtime=/tmp/runtime-$user-$RANDOM
    install -d -m 700 -o "$uid" -g "$gid" "$root$runtime" "$root$user_home"
    start_quendle chroot --userspec="$uid:$gid" "$root" env -i HOME="$user_home" \
        DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$runtime" LANG=C.UTF-8 "$@" /usr/bin/quendle
    find_window
}

# Every visible window of the program: the main window, and any message.
windows_shown() {
    xdotool search --onlyvisible --pid "$quendle" 2>/dev/null | wc -l
}

# The second and third lines of the card text view (246, 217), the
# category and the description of the card 'edge' finds, hold Japanese only.
japanese_lines() {
    convert "$shot" -crop $((180 * scale))x$((28 * scale))+$((249 * scale))+$((233 * scale)) +repage "$1"
}

# A new user's first start: no message, however long the first activation
# takes to arrive.
user_data="$root$home/.local/share/quendle"
run_installed "$home"
sleep 3
snap
[ "$(windows_shown)" = 1 ] ||
    fail "$(windows_shown) windows at start, not the main window alone (a message showed)"
[ -s "$user_data/cardlist_off.csv" ] || fail "the user's data folder was not filled"
find_card_and_switch_online "$user_data/qnd.ini"
japanese_lines "$work/japanese.png"
# The black frames of the name box and the four number boxes, whole.
frames_whole() {
    local geometry lit
    for geometry in 162x1+297+63 162x1+297+87 99x1+257+158 99x1+257+182 99x1+360+158 \
        99x1+360+182 99x1+257+187 99x1+257+211 99x1+360+187 99x1+360+211 \
        1x23+355+159 1x23+458+159 1x23+355+188 1x23+458+188 1x23+458+64; do
        lit=$(convert "$shot" -crop "$geometry" +repage -fill white +opaque black \
            -format '%[fx:mean*w*h]' info:)
        awk -v n="$lit" 'BEGIN { exit !(n == 0) }' ||
            fail "$lit pixels of the box frame at $geometry are not black (faces $faces)"
    done
}
frames_whole
close_quendle

# Then the reference: the same program and text, with the root's Japanese
# faces hidden from fontconfig so that Japanese falls back to boxes, and the
# Online lamp lit as the first run left it.
latin_only="$root/tmp/latin-only-fonts.conf"
[ -d "$root/usr/share/fonts/truetype/dejavu" ] ||
    fail "the fresh root has no DejaVu face to draw the reference with"
cat >"$latin_only" <<'EOF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>/tmp/latin-only-fonts.cache</cachedir>
</fontconfig>
EOF
chmod 644 "$latin_only"
reference_data="$home/reference/.local/share/quendle"
install -d -o "$uid" -g "$gid" "$root$home/reference" "$root$home/reference/.local" \
    "$root$home/reference/.local/share" "$root$reference_data"
printf '[qnd]\r\nOnline=1\r\n' >"$root$reference_data/qnd.ini"
chown "$uid:$gid" "$root$reference_data/qnd.ini"
run_installed "$home/reference" FONTCONFIG_FILE=/tmp/latin-only-fonts.conf
click 100 60
sleep 0.3
xdotool type --delay 100 'edge'
wait_for_pixel 288 40 ee6666 "the card 'edge' finds, drawn in the reference run"
sleep 0.5
snap
japanese_lines "$work/boxes.png"
close_quendle

# Glyphs: the lines carry ink, and differ from the boxes of the reference.
ink=$(convert "$work/japanese.png" -fill black -opaque '#7e7c74' -fill white +opaque black \
    -colorspace gray -format '%[fx:mean*w*h]' info:)
awk -v n="$ink" 'BEGIN { exit !(n > 200) }' || fail "the Japanese lines hold only $ink pixels of text"
differing=$(compare -metric AE "$work/japanese.png" "$work/boxes.png" null: 2>&1 || true)
mkdir -p "$artefact_dir"
cp "$work/japanese.png" "$artefact_dir/fresh_root_japanese.png"
cp "$work/boxes.png" "$artefact_dir/fresh_root_no_japanese_face.png"
awk -v n="$differing" 'BEGIN { exit !(n > 200) }' ||
    fail "the Japanese lines look the same with the Japanese faces hidden ($differing pixels differ): boxes"
echo "installed program passed in the fresh root: no message, card found, Japanese drawn ($differing pixels differ from boxes)"
