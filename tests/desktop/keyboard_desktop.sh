#!/usr/bin/env bash
# Every function of Quendle from the keyboard alone, on a real X server:
# not one pointer event is sent. Types a keyword, goes down to the results
# and copies the card, copies the card text from the text view, switches both
# lamps, opens the settings dialog by both its keys and leaves it by Return
# (saved) and Escape (not saved), quits with Ctrl+Q and, in further starts,
# with Ctrl+W, and minimises with Ctrl+M. Checks each step on a screenshot, the clipboard or
# qnd.ini; the focus must show wherever it is.
#
#   keyboard_desktop.sh APP_DIR ARTEFACT_PNG
set -euo pipefail

app_dir=$1
artefact=$2
source "$(dirname "$0")/desktop_session.sh"

unset QT_QPA_PLATFORM
start_x_display
start_in_app_dir keys
ini="$work/app-keys/qnd.ini"

# The keyword box has the focus at start; the card is drawn once found.
xdotool type --delay 100 'edge'
wait_for_pixel 288 40 ee6666 "the red first segment of Lantern Edge's top bar"
expect_pixel 9 80 9a988d "the selected row, without the list's focus mark"

# Down: the list has the focus, its dotted rectangle on the selected row.
xdotool key Down
wait_for_pixel 9 80 656772 "the focus rectangle's first dot on the selected row"
clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null; }
xdotool key ctrl+c
wait_until "Ctrl+C on the row copied no card" sh -c "timeout 5 xclip -o -selection clipboard 2>/dev/null | head -1 | grep -q 'Lantern Edge'"
row_copy=$(clipboard)

# Tab: the text view, with its focus mark over the unfocused picture.
expect_pixel 246 217 7e7c74 "the text view's corner, unfocused"
xdotool key Tab
wait_for_pixel 246 217 ffffff "the text view's focus mark"
expect_pixel 9 80 9a988d "the selected row once the list lost the focus"
printf 'stale' | xclip -selection clipboard
xdotool key ctrl+a ctrl+c
wait_until "Ctrl+A, Ctrl+C in the text view copied nothing" sh -c "timeout 5 xclip -o -selection clipboard 2>/dev/null | grep -q 'Lantern Edge'"
[ "$(clipboard)" = "$row_copy" ] ||
    fail "the row's copy and the text view's differ: '$row_copy' / '$(clipboard)'"
# A key that is not the view's own still takes the user back to the keyword.
xdotool key BackSpace
wait_for_pixel 246 217 7e7c74 "the text view's corner once the focus left"

# The lamps: lit on the screen and saved.
expect_pixel 15 38 e5e2d4 "the Online lamp, off"
xdotool key alt+o
wait_for_pixel 15 38 98aef5 "the lit Online lamp"
wait_until "Alt+O did not save Online=1" grep -q '^Online=1' "$ini"
xdotool key alt+t
wait_for_pixel 68 38 f5df98 "the lit ONTOP lamp"
wait_until "Alt+T did not save StayOnTop=1" grep -q '^StayOnTop=1' "$ini"
xdotool key alt+t
wait_for_pixel 68 38 e5e2d4 "the ONTOP lamp, off again"
mkdir -p "$(dirname "$artefact")"
cp "$shot" "$artefact"

# The settings dialog: Ctrl+, opens it, Shift+Tab goes from the first box to
# the last (noScrollBar), whether the update's box is there or disabled,
# Space changes it, Return saves; Alt+C opens it again and Escape leaves it
# unsaved.
dialog_shown() { xdotool search --onlyvisible --name '^config$' >/dev/null 2>&1; }
xdotool key ctrl+comma
wait_until "Ctrl+, did not open the settings dialog" dialog_shown
xdotool key shift+Tab space Return
wait_until "Return did not close the settings dialog" sh -c '! xdotool search --onlyvisible --name "^config\$" >/dev/null 2>&1'
wait_until "Return did not save noScrollBar=1" grep -q '^noScrollBar=1' "$ini"
xdotool key alt+c
wait_until "Alt+C did not open the settings dialog" dialog_shown
xdotool key shift+Tab space Escape
wait_until "Escape did not close the settings dialog" sh -c '! xdotool search --onlyvisible --name "^config\$" >/dev/null 2>&1'
grep -q '^noScrollBar=1' "$ini" || fail "Escape saved the settings"

xdotool key ctrl+q
ended_by() {
    for _ in $(seq 100); do kill -0 "$quendle" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$quendle" 2>/dev/null && fail "$1 did not end Quendle"
    wait "$quendle" || fail "Quendle exited with an error after $1: $(cat "$work/quendle.log")"
}
ended_by Ctrl+Q

start_in_app_dir close
xdotool key ctrl+w
ended_by Ctrl+W

# Ctrl+M minimises: the window manager holds the window as an icon. Getting
# it back is the window manager's (its task list, Alt+Tab).
start_in_app_dir minimise
xdotool key ctrl+m
iconic() { xprop -id "$window" WM_STATE 2>/dev/null | grep -q 'Iconic'; }
wait_until "Ctrl+M did not minimise the window" iconic
echo "keyboard desktop test passed"
