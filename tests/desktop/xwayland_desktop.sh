#!/usr/bin/env bash
# Quendle in a Wayland session: weston (headless) with XWayland, Wayland
# announced the way a GNOME or KDE session announces it, and no platform
# chosen by the user. Quendle must come up on XWayland, as an X window that
# xdotool finds, drawn, with its four corner pixels cut by the window shape.
#
# Headless weston has no input devices, so this test types and clicks
# nothing: XWayland gives key events no focus, and a pointer event crashes
# Debian 12's XWayland. The main window's input is tested under Xvfb.
#
#   xwayland_desktop.sh APP_DIR ARTEFACT_PNG
set -euo pipefail

app_dir=$1
artefact=$2
source "$(dirname "$0")/desktop_session.sh"

start_weston_with_xwayland wayland
export DISPLAY="$display" WAYLAND_DISPLAY="$socket" XDG_SESSION_TYPE=wayland
unset QT_QPA_PLATFORM

fresh_app_dir "$work/app"
start_quendle "$work/app/quendle"
find_window

shape=$(xwininfo -shape -id "$window")
grep -q 'Window shape extents: *492x490+0+0' <<<"$shape" || fail "the window has no shape: $shape"
python3 "$(dirname "$0")/window_shape_corners.py" "$window" 492 490 || fail "the corners are not cut"

snap_window=yes
wait_for_pixel 200 10 7e7c74 "the title strip's dark band"
expect_pixel 100 60 d6d4c4 "the empty keyword box"
expect_pixel 15 38 e5e2d4 "the dark Online lamp"
mkdir -p "$(dirname "$artefact")"
cp "$shot" "$artefact"
kill -0 "$quendle" 2>/dev/null || fail "Quendle ended by itself"
echo "XWayland run passed; screenshot in $artefact"

# Wayland announced and DISPLAY naming an X display nobody serves: Quendle
# takes Wayland at once and shows its window there, without a line of Qt's
# failing xcb platform on stderr. The Wayland client's own trace tells when
# the window is up.
dead=
for n in $(seq 400 499); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ] &&
        ! timeout 5 xdpyinfo -display ":$n" >/dev/null 2>&1; then
        dead=":$n"
        break
    fi
done
[ -n "$dead" ] || fail "no free X display number between 400 and 499"
mkdir "$work/wayland-app"
cp "$work/app"/* "$work/wayland-app/"
start_quendle env DISPLAY="$dead" WAYLAND_DEBUG=client "$work/wayland-app/quendle"
wayland_instance=$quendle
window_on_wayland() { grep -q 'xdg_toplevel@[0-9]*\.set_title' "$work/quendle.log"; }
wait_until "Quendle showed no window on Wayland with DISPLAY=$dead: $(grep -v ' -> \| <- ' "$work/quendle.log" | head -20)" \
    window_on_wayland
kill -0 "$wayland_instance" 2>/dev/null || fail "Quendle ended on Wayland: $(tail -5 "$work/quendle.log")"
if grep -i 'xcb' "$work/quendle.log" >"$work/xcb-lines.txt"; then
    fail "Quendle printed xcb lines before taking Wayland: $(head -5 "$work/xcb-lines.txt")"
fi
kill "$wayland_instance"
echo "Wayland taken at once with DISPLAY=$dead unreachable: no xcb lines on stderr"
