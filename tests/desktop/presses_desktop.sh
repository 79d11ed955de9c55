#!/usr/bin/env bash
# Presses in a real X server at a scale of 2, under openbox: Quendle with
# QT_SCALE_FACTOR=2 in a private Xvfb display twice the usual size.
#
# - A click on a title strip (press and release in one place), of the main
#   window and of the settings dialog, leaves the window where it was, also
#   once the pointer moves on afterwards; a press, a drag and a release
#   move it by exactly the drag.
# - A press acts on the logical pixel under the pointer, whichever of its
#   device pixels it is on: presses at device offsets 0 and 1 inside one
#   logical pixel at the edges of the ONLINE lamp's hit area (logical x 9 to
#   22, y 29 to 41) and of the title strip's last row (20).
#
#   presses_desktop.sh APP_DIR ARTEFACT_PNG
set -euo pipefail

app_dir=$1
artefact=$2
scale=2
source "$(dirname "$0")/desktop_session.sh"
source "$(dirname "$0")/pointer_moves.sh"

unset QT_QPA_PLATFORM
start_x_display
fresh_app_dir "$work/app"
start_quendle "$work/app/quendle"
find_window

# The window stays at (X, Y) for a while (a move would follow the pointer
# within a few of its motions): stays_at WINDOW X Y WHAT
stays_at() {
    for _ in $(seq 10); do
        window_place "$1"
        [ "$wx,$wy" = "$2,$3" ] || fail "$4 moved the window from $2,$3 to $wx,$wy"
        sleep 0.05
    done
}
# Waits until the window is at (X, Y): reaches WINDOW X Y WHAT
reaches() {
    for _ in $(seq 100); do
        window_place "$1"
        [ "$wx,$wy" = "$2,$3" ] && return 0
        sleep 0.05
    done
    fail "$4 took the window to $wx,$wy, not $2,$3"
}
# A click at device offset (X, Y) of the window, then the pointer moves on
# across the screen, as a hand moves on after a click.
click_and_move_on() {
    window_place "$1"
    xdotool mousemove $((wx + $2)) $((wy + $3)) click 1
    sleep 0.2
    for step in 1 2 3 4; do
        xdotool mousemove $((wx + $2 + 30 * step)) $((wy + $3 + 20 * step))
        sleep 0.05
    done
}
# --- title strips: a click stays, a drag moves -----------------------------

window_place "$window"
home_x=$wx home_y=$wy
click_and_move_on "$window" 600 20
stays_at "$window" "$home_x" "$home_y" "a click on the title strip"
drag_window "$window" 600 20 80 60
reaches "$window" $((home_x + 80)) $((home_y + 60)) "a drag of 80,60 from the title strip"
home_x=$wx home_y=$wy

# The strip's last row is logical row 20, device rows 40 and 41: a drag from
# either moves; from device row 42 (logical 21), nothing does.
for row in 40 41; do
    drag_window "$window" 600 "$row" -40 -30
    reaches "$window" $((home_x - 40)) $((home_y - 30)) "a drag from device row $row"
    home_x=$wx home_y=$wy
done
drag_window "$window" 600 42 -40 -30
stays_at "$window" "$home_x" "$home_y" "a drag from device row 42, below the strip"

click 117 467 # CONFIG
dialog=
config_shown() {
    dialog=$(xdotool search --onlyvisible --name '^config$' 2>/dev/null | head -1) &&
        [ -n "$dialog" ]
}
wait_until "the settings dialog did not appear" config_shown
# Once more here: what a polled function sets stays in its own process.
config_shown || fail "the settings dialog went away as it was found"
window_place "$dialog"
dialog_x=$wx dialog_y=$wy
click_and_move_on "$dialog" 200 20
stays_at "$dialog" "$dialog_x" "$dialog_y" "a click on the dialog's title strip"
drag_window "$dialog" 200 20 60 40
reaches "$dialog" $((dialog_x + 60)) $((dialog_y + 40)) "a drag of 60,40 from the dialog's title strip"
# CANCEL, at the middle of the button (349, 169, 90 x 13).
window_place "$dialog"
xdotool mousemove $((wx + 394 * scale)) $((wy + 175 * scale)) click 1
dialog_gone() { ! xdotool search --onlyvisible --name '^config$' >/dev/null 2>&1; }
wait_until "CANCEL did not close the settings dialog" dialog_gone

# --- presses on the logical pixel under the pointer -----------------------

# The lamp lit or dark, from the middle of its inside.
lamp_lit() { snap && [ "$(pixel 15 38)" = 98aef5 ]; }
# One click at device offset (X, Y) of the main window, which toggles the
# lamp or leaves it as it is: press_lamp X Y toggles|stays
press_lamp() {
    local was=no
    lamp_lit && was=yes
    window_place "$window"
    xdotool mousemove $((wx + $1)) $((wy + $2)) click 1
    if [ "$3" = toggles ] && [ "$was" = no ]; then
        wait_until "the press at device $1,$2 did not light the ONLINE lamp" lamp_lit
    elif [ "$3" = toggles ]; then
        wait_until "the press at device $1,$2 did not put out the ONLINE lamp" lamp_dark
    else
        sleep 0.5
        local now=no
        lamp_lit && now=yes
        [ "$now" = "$was" ] || fail "the press at device $1,$2 toggled the ONLINE lamp"
    fi
}
lamp_dark() { ! lamp_lit; }
snap
lamp_dark || fail "the ONLINE lamp is lit at the start"
# Outside, on the logical pixel left of the area (8, 29) and below it
# (22, 42), at both of its device columns or rows: nothing.
press_lamp 16 58 stays
press_lamp 17 59 stays
press_lamp 44 84 stays
press_lamp 45 85 stays
# Inside, at the area's corners (9, 29) and (22, 41), at offsets 0 and 1:
# each press toggles.
press_lamp 18 58 toggles
press_lamp 19 59 toggles
press_lamp 44 82 toggles
press_lamp 45 83 toggles
mkdir -p "$(dirname "$artefact")"
cp "$shot" "$artefact"
close_quendle
echo "presses desktop run passed"
