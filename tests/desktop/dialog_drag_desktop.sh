#!/usr/bin/env bash
# The settings dialog's first drag after a fresh start, repeated over fresh
# starts in a private Xvfb display under openbox: the dialog opens centred
# on the screen and moves by exactly the drag. A dialog whose native window
# the program had placed too late jumped by its own position on about one
# first drag in ten, so one start proves little; RUNS starts (30 unless
# given) catch such a fault nearly every time, a few only now and then.
#
#   dialog_drag_desktop.sh APP_DIR ARTEFACT_PNG [RUNS]
set -euo pipefail

app_dir=$1
artefact=$2
runs=${3:-30}
source "$(dirname "$0")/desktop_session.sh"
source "$(dirname "$0")/pointer_moves.sh"

unset QT_QPA_PLATFORM
start_x_display
mkdir "$work/app"
cp "$app_dir/quendle" "$app_dir"/*.csv "$work/app/"
read -r screen_width screen_height < <(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')
dialog_width=460
dialog_height=200
drag_x=50
drag_y=30

# Sets `dx` and `dy`, the dialog's absolute position.
dialog_place() {
    window_place "$dialog"
    dx=$wx dy=$wy
}

# The first visible window named NAME. xdotool gives up with an X error when
# a window goes away while it walks the tree (the last run's windows as the
# X server clears them, Qt's own short-lived ones), so it is asked again.
visible_window() {
    poll_until "no visible window $1" window_named "$1" >/dev/null && window_named "$1"
}
window_named() {
    local found
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
    [ -n "$found" ] && echo "$found"
}

for run in $(seq "$runs"); do
    printf '[qnd]\r\nOnlineUpdate=0\r\n' >"$work/app/qnd.ini"
    start_quendle "$work/app/quendle"
    visible_window '^Quendle$' >/dev/null || fail "run $run: the Quendle window did not appear"
    find_window
    click 117 467 # CONFIG
    dialog=$(visible_window '^config$') || fail "run $run: the settings dialog did not appear"
    dialog_place
    [ "$dx" = $(((screen_width - dialog_width) / 2)) ] && [ "$dy" = $(((screen_height - dialog_height) / 2)) ] ||
        fail "run $run: the dialog opened at $dx,$dy, not centred"
    # A drag from the title strip.
    drag_window "$dialog" 100 10 "$drag_x" "$drag_y"
    want_x=$((dx + drag_x))
    want_y=$((dy + drag_y))
    for _ in $(seq 20); do
        dialog_place
        [ "$dx,$dy" = "$want_x,$want_y" ] && break
        sleep 0.05
    done
    [ "$dx,$dy" = "$want_x,$want_y" ] ||
        fail "run $run: the first drag by $drag_x,$drag_y took the dialog to $dx,$dy, not $want_x,$want_y"
    kill "$quendle"
    wait "$quendle" 2>/dev/null || true
done
import -window root -depth 8 "$shot" 2>/dev/null || true
echo "the first drag moved the dialog by exactly the drag in $runs fresh starts"
