#!/usr/bin/env bash
# Quendle started where the system gives little: under address-space limits
# (ulimit -v) and with threads refused (a limit of processes, as a user of
# its own, since the limit does not bind root). Each start ends one of two
# ways within a bounded time: the window comes up and its close button ends
# the program with exit code 0, or the program ends by itself with exit code
# 71 and a line on stderr saying why (Quendle's own, or Qt's when it could
# not load its window-system platform). Never a signal, never a wait without
# end.
#
#   low_memory_desktop.sh APP_DIR [SANITIZED]
#
# SANITIZED (ON for a sanitizer build) leaves out the address-space limits:
# that allocator ends the process when a limit refuses it memory.
set -euo pipefail

app_dir=$1
sanitized=${2:-OFF}
artefact=/dev/null
source "$(dirname "$0")/desktop_session.sh"

unset QT_QPA_PLATFORM
start_x_display
# Another user starts Quendle below: it must reach the program and its data.
chmod 755 "$work"
fresh_app_dir "$work/app"
chmod -R a+rX "$work/app"
# The leak check at the end needs a thread of its own, which these starts
# refuse it.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

no_memory_line='メモリが足りません。カードデータは元のままです。'
no_threads_line='quendle: スレッドを作れないため、ウィンドウを開けません。'
no_platform_line='This application failed to start because no Qt platform plugin could be initialized.*'

# Starts COMMAND... and sets `outcome` to "window" (it came up and its close
# button ended it with 0) or "refused" (it ended by itself with 71 and said
# why); fails otherwise. The window is looked for every 50 ms
# for 30 s: a slow machine starts it in well under that.
start_and_see() {
    local label=$1
    shift
    start_quendle "$@"
    window=
    for _ in $(seq 600); do
        window=$(xdotool search --onlyvisible --name '^Quendle$' 2>/dev/null | head -1) || true
        [ -n "$window" ] && break
        kill -0 "$quendle" 2>/dev/null || break
        sleep 0.05
    done
    if [ -n "$window" ]; then
        local geometry
        geometry=$(xwininfo -id "$window")
        left=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$geometry")
        top=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$geometry")
        close_quendle
        outcome=window
    else
        kill -0 "$quendle" 2>/dev/null && fail "$label: no window and no end within 30 s"
        local code=0
        wait "$quendle" || code=$?
        [ "$code" = 71 ] || fail "$label: ended with $code: $(cat "$work/quendle.log")"
        grep -qx -e "$no_memory_line" -e "$no_threads_line" -e "$no_platform_line" "$work/quendle.log" ||
            fail "$label: ended with 71 but did not say why: $(cat "$work/quendle.log")"
        outcome=refused
    fi
    echo "$label: $outcome"
}

# --- address space -------------------------------------------------------
# From less than the start needs to more than enough; the ones between may
# go either way, as long as it is one of the two.
if [ "$sanitized" != ON ]; then
    for kib in 120000 180000 250000 350000 500000 800000; do
        start_and_see "ulimit -v $kib" bash -c "ulimit -v $kib && exec '$work/app/quendle'"
        case $kib in
        120000) [ "$outcome" = refused ] || fail "at $kib KiB the start cannot have fitted" ;;
        800000) [ "$outcome" = window ] || fail "at $kib KiB the window must come up" ;;
        esac
    done
fi

# --- threads refused -----------------------------------------------------
# As root, a user id of its own (no other process counts against its
# limit); as anyone else, this user, with room for N more tasks than it
# runs now.
if [ "$(id -u)" = 0 ]; then
    uid=$((60000 + $$ % 5000))
    while getent passwd "$uid" >/dev/null || pgrep -u "$uid" >/dev/null; do uid=$((uid + 1)); done
    as_user=(setpriv --reuid="$uid" --regid="$uid" --clear-groups)
    base=0
else
    as_user=()
    base=$(ps -L -u "$(id -u)" --no-headers | wc -l)
fi
mkdir -m 700 "$work/runtime-other"
[ "$(id -u)" = 0 ] && chown "$uid" "$work/runtime-other"
# One task (the process itself): no thread at all, and Qt's X platform reads
# its events on a thread of its own. Four: the window's three and the main
# thread, none for the search. Twelve: the search takes some, and quitting
# once waited for a paint thread that never came.
for tasks in 1 4 8 12; do
    start_and_see "$tasks tasks" env XDG_RUNTIME_DIR="$work/runtime-other" \
        "${as_user[@]}" prlimit --nproc=$((base + tasks)) "$work/app/quendle"
    case $tasks in
    1) [ "$outcome" = refused ] || fail "with no thread to be had the window cannot have come" ;;
    *) [ "$outcome" = window ] || fail "with $tasks tasks the window must come up" ;;
    esac
done
echo "low memory and few threads: passed"
