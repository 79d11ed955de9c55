#!/usr/bin/env bash
# Japanese input in the keyword box with the real fcitx5 and its Mozc
# engine: a private Xvfb display under openbox, a private session bus, and
# fcitx5 with a profile of the test's own, reached by Qt's fcitx5 plugin
# (QT_IM_MODULE=fcitx, as a desktop session sets it). Mozc's server refuses
# to run as root, so the whole desktop runs as an ordinary user.
#
# With AutoIMEControl on, the keyword box's focus at start-up turns fcitx5 on
# with Mozc once the window's input context exists: romaji typed at a quick
# typist's 40 ms a key from the moment the window maps, committed with Enter,
# all go through Mozc, and leave the hiragana word in the box and the card
# that holds it in katakana in the grid. After the input method was turned
# off by hand, a click into the box or coming back to it turns it on again.
# With AutoIMEControl off, focus leaves it off. Without fcitx5 on the bus,
# Latin typing searches, nothing is shown and fcitx5 is not started.
#
#   input_method_desktop.sh APP_DIR ARTEFACT_PNG
set -euo pipefail

app_dir=$1
artefact=$2
source "$(dirname "$0")/as_ordinary_user.sh"
source "$(dirname "$0")/desktop_session.sh"

# --- The desktop: display, window manager, session bus -------------------

export XDG_CONFIG_HOME="$work/config" HOME="$work/home"
mkdir -p "$XDG_CONFIG_HOME/fcitx5" "$HOME"
unset QT_QPA_PLATFORM GTK_IM_MODULE XMODIFIERS
export QT_IM_MODULE=fcitx
start_x_display

# The bus knows how to start fcitx5, as a desktop's bus does; nothing but
# the test is to start it.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
bus_call() {
    dbus-send --session --print-reply=literal --reply-timeout=2000 "$@" 2>/dev/null
}
bus_answers() { bus_call --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetId >/dev/null; }
start_server dbus bus_answers -- dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS"

# --- fcitx5 with Mozc --------------------------------------------------

cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'EOF'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=mozc

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=mozc
Layout=

[GroupOrder]
0=Default
EOF

controller() {
    bus_call --dest=org.fcitx.Fcitx5 /controller "org.fcitx.Fcitx.Controller1.$1" |
        awk '{ print $NF }'
}
fcitx5_on_bus() {
    [ "$(bus_call --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
        string:org.fcitx.Fcitx5 | awk '{ print $NF }')" = true ]
}
# State is 0 with no input context focused, 1 off, 2 on.
state_is() { [ "$(controller State)" = "$1" ]; }
engine_is() { [ "$(controller CurrentInputMethod)" = "$1" ]; }
is_on_with_mozc() { state_is 2 && engine_is mozc; }
# Qt's plugin has made the window's input context and focused it.
context_focused() {
    local state
    state=$(controller State)
    [ -n "$state" ] && [ "$state" != 0 ]
}

# Only the X11 side and the D-Bus front end Qt's plugin talks to.
fcitx5_ready() { fcitx5_on_bus && grep -q 'Loaded addon mozc' "$work/fcitx5.log"; }
start_server fcitx5 fcitx5_ready -- \
    fcitx5 --disable=wayland,waylandim,ibusfrontend,fcitx4frontend,kimpanel,notificationitem,notifications
fcitx5_pid=$server_pid

# --- Quendle -------------------------------------------------------------

# Only the main window: no message box came up.
one_window() {
    [ "$(xdotool search --onlyvisible --name '^Quendle$' | wc -l)" = 1 ] ||
        fail "a second window came up: $(cat "$work/quendle.log")"
}
# The grid shows one selected row and the panel the card with the keyword
# "edge" (Lantern Edge, top bar red, yellow, yellow).
# Each key typed searches anew, and the panel may show the card a frame
# before the grid its row: the whole picture is waited for, then each part
# checked on it.
lantern_edge_shown() {
    pixel_is 288 40 ee6666 && [ "$(pixel 12 83)" = 9a988d ] && [ "$(pixel 12 120)" = d6d4c4 ]
}
expect_lantern_edge() {
    poll_until "" lantern_edge_shown || true
    snap
    expect_pixel 288 40 ee6666 "the red first segment of the Latin keyword's card"
    expect_pixel 12 83 9a988d "the first result row, selected"
    expect_pixel 12 120 d6d4c4 "no second result row"
}

