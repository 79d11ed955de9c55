#!/usr/bin/env bash
# Quendle at scale 2 on a 1366 x 768 screen, too low for its 980 device
# pixels: the window must open with its title strip, its only move handle,
# on the screen, centred across, and the settings dialog, which fits, centred
# on the screen.
#
#   small_screen_desktop.sh APP_DIR ARTEFACT_PNG
set -euo pipefail

app_dir=$1
artefact=$2
scale=2
screen_size=1366x768
source "$(dirname "$0")/desktop_session.sh"

unset QT_QPA_PLATFORM
start_x_display
start_in_app_dir small
[ "$top" -ge 0 ] && [ $((top + 21 * scale)) -le 768 ] ||
    fail "the window opened at y = $top: its title strip is not on the 768-pixel screen"
# Places are logical pixels: the screen is 683 wide, the window 492.
[ "$left" = $((scale * ((1366 / scale - 492) / 2))) ] ||
    fail "the window opened at x = $left, not centred across"
# The title strip as the screen shows it, its dark band under the pointer's
# reach.
timeout "$try_seconds" import -window root -depth 8 "$shot"
[ "$(device_pixel $((left + 200 * scale)) $((top + 10 * scale)))" = 7e7c74 ] ||
    fail "the title strip's dark band is not on the screen"

xdotool key ctrl+comma
config_window() { xdotool search --onlyvisible --name '^config$' 2>/dev/null | head -1; }
config_shown() { [ -n "$(config_window)" ]; }
wait_until "the settings dialog did not open" config_shown
dialog=$(config_window)
[ -n "$dialog" ] || fail "the settings dialog went away as it was found"
geometry=$(timeout "$try_seconds" xwininfo -id "$dialog") || fail "xwininfo -id $dialog failed or hung"
dx=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$geometry")
dy=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$geometry")
[ "$dx" = $((scale * ((1366 / scale - 460) / 2))) ] && [ "$dy" = $((scale * ((768 / scale - 200) / 2))) ] ||
    fail "the settings dialog opened at $dx,$dy, not centred on the screen"
xdotool key Escape
echo "small screen desktop test passed"
