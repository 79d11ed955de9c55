#!/usr/bin/env bash
# What a screen reader finds in Quendle on a real X server: a private session
# bus with the AT-SPI bus and its registry, Qt's bridge switched on as a
# desktop with a screen reader switches it on, and atspi_reader.py as the
# reader. Reads the names, roles and states of every control; hears the count
# of a search, the row that Down reaches, a lamp switched from the keyboard;
# then, against a local update server, hears the update's question, the
# progress window's text and the message at the end, and with the server
# gone, the failure message, each with its text.
#
#   accessibility_desktop.sh APP_DIR ARTEFACT_PNG UPDATE_URL UPDATE_SITE
#
# Runs in a network namespace of its own, so the build's fixed update port is
# free whatever else runs on the machine.
set -euo pipefail

source "$(dirname "$0")/private_network.sh"

app_dir=$1
artefact=$2
# Without an update address the build passes neither it nor the folder.
update_url=${3:-}
update_site=${4:-}
source "$(dirname "$0")/desktop_session.sh"
reader="$(dirname "$0")/atspi_reader.py"

unset QT_QPA_PLATFORM
start_x_display
start_accessibility_bus
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1

# --- the tree --------------------------------------------------------------
start_in_app_dir tree
click 100 60
xdotool type --delay 100 'edge'
heard() { # heard SECONDS PATTERN COMMAND...: the reader hears PATTERN
    local seconds=$1 pattern=$2
    shift 2
    "$reader" watch "$seconds" "$pattern" "$@" >"$work/heard.txt" 2>"$work/reader.log" ||
        fail "the reader did not hear /$pattern/ after $*: $(cat "$work/heard.txt")"
}
# The typed keyword's count, as the list's name tells it after the search.
# Lantern Edge, the one card holding the keyword: the list's name says so.
list_says_one() {
    "$reader" tree >"$work/tree.txt" 2>"$work/reader.log" && grep -q '^2|list|results, 1|' "$work/tree.txt"
}
wait_until "the list's name did not say one result" list_says_one
expect_line() { grep -q -- "$1" "$work/tree.txt" || fail "no $2 in the tree: $(cat "$work/tree.txt")"; }
expect_line '^1|frame|Quendle|' "main window"
expect_line '^2|check box|ONLINE||.*showing' "ONLINE lamp"
expect_line '^2|check box|ONTOP||.*showing' "ONTOP lamp"
expect_line '^2|push button|minimize|' "minimise button"
expect_line '^2|push button|quit|' "quit button"
expect_line '^2|push button|CONFIG|' "CONFIG button"
expect_line '^2|text|キーワード||.*editable.*focused' "focused keyword box"
expect_line '^2|list|results, 1|' "result list with its count"
expect_line '^3|list item|No\.1024 ＳＳ SA Lantern Edge||.*selected' "selected row named as it shows"
# The panel's values as the picture shows them; an empty value says its label.
for value in 'No\.1024' 'ＳＳ' 'Lantern Edge' 'HP' 'AP 1200' 'TP' 'MV' 'range 8' 'boxes 4 of 7' \
    'top bar red yellow yellow' 'left bar none' 'right bar none'; do
    expect_line "^2|label|$value|" "panel value /$value/"
done
expect_line '^2|text|card text||.*read-only' "card text view"
grep -q '|search|' "$work/tree.txt" && fail "the hidden search button is in the tree"

