#!/usr/bin/env bash
# Quendle in a real X server: a private Xvfb display with openbox as the
# window manager. Types a keyword, checks on a screenshot that the card was
# drawn, switches the Online lamp and checks qnd.ini, then quits with the
# close button. Then starts it again against a slow local update server:
# answers the question, drags the window partly off the screen and back
# while the progress window shows and checks that it was repainted, presses
# CANCEL and checks that nothing was stored and nothing said. Keeps the last
# screenshot as an artefact.
#
#   main_window_desktop.sh APP_DIR ARTEFACT_PNG UPDATE_URL UPDATE_SITE
#
# UPDATE_URL is the address Quendle was built with; when it is an http URL
# of 127.0.0.1 the update case serves UPDATE_SITE there. The whole run takes
# place in a network namespace of its own, so that fixed port is free
# whatever else runs on the machine.
set -euo pipefail

if [ -z "${QND_DESKTOP_PRIVATE_NET:-}" ]; then
    unshare_args=(-n)
    [ "$(id -u)" -ne 0 ] && unshare_args=(-r -n)
    if unshare "${unshare_args[@]}" true 2>/dev/null; then
        exec unshare "${unshare_args[@]}" env QND_DESKTOP_PRIVATE_NET=1 bash "$0" "$@"
    fi
    echo "note: no private network namespace; the update case uses the machine's own" >&2
else
    ip link set lo up
fi

app_dir=$1
artefact=$2
update_url=${3:-}
update_site=${4:-}
work=$(mktemp -d /tmp/qnd_desktop_XXXXXX)
pids=()

cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The last screenshot is kept also when a check fails, to show why.
fail() {
    echo "FAIL: $*" >&2
    [ -s "$work/quendle.log" ] && sed 's/^/quendle: /' "$work/quendle.log" >&2
    if [ -f "$work/shot.png" ]; then
        mkdir -p "$(dirname "$artefact")"
        cp "$work/shot.png" "$artefact"
    fi
    exit 1
}

# A display number no other server holds.
display_number=$(( 90 + $$ % 500 ))
while [ -e "/tmp/.X11-unix/X$display_number" ] || [ -e "/tmp/.X$display_number-lock" ]; do
    display_number=$((display_number + 1))
done
export DISPLAY=":$display_number"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start on $DISPLAY"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 0.5

# A fresh AppDir: the program, the sample data, and settings that keep the
# online update away from the network.
mkdir "$work/app"
cp "$app_dir/quendle" "$app_dir"/*.csv "$work/app/"
printf '[qnd]\r\nOnlineUpdate=0\r\n' >"$work/app/qnd.ini"
# A sanitizer build reports leaks of the system libraries under Qt's X11
# platform at exit; those are not ours.
export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# libxkbcommon hands strndup a bound longer than its unterminated buffer; the
# strict string check takes that for an overflow. The later option wins.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0"
"$work/app/quendle" >"$work/quendle.log" 2>&1 &
quendle=$!
pids+=($quendle)

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quendle$' | head -1) ||
    fail "the Quendle window did not appear"
geometry=$(xwininfo -id "$window")
left=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$geometry")
top=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$geometry")
width=$(sed -n 's/.*Width: *//p' <<<"$geometry")
height=$(sed -n 's/.*Height: *//p' <<<"$geometry")
[ "$width" = 492 ] && [ "$height" = 490 ] || fail "client area is ${width}x${height}, not 492x490"

shot="$work/shot.png"
snap() {
    import -window root -crop "492x490+$left+$top" -depth 8 "$shot"
    mogrify +repage "$shot"
}
# The colour at client (x, y) as rrggbb.
pixel() {
    convert "$shot" -format '%[hex:p{'"$1"','"$2"'}]' info: | cut -c1-6 | tr 'A-F' 'a-f'
}
click() { xdotool mousemove $((left + $1)) $((top + $2)) click 1; }
expect_pixel() {
    local got
    got=$(pixel "$1" "$2")
    [ "$got" = "$3" ] || fail "pixel ($1,$2) is $got, expected $3: $4"
}

snap
expect_pixel 200 10 7e7c74 "the title strip's dark band"
expect_pixel 100 60 d6d4c4 "the empty keyword box"

# Waits until the pixel shows the colour: the program may be a slow
# sanitizer build on a loaded machine.
wait_for_pixel() {
    for _ in $(seq 100); do
        snap
        [ "$(pixel "$1" "$2")" = "$3" ] && return 0
        sleep 0.1
    done
    expect_pixel "$@"
}

click 100 60
sleep 0.3
# ASCII, which xdotool types with the keyboard's own key codes; kana need a
# key map change per character, which can lose one on a busy machine.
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
name_pixels=$(convert "$shot" -crop 157x20+299+66 +repage -fill black +opaque '#e5e2d4' \
    -format '%[fx:mean*w*h]' info:)
