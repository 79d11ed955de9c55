#!/usr/bin/env bash
# Japanese input in the keyword box with the real IBus and its Mozc engine:
# a private Xvfb display under openbox, a private session bus, and
# ibus-daemon with a home of the test's own, reached by Qt's IBus plugin
# (QT_IM_MODULE=ibus, as a desktop session sets it). Mozc's server refuses to
# run as root, so the whole desktop runs as an ordinary user.
#
# Mozc starts in direct (Latin) input. With AutoIMEControl on, the keyword
# box's focus at start-up switches the engine to hiragana: romaji typed
# through it and committed with Enter leave the hiragana word in the box and
# the card that holds it in katakana in the grid. After the engine was put
# back to direct input by hand, a click into the box switches it again. At a
# later start, romaji typed at 40 ms a key from the moment the window maps
# all arrive as kana.
#
#   ibus_desktop.sh APP_DIR ARTEFACT_PNG
set -euo pipefail

app_dir=$1
artefact=$2

source "$(dirname "$0")/as_ordinary_user.sh"
# shellcheck source=desktop_session.sh
source "$(dirname "$0")/desktop_session.sh"

# --- The desktop: display, window manager, session bus -------------------

export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$HOME"
# IBus's settings at their defaults (one engine for every program), without
# a dconf service.
export GSETTINGS_BACKEND=memory
unset QT_QPA_PLATFORM GTK_IM_MODULE XMODIFIERS IBUS_ADDRESS IBUS_ADDRESS_FILE
export QT_IM_MODULE=ibus
start_x_display

export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
bus_answers() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetId \
        >/dev/null
}
start_server dbus bus_answers -- dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS"

# --- IBus with Mozc --------------------------------------------------------

ibus_ready() {
    local bus
    bus=$(ibus address 2>/dev/null) && [ -n "$bus" ] && [ "$bus" != "(null)" ] &&
        gdbus call --address "$bus" --dest org.freedesktop.IBus \
            --object-path /org/freedesktop/IBus --method org.freedesktop.IBus.Ping '<1>' \
            >/dev/null 2>&1
}
start_server ibus ibus_ready -- ibus-daemon --panel=disable --emoji-extension=disable --config=disable
ibus_bus=$(timeout "$try_seconds" ibus address) || fail "ibus address failed once IBus was up"

# Mozc reports each change of its input mode as a property update; the
# monitor keeps them, each on a line.
mozc=com.google.IBus.Mozc
gdbus monitor --address "$ibus_bus" --dest "$mozc" >"$work/mozc.log" 2>&1 &
pids+=($!)
# Told by the mode's icon: the label's kana reach the log as "?" in a
# locale without UTF-8.
hiragana_reports() {
    grep -c "'InputMode', uint32 [0-9]*, <('IBusText', @a{sv} {}, 'Input Mode ([^']*)', <('IBusAttrList', @a{sv} {}, @av \[\])>)>, '/usr/share/ibus-mozc/hiragana.png'" \
        "$work/mozc.log" || true
}
reports_above() { [ "$(hiragana_reports)" -gt "$1" ]; }
# Back to direct input, as from the engine's own menu.
mozc_engine=
direct_input() {
    mozc_engine=$(gdbus introspect --address "$ibus_bus" --dest "$mozc" \
        --object-path /org/freedesktop/IBus/Engine | sed -n 's/^ *node \([0-9]*\) {$/\1/p')
    [ -n "$mozc_engine" ] || fail "no Mozc engine object on IBus's bus"
    gdbus call --address "$ibus_bus" --dest "$mozc" \
        --object-path "/org/freedesktop/IBus/Engine/$mozc_engine" \
        --method org.freedesktop.IBus.Engine.PropertyActivate InputMode.Direct 1 >/dev/null
}

# --- Quendle -------------------------------------------------------------

start_in_app_dir ibus

# 1. The box has the focus from the start. IBus takes an engine only for a
# focused input context, so Mozc is chosen once the window's context is
# there: after the switch has asked and found no engine, as at the first
# start of a session. IBus then makes Mozc's engine, and the switch switches
# it to hiragana. Romaji through it, committed with Enter: the hiragana
# word, which the sample card "RX-9 ライフル" holds in katakana only.
# (ibus engine NAME exits with 1 also when it has set the engine.)
take_mozc() {
    ibus engine mozc-jp >/dev/null 2>&1 || true
    [ "$(ibus engine 2>/dev/null)" = mozc-jp ]
}
wait_until "IBus did not take Mozc as its engine" take_mozc
wait_until "the keyword box's focus did not switch Mozc to hiragana" reports_above 0
xdotool type --delay 100 raifuru
xdotool key Return
wait_until "the card for the keyword was not drawn" pixel_is 288 40 bb66dd
mkdir -p "$(dirname "$artefact")"
cp "$shot" "$artefact"
wait_until "the keyword box does not hold らいふる" keyword_is らいふる

# 2. Away with Tab, Mozc put back to direct input by hand, and a click into
# the box: the typing replaces the keyword with kana again.
xdotool key Tab
before=$(hiragana_reports)
direct_input
click 100 60
wait_until "clicking into the keyword box did not switch Mozc to hiragana" reports_above "$before"
xdotool key ctrl+a
xdotool type --delay 100 raifuru
xdotool key Return
wait_until "the keyword typed after the click is not らいふる" keyword_is らいふる

grep -v -e 'XDG_RUNTIME_DIR' "$work/quendle.log" | grep . &&
    fail "Quendle printed something"
close_quendle

# 3. Later starts in the same session: Mozc is IBus's engine already, put
# back to direct input. Romaji typed at a quick typist's 40 ms a key from
# the moment the window maps, while the switch is still under way, all go
# through Mozc in hiragana. The switch and the first key are close in time
# here (a key not waited for was lost in about one start of three), so
# there are several starts.
for start in 1 2 3 4; do
    direct_input
    start_in_app_dir "ibus-again-$start"
    xdotool type --delay 40 raifuru
    xdotool key Return
    wait_until "start $start: the keyword typed from the start found no card" pixel_is 288 40 bb66dd
    wait_until "start $start: the keyword typed from the start is not らいふる" keyword_is らいふる
    close_quendle
done
echo "IBus desktop run passed"