# Down from the keyword box: the list takes the focus and its row is told.
heard 10 '^focus:\|list item\|No\.1024 ＳＳ SA Lantern Edge\|' xdotool key Down
# A search from the keyboard: Ctrl+A selects the keyword, typing replaces it.
xdotool key shift+Tab
heard 10 'accessible-name\|list\|results, ([0-9]+|none)\|' xdotool type --delay 100 'mi'
# A lamp from the keyboard, told as a check box that changed.
heard 10 'state-changed:checked\|check box\|ONLINE\|\|1' xdotool key alt+o
"$reader" find 'check box' ONLINE >"$work/lamp.txt" 2>/dev/null
grep -q '^check box|ONLINE||checked' "$work/lamp.txt" || fail "ONLINE is not checked: $(cat "$work/lamp.txt")"
grep -q '^action|Toggle|Alt+O' "$work/lamp.txt" || fail "ONLINE has no toggle action: $(cat "$work/lamp.txt")"
# ... and its action, as a reader's command runs it.
heard 10 'state-changed:checked\|check box\|ONLINE\|\|0' "$reader" do 'check box' ONLINE Toggle

# The settings dialog: its four boxes by their captions, OK and CANCEL.
heard 10 'window:activate\|dialog\|config\|' xdotool key ctrl+comma
"$reader" tree >"$work/tree.txt" 2>"$work/reader.log" || fail "the tree could not be read"
for caption in オンラインアップデート キーワード入力時 アクティブ復帰時 スクロールバー; do
    expect_line "^2|check box|[^|]*$caption[^|]*||" "settings box /$caption/"
done
expect_line '^2|push button|OK|' "the settings dialog's OK"
expect_line '^2|push button|CANCEL|' "the settings dialog's CANCEL"
heard 10 'window:activate\|frame\|Quendle\|' xdotool key Escape
close_quendle

# --- the update's messages ---------------------------------------------------
port=$(sed -n 's|^http://127\.0\.0\.1:\([0-9]*\)/$|\1|p' <<<"$update_url")
if [ -z "$port" ] || [ ! -f "$update_site/qnd/newest.dat" ]; then
    echo "update messages not read: no update folder, or built against '$update_url', not http://127.0.0.1:PORT/" >&2
    echo "accessibility desktop test passed (without the update)"
    exit 0
fi
python3 "$(dirname "$0")/../support/http_test_server.py" --root "$update_site" \
    --log "$work/requests.log" --port "$port" --serve-slowly 1500 >"$work/server.out" 2>&1 &
server=$!
pids+=($server)
wait_until "the update server did not start on port $port" test -s "$work/server.out"

# Listens from before the program starts, since the question comes at once.
listen() { # listen SECONDS PATTERN: in the background, into heard.txt
    "$reader" watch "$1" "$2" >"$work/heard.txt" 2>"$work/reader.log" &
    watcher=$!
    wait_until "the reader did not start listening" grep -q '^listening' "$work/heard.txt"
}
heard_in_time() { # heard_in_time WHAT: the pattern of the last listen was heard
    wait "$watcher" || fail "$1 was not heard: $(cat "$work/heard.txt")"
}
mkdir "$work/app-update"
cp "$app_dir/quendle" "$app_dir"/*.csv "$work/app-update/"
listen 40 'window:activate\|alert\|Quendle\|最新のカードデータが存在します。\\nアップデートを行いますか？\|'
start_quendle "$work/app-update/quendle"
heard_in_time "the question, as an alert with its text,"
# The progress window's text, told as it changes.
listen 40 'accessible-description\|dialog\|Quendle\|.*を受信しています（[1-4]/4）'
xdotool key Return
heard_in_time "the progress window's text"
listen 60 'window:activate\|alert\|Quendle\|オンラインアップデートが完了しました。\|'
heard_in_time "the message at the end of the update"
xdotool key Return
close_quendle

# With the server gone: the failure message, with its text.
kill "$server"
wait "$server" 2>/dev/null || true
printf '[qnd]\r\nOnlineUpdate=1\r\n' >"$work/app-update/qnd.ini"
listen 60 'window:activate\|alert\|Quendle\|サーバーからの応答がありません。\\n接続できないか、応答が途絶えました。\|'
start_quendle "$work/app-update/quendle"
heard_in_time "the failure message, as an alert with its text,"
xdotool key Return
close_quendle
echo "accessibility desktop test passed"