awk -v n="$name_pixels" 'BEGIN { exit !(n > 10) }' || fail "no name drawn in the name box"

click 15 38
wait_for_pixel 15 38 98aef5 "the lit Online lamp"
for _ in $(seq 50); do grep -q '^Online=1' "$work/app/qnd.ini" && break; sleep 0.1; done
grep -q '^Online=1' "$work/app/qnd.ini" || fail "the Online lamp did not save Online=1"
mkdir -p "$(dirname "$artefact")"
cp "$shot" "$artefact"

click 481 11
for _ in $(seq 50); do kill -0 "$quendle" 2>/dev/null || break; sleep 0.1; done
kill -0 "$quendle" 2>/dev/null && fail "the close button did not end Quendle"
wait "$quendle" || fail "Quendle exited with an error: $(cat "$work/quendle.log")"
echo "desktop run passed; screenshot in $artefact"

# --- a slow update, cancelled --------------------------------------------
port=$(sed -n 's|^http://127\.0\.0\.1:\([0-9]*\)/$|\1|p' <<<"$update_url")
if [ -z "$port" ] || [ ! -f "$update_site/qnd/newest.dat" ]; then
    echo "update case not run: built against '$update_url', not http://127.0.0.1:PORT/" >&2
    exit 0
fi
python3 "$(dirname "$0")/../support/http_test_server.py" --root "$update_site" \
    --log "$work/requests.log" --port "$port" --serve-slowly 3000 >"$work/server.out" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/server.out" ] && break; sleep 0.1; done
[ -s "$work/server.out" ] || fail "the update server did not start on port $port"

rm -f "$work/app/qnd.ini" # the defaults: the update runs at the first activation
cards_before=$(md5sum <"$work/app/cardlist_off.csv")
"$work/app/quendle" >"$work/quendle.log" 2>&1 &
quendle=$!
pids+=($quendle)
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quendle$' | head -1) ||
    fail "the Quendle window did not appear for the update"
question=$(timeout 20 xdotool search --sync --onlyvisible --name '^frm_dlg$' | head -1) ||
    fail "the update's question did not appear"
xdotool windowactivate --sync "$question" key Return
progress=$(timeout 20 xdotool search --sync --onlyvisible --name '^frm_progress$' | head -1) ||
    fail "the progress window did not appear"

# Drag the window half off the screen and back: the half that was off must
# be drawn again, which only a window whose event loop runs does.
geometry=$(xwininfo -id "$window")
left=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$geometry")
top=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$geometry")
xdotool windowmove --sync "$window" -300 "$top"
sleep 0.3
xdotool windowmove --sync "$window" "$left" "$top"
sleep 0.5
kill -0 "$quendle" 2>/dev/null || fail "Quendle ended during the update"
xdotool search --onlyvisible --name '^frm_progress$' >/dev/null ||
    fail "the progress window was gone before the repaint was checked"
geometry=$(xwininfo -id "$window")
left=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$geometry")
top=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$geometry")
snap
cp "$shot" "${artefact%.png}_update.png"
expect_pixel 20 10 7e7c74 "the title strip, repainted during the update"
expect_pixel 100 60 d6d4c4 "the keyword box, repainted during the update"
expect_pixel 150 470 e5e2d4 "the body below CONFIG, repainted during the update"

# CANCEL, at the middle of the button (120, 92, 90 x 13) of the progress window.
pgeometry=$(xwininfo -id "$progress")
pleft=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$pgeometry")
ptop=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$pgeometry")
xdotool mousemove $((pleft + 165)) $((ptop + 98)) click 1
for _ in $(seq 20); do
    xdotool search --onlyvisible --name '^frm_progress$' >/dev/null || break
    sleep 0.05
done
xdotool search --onlyvisible --name '^frm_progress$' >/dev/null &&
    fail "the progress window stayed after CANCEL"
sleep 1
xdotool search --onlyvisible --name '^frm_dlg$' >/dev/null && fail "a message showed after CANCEL"
[ "$(md5sum <"$work/app/cardlist_off.csv")" = "$cards_before" ] ||
    fail "the card list changed after CANCEL"
[ -e "$work/app/qnd.ini" ] && grep -q '^DataVer=' "$work/app/qnd.ini" &&
    fail "a data version was recorded after CANCEL"

click 481 11
for _ in $(seq 50); do kill -0 "$quendle" 2>/dev/null || break; sleep 0.1; done
kill -0 "$quendle" 2>/dev/null && fail "the close button did not end Quendle after the update"
wait "$quendle" || fail "Quendle exited with an error: $(cat "$work/quendle.log")"
echo "desktop update case passed"
