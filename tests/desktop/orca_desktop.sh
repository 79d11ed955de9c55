#!/usr/bin/env bash
# Orca itself reading Quendle on a real X server, its speech logged instead
# of spoken: the window and the keyword box at start-up, the list's count and
# the row that Down reaches, the card text from its first line, and, with
# the online update on and no server, the failure message with its text.
#
#   orca_desktop.sh APP_DIR ARTEFACT_PNG [UPDATE_URL]
#
# A build without an update address (no UPDATE_URL) tries no update, and the
# failure message is left out.
#
# Runs in a network namespace of its own: the build's update address finds
# no server there, whatever runs on the machine.
set -euo pipefail

source "$(dirname "$0")/private_network.sh"

app_dir=$1
artefact=$2
update_url=${3:-}
source "$(dirname "$0")/desktop_session.sh"

unset QT_QPA_PLATFORM
start_x_display
start_accessibility_bus
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1

# Orca starts only where no other Orca of the same user runs (an earlier
# run's, just ended, may take a moment to be gone).
no_orca() { ! pgrep -u "$(id -u)" -x orca >/dev/null; }
wait_until "an Orca already runs for this user ($(pgrep -a -u "$(id -u)" -x orca || true)); this test starts its own" no_orca
# Orca's debug file is block-buffered unless it is a terminal: it writes to
# the terminal of script(1), which copies each line to the log at once.
speech="$work/orca-speech.txt"
script -qfec "orca --disable=speech --debug-file=/dev/tty" "$speech" >/dev/null 2>"$work/orca.log" &
terminal=$!
pids+=($terminal)
# Polls for up to a minute: Orca takes some seconds to start on a busy machine.
wait_long() {
    local message=$1
    shift
    for _ in $(seq 600); do
        "$@" && return 0
        sleep 0.1
    done
    fail "$message: $(grep -a 'SPEECH OUTPUT' "$speech" | tail -20)"
}
orca_said() { grep -a -q -F "SPEECH OUTPUT: '$1" "$speech"; }
wait_long "Orca did not start" grep -a -q 'ORCA: Startup complete' "$speech"
# Orca is ended before the rest, and its terminal waited for, which reaps
# it: an Orca left to the system to reap keeps the next one from starting.
orca_pid=$(pgrep -P "$terminal")
end_orca() {
    kill "$orca_pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$terminal" 2>/dev/null || break; sleep 0.1; done
    cleanup
}
trap end_orca EXIT

start_in_app_dir orca
wait_long "Orca did not read the keyword box" orca_said 'キーワード text.'
xdotool type --delay 100 'edge'
# The typed keyword's card is drawn once found.
wait_for_pixel 288 40 ee6666 "the red first segment of Lantern Edge's top bar"
xdotool key Down
wait_long "Orca did not read the list's count" orca_said 'results, 1.'
wait_long "Orca did not read the row Down reached" orca_said 'No.1024 ＳＳ SA Lantern Edge.'
xdotool key Tab
wait_long "Orca did not read the card text view" orca_said 'card text read only text.'
wait_long "Orca did not read the card text from its first line" orca_said 'Lantern Edge.'
xdotool key ctrl+q
for _ in $(seq 100); do kill -0 "$quendle" 2>/dev/null || break; sleep 0.1; done
kill -0 "$quendle" 2>/dev/null && fail "Ctrl+Q did not end Quendle"

# The online update with no server: the failure message, read with its text.
if [ -z "$update_url" ]; then
    echo "Orca desktop test passed (a build without an update: no failure message to read)"
    exit 0
fi
mkdir "$work/app-failure"
cp "$app_dir/quendle" "$app_dir"/*.csv "$work/app-failure/"
printf '[qnd]\r\nOnlineUpdate=1\r\n' >"$work/app-failure/qnd.ini"
start_quendle "$work/app-failure/quendle"
wait_long "Orca did not read the failure message" orca_said 'サーバーからの応答がありません。'
grep -a -q 'alert Quendle' "$speech" || fail "Orca did not read the message as an alert"
xdotool key Return
wait_long "Orca did not return to the window after the message" \
    sh -c "grep -a 'SPEECH OUTPUT' '$speech' | tail -3 | grep -q 'Quendle frame'"
echo "Orca desktop test passed"
