# Pieces of the desktop tests that move windows with the pointer, sourced
# after desktop_session.sh.

# Sets `wx` and `wy`, the absolute device position of the window WINDOW.
window_place() {
    local geometry
    geometry=$(timeout "$try_seconds" xwininfo -id "$1") || fail "xwininfo -id $1 failed or hung"
    wx=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$geometry")
    wy=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$geometry")
}

# Presses at device offset (X, Y) of the window, drags by (DX, DY) in five
# steps, releases: drag_window WINDOW X Y DX DY. The move is the window
# manager's from the first motion on, so a first motion of one device pixel,
# as a hand's, hands it over and the drag counts from there; its steps wait
# until the window manager has taken the pointer (a step before that is lost
# to the move, as a hurried hand's would be).
drag_window() {
    window_place "$1"
    local from_x=$((wx + $2)) from_y=$((wy + $3)) step
    xdotool mousemove "$from_x" "$from_y" mousedown 1
    sleep 0.05
    from_x=$((from_x + 1))
    xdotool mousemove "$from_x" "$from_y"
    sleep 0.15
    for step in 1 2 3 4 5; do
        xdotool mousemove $((from_x + $4 * step / 5)) $((from_y + $5 * step / 5))
        sleep 0.05
    done
    xdotool mouseup 1
}
