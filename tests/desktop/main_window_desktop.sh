#!/usr/bin/env bash
# Quendle in a real X server: a private Xvfb display with openbox as the
# window manager. Types a keyword, checks on a screenshot that the card was
# drawn and the window's corners cut, switches the Online lamp and checks
# qnd.ini, types a two-word query that no card holds as one keyword and checks
# that the result list shows the cards holding both words, then quits with
# the close button. Given an update folder, starts
# it again against a slow local update server: answers the question, drags
# the window partly off the screen and back while the progress window shows
# and checks that it was repainted, presses CANCEL and checks that nothing
# was stored and nothing said. Last, runs the demo's signed update as make
# run does (scripts/run-demo.sh on a copy of the build's app and update
# folder) and answers it through to the end. Keeps the last screenshots as
# artefacts.
#
#   main_window_desktop.sh APP_DIR ARTEFACT_PNG [SCALE [UPDATE_URL UPDATE_SITE]]
#
# SCALE (1 unless given) runs Quendle with QT_SCALE_FACTOR=SCALE: the window
# is then SCALE device pixels to each logical pixel, and every place below
# stays a logical one.
# UPDATE_URL is the address Quendle was built with; when it is an http URL
# of 127.0.0.1 the update case serves UPDATE_SITE there. The whole run takes
# place in a network namespace of its own, so that fixed port is free
# whatever else runs on the machine.
set -euo pipefail

source "$(dirname "$0")/private_network.sh"

app_dir=$1
artefact=$2
scale=${3:-1}
update_url=${4:-}
update_site=${5:-}
source "$(dirname "$0")/desktop_session.sh"

unset QT_QPA_PLATFORM
start_x_display

fresh_app_dir "$work/app"
start_quendle "$work/app/quendle"

find_window
snap
expect_cut_corners
find_card_and_switch_online "$work/app/qnd.ini"

# --- a query ---------------------------------------------------------------
# "rx mt2" stands in no card line; three cards hold both words (RX-9 ライフル
# and two whose top bars hold an r and an X, all of set MT2), so the grid
# shows three rows, the first one selected, and no fourth.
# The pixels of row ROW (0 first) of the result list that are not of the
# colour BG, over the band of its texts.
row_text_pixels() {
    local row_top=$((80 + 36 * $1))
    convert "$shot" -crop $((200 * scale))x$((30 * scale))+$((8 * scale))+$(((row_top + 3) * scale)) +repage \
        -fill white +opaque "#$2" -fill black -opaque "#$2" -format '%[fx:round(mean*w*h)]' info:
}
query_rows_shown() {
    snap
    [ "$(pixel 12 83)" = 9a988d ] || return 1
    [ "$(row_text_pixels 0 9a988d)" -gt 10 ] || return 1
    [ "$(row_text_pixels 1 d6d4c4)" -gt 10 ] || return 1
    [ "$(row_text_pixels 2 d6d4c4)" -gt 10 ] || return 1
    [ "$(row_text_pixels 3 d6d4c4)" -eq 0 ]
}
click 100 60
xdotool key ctrl+a
xdotool type --delay 100 'rx mt2'
wait_until "typing the query 'rx mt2' did not fill three rows of the result list" query_rows_shown
cp "$shot" "${artefact%.png}_query.png"
close_quendle
echo "desktop run passed; screenshots in $artefact and ${artefact%.png}_query.png"

# --- a slow update, cancelled --------------------------------------------
port=$(sed -n 's|^http://127\.0\.0\.1:\([0-9]*\)/$|\1|p' <<<"$update_url")
if [ -z "$port" ] || [ ! -f "$update_site/qnd/newest.dat" ]; then
    echo "update case not run: no update folder, or built against '$update_url', not http://127.0.0.1:PORT/" >&2
    exit 0
fi
# The server prints its first line once it listens.
server_listening() { grep -q '^[0-9]' "$work/server.log"; }
start_server server server_listening -- python3 "$(dirname "$0")/../support/http_test_server.py" \
    --root "$update_site" --log "$work/requests.log" --port "$port" --serve-slowly 3000
slow_server=$server_pid

rm -f "$work/app/qnd.ini" # the defaults: the update runs at the first activation
cards_before=$(md5sum <"$work/app/cardlist_off.csv")
start_quendle "$work/app/quendle"
find_window
question=$(timeout 20 xdotool search --sync --onlyvisible --name '^frm_dlg$' | head -1) ||
    fail "the update's question did not appear"