# 1. AutoIMEControl on (the default). The box has the focus from the start;
# romaji typed the moment the window maps, before fcitx5 has the window's
# input context, go through Mozc, committed with Enter: the hiragana word,
# which the sample card "RX-9 ライフル" holds in katakana only.
start_in_app_dir on
xdotool type --delay 40 raifuru
xdotool key Return
wait_until "the committed keyword found no card" pixel_is 12 83 9a988d
wait_until "the card for the keyword was not drawn" pixel_is 288 40 bb66dd
expect_pixel 12 120 d6d4c4 "no second result row"
expect_pixel 428 40 bb66dd "the purple second segment of the top bar"
expect_pixel 377 104 7e7c74 "the fourth box, dark for three pips"
for x in 395 413 431; do expect_pixel "$x" 104 e5e2d4 "a lit box of the last three"; done
mkdir -p "$(dirname "$artefact")"
cp "$shot" "$artefact"
wait_until "the keyword box does not hold らいふる" keyword_is らいふる

# Move the focus away and turn the input method off, so that it is the
# click that turns it on. Off by hand: away from a text box Qt hands no keys
# to the input method, so not the toggle key but fcitx5's own command, as
# from its tray menu.
xdotool key Tab
fcitx5-remote -c
wait_until "fcitx5 did not turn off by hand" state_is 1
click 100 60
wait_until "clicking into the keyword box did not turn fcitx5 on with Mozc" is_on_with_mozc

# Away with Tab, the input method turned off by hand, back with Shift+Tab.
xdotool key Tab
fcitx5-remote -c
wait_until "fcitx5 did not turn off by hand" state_is 1
xdotool key shift+Tab
wait_until "coming back to the keyword box did not turn fcitx5 on again" is_on_with_mozc
one_window
close_quendle

# 2. AutoIMEControl off: focus leaves fcitx5 off, and Latin keys go straight
# into the box.
start_in_app_dir off AutoIMEControl=0
wait_until "fcitx5 never saw the window's input context" context_focused
xdotool key Tab
click 100 60
xdotool type --delay 100 edge
expect_lantern_edge
state_is 1 || fail "fcitx5 is on (state $(controller State)) with AutoIMEControl off"
one_window
close_quendle

# 3. No fcitx5 on the bus. The bus monitor shows the switch's first call
# going out and failing for want of fcitx5, rather than the bus starting it,
# and no switch following it.
kill "$fcitx5_pid"
wait "$fcitx5_pid" 2>/dev/null || true
fcitx5_off_bus() { ! fcitx5_on_bus; }
wait_until "fcitx5 did not leave the bus" fcitx5_off_bus
dbus-monitor --session "type='method_call',interface='org.fcitx.Fcitx.Controller1'" "type='error'" \
    >"$work/monitor.log" 2>&1 &
pids+=($!)
wait_until "the bus monitor did not start" grep -q NameAcquired "$work/monitor.log"
start_in_app_dir none
click 100 60
xdotool type --delay 100 edge
expect_lantern_edge
switch_refused() {
    grep -q 'member=State' "$work/monitor.log" &&
        grep -q 'error_name=org.freedesktop.DBus.Error.NameHasNoOwner' "$work/monitor.log"
}
wait_until "no switch went out, or it did not fail for want of fcitx5" switch_refused
grep -q 'member=Activate' "$work/monitor.log" && fail "a switch was sent with no fcitx5 there"
fcitx5_on_bus && fail "fcitx5 was started for Quendle"
one_window
close_quendle
echo "input method desktop run passed; screenshot in $artefact"
