#!/usr/bin/env bash
# The installed program, as a user runs it: the installation is made
# read-only and Quendle runs as an ordinary user with a fresh home, in a
# private Xvfb display under openbox. It must start, carry the window class
# its menu entry names, fill the user's data folder from the installed data,
# find a sample card by keyword and save the Online lamp in the user's
# qnd.ini, and leave the installation exactly as it was.
#
#   installed_desktop.sh install BUILD_DIR ARTEFACT_PNG   cmake --install into a temporary prefix
#   installed_desktop.sh deb PACKAGE_DEB ARTEFACT_PNG     dpkg-deb -x into a temporary root
set -euo pipefail

mode=$1
from=$2
artefact=$3
source "$(dirname "$0")/desktop_session.sh"

case $mode in
install)
    prefix="$work/prefix"
    cmake --install "$from" --prefix "$prefix" >"$work/install.log" 2>&1 ||
        fail "cmake --install failed: $(cat "$work/install.log")"
    ;;
deb)
    dpkg-deb -x "$from" "$work/root" || fail "dpkg-deb -x $from failed"
    prefix="$work/root/usr"
    ;;
*)
    echo "usage: $0 install BUILD_DIR ARTEFACT | deb PACKAGE_DEB ARTEFACT" >&2
    exit 2
    ;;
esac
installed_data="$prefix/share/quendle"
data_files=(cardlist_off.csv ex_list.csv revlist.csv)
for f in "${data_files[@]}"; do
    [ -s "$installed_data/$f" ] || fail "$f is not installed in $installed_data"
done

# Read-only holds for an ordinary user only, so as root the program runs as
# nobody.
chmod -R a-w "$prefix"
tree_state() {
    (cd "$prefix" && find . -printf '%M %s %p -> %l\n' | sort &&
        find . -type f -exec sha256sum {} + | sort -k 2)
}
installed_state=$(tree_state)

home="$work/home"
user_data="$home/.local/share/quendle"
# Settings that keep the online update away from the network; the data
# files are left for the program to copy.
mkdir -p "$user_data"
printf '[qnd]\r\nOnlineUpdate=0\r\n' >"$user_data/qnd.ini"
unset QT_QPA_PLATFORM XDG_DATA_HOME XDG_CONFIG_HOME
start_x_display
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    chmod 755 "$work"
    chown -R nobody:nogroup "$home" "$XDG_RUNTIME_DIR"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
start_quendle "${as_user[@]}" env HOME="$home" "$prefix/bin/quendle"

find_window
# A desktop shell ties the running window to its menu entry, and so to the
# entry's name and icon, by the window's class.
entry=$(find "$prefix/share/applications" -name '*.desktop')
entry_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
window_class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = ".*", "\(.*\)"$/\1/p')
[ -n "$entry_class" ] && [ "$window_class" = "$entry_class" ] ||
    fail "the window's class is '$window_class', the menu entry's StartupWMClass '$entry_class'"
for f in "${data_files[@]}"; do
    cmp -s "$installed_data/$f" "$user_data/$f" || fail "$f was not copied into $user_data"
done
[ ! -e "$prefix/bin/qnd.ini" ] || fail "settings were written beside the installed program"
find_card_and_switch_online "$user_data/qnd.ini"
close_quendle
[ "$(tree_state)" = "$installed_state" ] || fail "the installed tree changed: $(diff <(echo "$installed_state") <(tree_state))"
echo "installed run passed; screenshot in $artefact"