xdotool windowactivate --sync "$question" key Return
progress=$(timeout 20 xdotool search --sync --onlyvisible --name '^frm_progress$' | head -1) ||
    fail "the progress window did not appear"

# Drag the window half off the screen and back: the half that was off must
# be drawn again, which only a window whose event loop runs does.
xdotool windowmove --sync "$window" -300 "$top"
sleep 0.3
xdotool windowmove --sync "$window" "$left" "$top"
sleep 0.5
kill -0 "$quendle" 2>/dev/null || fail "Quendle ended during the update"
xdotool search --onlyvisible --name '^frm_progress$' >/dev/null ||
    fail "the progress window was gone before the repaint was checked"
find_window
snap
cp "$shot" "${artefact%.png}_update.png"
expect_pixel 20 10 7e7c74 "the title strip, repainted during the update"
expect_pixel 100 60 d6d4c4 "the keyword box, repainted during the update"
expect_pixel 150 470 e5e2d4 "the body below CONFIG, repainted during the update"

# CANCEL, at the middle of the button (120, 92, 90 x 13) of the progress window.
pgeometry=$(xwininfo -id "$progress")
pleft=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$pgeometry")
ptop=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$pgeometry")
xdotool mousemove $((pleft + 165 * scale)) $((ptop + 98 * scale)) click 1
progress_gone() { ! xdotool search --onlyvisible --name '^frm_progress$' >/dev/null; }
poll_interval=0.05 wait_until "the progress window stayed after CANCEL" progress_gone
# The update is over once the window searches again. A message after CANCEL
# would have come up before that, and held the keys.
click 100 60
xdotool type --delay 100 'edge'
searched_or_message() {
    xdotool search --onlyvisible --name '^frm_dlg$' >/dev/null && return 0
    snap
    [ "$(pixel 288 40)" = ee6666 ]
}
wait_until "the window did not search again after CANCEL" searched_or_message
xdotool search --onlyvisible --name '^frm_dlg$' >/dev/null && fail "a message showed after CANCEL"
[ "$(md5sum <"$work/app/cardlist_off.csv")" = "$cards_before" ] ||
    fail "the card list changed after CANCEL"
[ -e "$work/app/qnd.ini" ] && grep -q '^DataVer=' "$work/app/qnd.ini" &&
    fail "a data version was recorded after CANCEL"

close_quendle
echo "desktop update case passed"

# --- the demo's signed update, as make run runs it ------------------------
kill "$slow_server"
wait "$slow_server" 2>/dev/null || true
demo_build="$work/demo-build"
mkdir "$demo_build"
cp -a "$app_dir" "$demo_build/app"
cp -a "$update_site" "$demo_build/update-site"
cp "$(dirname "$update_site")/CMakeCache.txt" "$demo_build/"
site_version_file="$demo_build/update-site/qnd/newest.dat"
grep -q '^signature ' "$site_version_file" || fail "the demo's update folder is not signed"
start_quendle bash "$(dirname "$0")/../../scripts/run-demo.sh" "$demo_build" "$port"
find_window
question=$(timeout 20 xdotool search --sync --onlyvisible --name '^frm_dlg$' | head -1) ||
    fail "the demo update's question did not appear"
xdotool windowactivate --sync "$question" key Return
version=$(head -1 "$site_version_file" | tr -d '\r')
demo_ini="$demo_build/demo/qnd.ini"
for _ in $(seq 100); do grep -q "^DataVer=$version" "$demo_ini" 2>/dev/null && break; sleep 0.1; done
grep -q "^DataVer=$version" "$demo_ini" 2>/dev/null ||
    fail "the demo's signed update did not record DataVer=$version"
finished=$(timeout 20 xdotool search --sync --onlyvisible --name '^frm_dlg$' | head -1) ||
    fail "the demo update's completion message did not appear"
xdotool windowactivate --sync "$finished" key Return
for f in cardlist_off.csv ex_list.csv revlist.csv card_history.txt; do
    cmp -s "$demo_build/demo/$f" "$demo_build/update-site/qnd/$f" ||
        fail "the demo's $f is not the signed update's"
done
close_quendle
echo "desktop demo update case passed"
