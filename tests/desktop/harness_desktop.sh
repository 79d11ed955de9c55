#!/usr/bin/env bash
# The desktop tests' own waiting, against the faults seen on loaded
# machines: an X call that never returns is stopped and polled again, a wait
# ends at its bound with a message naming the hung command, and an openbox
# that cannot open the display is started again. Stand-ins for openbox and
# xprop, first on PATH, fail once each and then run the real programs.
#
#   harness_desktop.sh ARTEFACT_PNG
set -euo pipefail

artefact=$1
source "$(dirname "$0")/desktop_session.sh"

check() {
    local message=$1
    shift
    "$@" || fail "$message"
}

# 1. A hung command is stopped after its bound, with what it started.
hang() {
    sleep 300 &
    echo $! >"$work/child"
    wait
}
started=$SECONDS
status=0
bounded 1 hang || status=$?
check "bounded gave status $status for a hung command, not 137" [ "$status" = 137 ]
check "bounded let a hung command run $((SECONDS - started)) s" [ $((SECONDS - started)) -le 5 ]
# Gone once the system has reaped it.
child_gone() { ! kill -0 "$(cat "$work/child")" 2>/dev/null; }
wait_seconds=5 wait_until "the hung command's child outlived it" child_gone
bounded 5 true || fail "bounded failed a command that succeeded"
status=0
bounded 5 false || status=$?
check "bounded gave status $status for false, not 1" [ "$status" = 1 ]

# 2. A wait whose command always hangs ends at its bound and says so.
started=$SECONDS
if wait_seconds=3 try_seconds=1 poll_until "the never server did not answer" sleep 300; then
    fail "a wait on a command that hangs succeeded"
fi
check "the wait took $((SECONDS - started)) s, not about 3" [ $((SECONDS - started)) -le 8 ]
check "the message '$poll_failure' does not name the hung try" \
    grep -q "the never server did not answer within 3 s (the last try of 'sleep 300' hung and was stopped after 1 s)" <<<"$poll_failure"

# 3. The first openbox cannot open the display, and the first xprop asking
# the second, real one whether it has taken the display hangs: the display
# still comes up.
stand_ins="$work/stand-ins"
mkdir "$stand_ins"
real_openbox=$(command -v openbox)
real_xprop=$(command -v xprop)
cat >"$stand_ins/openbox" <<EOF
#!/bin/sh
if mkdir "$work/openbox-failed" 2>/dev/null; then
    echo "Openbox-Message: Failed to open the display from the DISPLAY environment variable." >&2
    exit 1
fi
touch "$work/openbox-started"
exec "$real_openbox" "\$@"
EOF
cat >"$stand_ins/xprop" <<EOF
#!/bin/sh
[ -e "$work/openbox-started" ] && mkdir "$work/xprop-hung" 2>/dev/null && exec sleep 300
exec "$real_xprop" "\$@"
EOF
chmod +x "$stand_ins/openbox" "$stand_ins/xprop"
started=$SECONDS
try_seconds=2 PATH="$stand_ins:$PATH" start_x_display 2>"$work/notes.txt"
cat "$work/notes.txt" >&2
check "the stand-in openbox did not fail once" [ -d "$work/openbox-failed" ]
check "the stand-in xprop did not hang once" [ -d "$work/xprop-hung" ]
check "the failed openbox was not reported with its log" \
    grep -q "note: try 1: openbox did not start: it exited: .*Failed to open the display" "$work/notes.txt"
check "the display that came up does not answer" xdpyinfo >/dev/null
check "openbox is not the window manager on $DISPLAY" window_manager_running
echo "display up in $((SECONDS - started)) s after one failed openbox and one hung xprop"
echo "harness run passed"
