# Pieces the desktop tests share, sourced by each of them: a private work
# folder removed at exit, a private X display (Xvfb under openbox), the
# program started with its log kept, and looking at and clicking its window.
# The script sourcing this sets `artefact`, where the last screenshot goes,
# and may set `scale`, the screen's scale factor (1 unless set): positions
# are then logical pixels, each `scale` x `scale` device pixels.
scale=${scale:-1}

# QND_KEEP_WORK=1 keeps the work folder (logs, screenshots) for a look after
# a failed run.
work=$(mktemp -d /tmp/qnd_desktop_XXXXXX)
pids=()

cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    chmod -R u+w "$work" 2>/dev/null || true # a test may have made part of it read-only
    [ -n "${QND_KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

# The last screenshot is kept also when a check fails, to show why; so are
# the logs of everything the test started, printed.
fail() {
    echo "FAIL: $*" >&2
    local log
    for log in "$work"/*.log; do
        [ -s "$log" ] && sed "s/^/$(basename "$log" .log): /" "$log" >&2
    done
    if [ -f "$work/shot.png" ]; then
        mkdir -p "$(dirname "$artefact")"
        cp "$work/shot.png" "$artefact"
    fi
    exit 1
}

# A private runtime folder, as a desktop session has one.
make_runtime_dir() {
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# Runs a command or shell function, stopped (with everything it started)
# after SECONDS: one X call that never returns, against a server that is
# wedged, must not spend the whole test's time. It runs in a process group
# of its own, so its output comes through but variables it sets do not.
# Returns the command's status, or 137 when it was stopped.
#   bounded SECONDS COMMAND...
bounded() {
    local limit=$1 pid dog status=0
    shift
    set -m
    "$@" &
    pid=$!
    (
        sleep "$limit"
        kill -KILL -- "-$pid" 2>/dev/null
    ) &
    dog=$!
    set +m
    { wait "$pid"; } 2>/dev/null || status=$?
    kill -KILL -- "-$dog" 2>/dev/null || true
    { wait "$dog"; } 2>/dev/null || true
    return "$status"
}

# How long a wait may take in all, and one try of the command it polls: the
# program may be a slow sanitizer build on a machine with every core busy.
wait_seconds=${QND_WAIT_SECONDS:-40}
try_seconds=10

# Polls the command every `poll_interval` seconds (0.1 unless set) until it
# succeeds, each try bounded, for `wait_seconds` at most; a server whose
# process id is in `poll_watch` that has exited ends the wait at once. On
# failure returns 1 with `poll_failure` saying why. Like any bounded
# command, COMMAND sets no variable of the caller's.
#   poll_until MESSAGE COMMAND...
poll_until() {
    local message=$1 deadline=$((SECONDS + wait_seconds)) status
    shift
    while :; do
        status=0
        bounded "$try_seconds" "$@" || status=$?
        [ "$status" = 0 ] && return 0
        if [ -n "${poll_watch:-}" ] && ! kill -0 "$poll_watch" 2>/dev/null; then
            poll_failure="$message: it exited"
            return 1
        fi
        [ "$SECONDS" -lt "$deadline" ] || break
        sleep "${poll_interval:-0.1}"
    done
    poll_failure="$message within $wait_seconds s"
    [ "$status" = 137 ] && poll_failure+=" (the last try of '$*' hung and was stopped after $try_seconds s)"
    return 1
}
# The same, failing the test: wait_until MESSAGE COMMAND...
wait_until() {
    poll_until "$@" || fail "$poll_failure"
}

# Starts a server with its output in NAME.log and waits until the function
# or command READY (without arguments) succeeds. A server that exits or does not come up in time
# is stopped and started again, three tries in all; each failed try says
# why, with the end of its log. Sets `server_pid`.
#   start_server NAME READY -- COMMAND...
start_server() {
    local name=$1 ready=$2 try
    shift 3
    for try in 1 2 3; do
        "$@" >"$work/$name.log" 2>&1 &
        server_pid=$!
        pids+=($server_pid)
        poll_watch=$server_pid poll_until "$name did not come up" "$ready" && return 0
        stop_server "$server_pid" "$name" "$try"
        pause_before_retry "$try"
    done
    fail "$name did not come up in three tries"
}
# What kept a server from coming up is often another test's server going
# away (an X display number whose socket is not yet removed), so each try
# waits longer before the next: pause_before_retry TRY
pause_before_retry() { [ "$1" = 3 ] || sleep $((2 * $1)); }
# Stops a server that did not come up and, given why, says so with the end
# of its log: stop_server PID [NAME TRY]
stop_server() {
    kill "$1" 2>/dev/null || true
    { wait "$1"; } 2>/dev/null || true
    [ -z "${2:-}" ] || echo "note: try $3: $poll_failure: $(tail -3 "$work/$2.log" 2>/dev/null | tr '\n' ' ')" >&2
}

# Xvfb on a display number it picks itself among the free ones (-displayfd
# writes the number once the server listens), openbox as its window manager;
# exports DISPLAY. The root is white, so that the window's cut corners show.
# The screen is 1024 x 768 logical pixels unless `screen_size` gives its
# device pixels (1366x768).
# Xvfb keeps its state when its last client goes (-noreset): openbox comes
# right after the probe that found the server. Both are started again
# together when either does not come up.
start_x_display() {
    make_runtime_dir
    local try
    for try in 1 2 3; do
        try_x_display "$try" && return 0
        pause_before_retry "$try"
    done
    fail "no X display came up in three tries"
}
# One try: Xvfb and openbox up, or both stopped and why said.
try_x_display() {
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 "${screen_size:-$((1024 * scale))x$((768 * scale))}x24" -wr -noreset -nolisten tcp \
        3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    pids+=($xvfb_pid)
    if ! poll_watch=$xvfb_pid poll_until "Xvfb did not start" test -s "$work/display"; then
        stop_server "$xvfb_pid" xvfb "$1"
        return 1
    fi
    export DISPLAY=":$(head -1 "$work/display")"
    if ! poll_watch=$xvfb_pid poll_until "Xvfb did not answer on $DISPLAY" xdpyinfo >/dev/null 2>&1; then
        stop_server "$xvfb_pid" xvfb "$1"
        return 1
    fi
    openbox >"$work/openbox.log" 2>&1 &
    openbox_pid=$!
    pids+=($openbox_pid)
    poll_watch=$openbox_pid poll_until "openbox did not start" window_manager_running && return 0
    stop_server "$openbox_pid" openbox "$1"
    stop_server "$xvfb_pid"
    return 1
}
# A headless weston with XWayland, which starts its X server at the first X
# client, as a desktop that starts XWayland on demand does. Sets `socket`
# (the Wayland display), `display` (the X display weston offers) and
# `weston_pid`; further weston options may follow:
#   start_weston_with_xwayland NAME OPTION...
start_weston_with_xwayland() {
    make_runtime_dir
    socket="qnd-$1-$$"
    shift
    # weston logs to its standard error, which start_server keeps.
    start_server weston xwayland_listening -- \
        weston --backend=headless-backend.so --xwayland --socket="$socket" --idle-time=0 "$@"
    weston_pid=$server_pid
    display=$(xwayland_display)
}
xwayland_display() {
    sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" 2>/dev/null | tail -1
}
xwayland_listening() { [ -n "$(xwayland_display)" ]; }
# A private session bus with the accessibility bus and its registry on it,
# as a desktop with a screen reader has them; exports the bus address. The
# user's folders are the work folder's too, before anything starts on the
# bus: a screen reader's settings (dconf, which the bus starts) stay there
# rather than switch accessibility on for the user's next session.
start_accessibility_bus() {
    export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
        XDG_CACHE_HOME="$work/cache"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
    start_server dbus session_bus_listening -- \
        dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS"
    start_server atspi-bus accessibility_bus_named -- /usr/libexec/at-spi-bus-launcher --launch-immediately
    start_server atspi-registry accessibility_registry_answers -- /usr/libexec/at-spi2-registryd
}
bus_has_name() {
    dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q true
}
session_bus_listening() { test -S "$work/bus"; }
accessibility_bus_named() { bus_has_name org.a11y.Bus; }
accessibility_registry_answers() {
    local bus
    bus=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress | tr -d " ") &&
        dbus-send --bus="$bus" --print-reply --dest=org.a11y.atspi.Registry /org/a11y/atspi/accessible/root \
            org.freedesktop.DBus.Properties.Get string:org.a11y.atspi.Accessible string:Name >/dev/null 2>&1
}
# openbox has taken the root window: it announces itself there.
window_manager_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# A fresh AppDir DIR: the program and the sample data from the script's
# app_dir, and settings that keep the online update away from the network.
#   fresh_app_dir DIR
fresh_app_dir() {
    mkdir "$1"
    cp "$app_dir/quendle" "$app_dir"/*.csv "$1/"
    printf '[qnd]\r\nOnlineUpdate=0\r\n' >"$1/qnd.ini"
}

# Starts the program, with its output in quendle.log: start_quendle COMMAND...
# Sets `quendle` to its process id.
start_quendle() {
    # A sanitizer build reports leaks of the system libraries under Qt's X11
    # platform at exit; those are not ours.
    export LSAN_OPTIONS="suppressions=$(dirname "${BASH_SOURCE[0]}")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    # libxkbcommon hands strndup a bound longer than its unterminated buffer;
    # the strict string check takes that for an overflow. The later option wins.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0"
    # QND_SCALE_SETTING names the variable and value that make the scale
    # instead (QT_SCREEN_SCALE_FACTORS=1.5, which Quendle must round to 2).
    if [ -n "${QND_SCALE_SETTING:-}" ]; then
        export "${QND_SCALE_SETTING?}"
    elif [ "$scale" != 1 ]; then
        export QT_SCALE_FACTOR=$scale
    fi
    "$@" >"$work/quendle.log" 2>&1 &
    quendle=$!
    pids+=($quendle)
}

quendle_window() { xdotool search --onlyvisible --name '^Quendle$' 2>/dev/null | head -1; }
quendle_window_shown() { [ -n "$(quendle_window)" ]; }
# Waits for the window and sets `window`, `left`, `top`, `width` and
# `height` (device pixels); the client area must be 492 x 490 logical pixels.
find_window() {
    # Looked for every 10 ms (xdotool's own --sync looks twice a second), so
    # that a test can type the moment the window is there.
    poll_interval=0.01 wait_until "the Quendle window did not appear" quendle_window_shown
    window=$(quendle_window)
    [ -n "$window" ] || fail "the Quendle window went away as it was found"
    local geometry
    geometry=$(timeout "$try_seconds" xwininfo -id "$window") || fail "xwininfo -id $window failed or hung"
    left=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$geometry")
    top=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$geometry")
    width=$(sed -n 's/.*Width: *//p' <<<"$geometry")
    height=$(sed -n 's/.*Height: *//p' <<<"$geometry")
    [ "$width" = $((492 * scale)) ] && [ "$height" = $((490 * scale)) ] ||
        fail "client area is ${width}x${height} device pixels, not 492x490 at scale $scale"
}

shot="$work/shot.png"
# The client area as the screen shows it. A rootless X server (XWayland)
# keeps no picture in its root window; with snap_window=yes the window's own
# contents are read instead.
snap() {
    if [ "${snap_window:-}" = yes ]; then
        timeout "$try_seconds" import -window "$window" -depth 8 "$shot"
    else
        timeout "$try_seconds" import -window root -crop "${width}x${height}+$left+$top" -depth 8 "$shot"
    fi
    mogrify +repage "$shot"
}
# The colour of device pixel (x, y) of the window as rrggbb.
device_pixel() {
    convert "$shot" -format '%[hex:p{'"$1"','"$2"'}]' info: | cut -c1-6 | tr 'A-F' 'a-f'
}
# The colour at client (x, y) in logical pixels: its first device pixel.
pixel() { device_pixel $(($1 * scale)) $(($2 * scale)); }
# Into the middle of the logical pixel.
click() { xdotool mousemove $((left + $1 * scale + scale / 2)) $((top + $2 * scale + scale / 2)) click 1; }
# Every device pixel of the logical pixel shows the colour: shapes are drawn
# in whole blocks at any scale.
expect_pixel() {
    local got dx dy
    for dy in $(seq 0 $((scale - 1))); do
        for dx in $(seq 0 $((scale - 1))); do
            got=$(device_pixel $(($1 * scale + dx)) $(($2 * scale + dy)))
            [ "$got" = "$3" ] || fail "pixel ($1,$2)+($dx,$dy) is $got, expected $3: $4"
        done
    done
}
# The window's shape cuts one logical pixel, scale x scale device pixels, at
# each corner (white root beneath); the black frame starts right beside it.
expect_cut_corners() {
    local corner cx cy d got
    for corner in "0 0" "$((width - scale)) 0" "0 $((height - scale))" "$((width - scale)) $((height - scale))"; do
        read -r cx cy <<<"$corner"
        for d in 0 $((scale - 1)); do
            got=$(device_pixel $((cx + d)) $((cy + d)))
            [ "$got" = ffffff ] || fail "device pixel ($((cx + d)),$((cy + d))) is $got: not cut from the window"
        done
    done
    [ "$(device_pixel "$scale" 0)" = 000000 ] || fail "the frame beside the top-left cut is not black"
}
# Waits until the pixel shows the colour: the program may be a slow
# sanitizer build on a loaded machine.
wait_for_pixel() {
    poll_until "" pixel_is "$1" "$2" "$3" || true
    snap
    expect_pixel "$@"
}

# Types a keyword, checks on screenshots that its card was drawn, lights the
# Online lamp and checks that the settings file SETTINGS_FILE took it. Keeps
# the screenshot as the artefact.
find_card_and_switch_online() {
    local settings_file=$1
    snap
    expect_pixel 200 10 7e7c74 "the title strip's dark band"
    expect_pixel 100 60 d6d4c4 "the empty keyword box"

    click 100 60
    sleep 0.3
    # ASCII, which xdotool types with the keyboard's own key codes; kana need
    # a key map change per character, which can lose one on a busy machine.
    xdotool type --delay 100 'edge'
    # Lantern Edge, the one card holding the keyword: top bar "ryy", four pips.
    wait_for_pixel 12 83 9a988d "the first result row, selected"
    wait_for_pixel 288 40 ee6666 "the red first segment of the top bar"
    expect_pixel 12 120 d6d4c4 "no second result row"
    expect_pixel 358 40 eeee66 "the yellow second segment of the top bar"
    expect_pixel 428 40 eeee66 "the yellow third segment of the top bar"
    expect_pixel 359 104 7e7c74 "the third box, dark for four pips"
    for x in 377 395 413 431; do expect_pixel "$x" 104 e5e2d4 "a lit box of the last four"; done
    # The card's name in light letters inside the dark name box.
    local name_pixels
    name_pixels=$(convert "$shot" -crop $((157 * scale))x$((20 * scale))+$((299 * scale))+$((66 * scale)) +repage -fill black +opaque '#e5e2d4' \
        -format '%[fx:mean*w*h]' info:)
    awk -v n="$name_pixels" 'BEGIN { exit !(n > 10) }' || fail "no name drawn in the name box"

    click 15 38
    wait_for_pixel 15 38 98aef5 "the lit Online lamp"
    for _ in $(seq 50); do grep -q '^Online=1' "$settings_file" && break; sleep 0.1; done
    grep -q '^Online=1' "$settings_file" || fail "the Online lamp did not save Online=1 in $settings_file"
    mkdir -p "$(dirname "$artefact")"
    cp "$shot" "$artefact"
}

# For the typing tests: Quendle in a fresh AppDir, a copy of the script's
# app_dir with these settings lines (the online update off), its window
# found: start_in_app_dir NAME LINE...
start_in_app_dir() {
    local dir="$work/app-$1"
    shift
    fresh_app_dir "$dir"
    for line in "$@"; do printf '%s\r\n' "$line" >>"$dir/qnd.ini"; done
    start_quendle "$dir/quendle"
    find_window
}

pixel_is() { snap && [ "$(pixel "$1" "$2")" = "$3" ]; }
# The keyword box's text, through the clipboard as a user would copy it.
keyword_text() {
    xdotool key ctrl+a ctrl+c
    timeout 5 xclip -o -selection clipboard 2>/dev/null
}
keyword_is() { [ "$(keyword_text)" = "$1" ]; }
# Ends the program with its close button; it must exit without an error.
close_quendle() {
    click 481 11
    for _ in $(seq 100); do kill -0 "$quendle" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$quendle" 2>/dev/null && fail "the close button did not end Quendle"
    wait "$quendle" || fail "Quendle exited with an error: $(cat "$work/quendle.log")"
}
