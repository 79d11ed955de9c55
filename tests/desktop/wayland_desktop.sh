#!/usr/bin/env bash
# The windows on Qt's own Wayland platform: a headless weston with its
# desktop shell on a white background without a panel, screenshots allowed
# (--debug), and the test program wayland_window_test as its client. The
# last screenshot of the main window is kept.
#
#   wayland_desktop.sh TEST_PROGRAM ARTEFACT_PNG
set -euo pipefail

program=$1
artefact=$2
source "$(dirname "$0")/desktop_session.sh"

make_runtime_dir
cat >"$work/weston.ini" <<'INI'
[shell]
background-color=0xffffffff
panel-position=none
locking=false
animation=none
startup-animation=none
INI
socket="qnd-wayland-$$"
weston_up() { [ -S "$XDG_RUNTIME_DIR/$socket" ] && grep -q 'desktop-shell' "$work/weston.log"; }
# The pixman renderer, since the headless backend's default draws nothing
# that a screenshot could show. weston logs to its standard error, which
# start_server keeps.
start_server weston weston_up -- weston --backend=headless-backend.so --use-pixman --debug \
    --config="$work/weston.ini" --socket="$socket" --idle-time=0
export WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland XDG_SESSION_TYPE=wayland
unset DISPLAY
export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# A sanitizer build: the leaks Qt's Wayland platform and Mesa leave at exit
# are told apart by the libraries on their full stacks (the later option
# wins).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"
mkdir -p "$(dirname "$artefact")"
QND_WAYLAND_ARTEFACT="$artefact" "$program" || fail "the Wayland window tests failed"
echo "Wayland run passed; screenshot in $artefact"
