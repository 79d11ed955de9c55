#!/usr/bin/env bash
# What a keystroke costs with Qt's accessibility bridge on, against off, at
# 100,000 and 1,000,000 cards: one Xvfb display with a private session bus,
# the AT-SPI bus and a listening reader (tests/desktop/atspi_reader.py, which
# asks for the name, role and description of everything it is told of, as a
# screen reader does). Rounds alternate between a start with the bridge on
# (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, as when a screen reader runs) and one
# with it off; each start times the keystroke of window_bench (the keyword
# box changed, searched, the grid refilled, the first card shown) at both
# sizes. Prints the medians and their ratio beside the limit.
#
#   accessibility_bench.sh BUILD_DIR [ROUNDS]
set -euo pipefail

build=$1
rounds=${2:-7}
probe="$build/bench/keystroke_probe"
[ -x "$probe" ] || { echo "no $probe: build the bench first" >&2; exit 2; }
limit=1.10

artefact=/dev/null # no screenshot to keep
# shellcheck source=../tests/desktop/desktop_session.sh
source "$(dirname "$0")/../tests/desktop/desktop_session.sh"
unset QT_QPA_PLATFORM
start_x_display
start_accessibility_bus
reader="$(dirname "$0")/../tests/desktop/atspi_reader.py"
"$reader" watch 36000 '^never$' >"$work/reader.txt" 2>"$work/reader.log" &
pids+=($!)
wait_until "the reader did not start listening" grep -q '^listening' "$work/reader.txt"

dirs=()
for cards in 100000 1000000; do
    "$probe" --make "$work/cards-$cards" "$cards"
    dirs+=("$work/cards-$cards")
done

for round in $(seq "$rounds"); do
    for bridge in off on; do
        if [ "$bridge" = on ]; then
            env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$probe" "${dirs[@]}" >"$work/run" 2>>"$work/probe.log"
        else
            env -u QT_LINUX_ACCESSIBILITY_ALWAYS_ON "$probe" "${dirs[@]}" >"$work/run" 2>>"$work/probe.log"
        fi
        awk -v b="$bridge" '$3 != b { exit 1 }' "$work/run" ||
            fail "round $round: the bridge was not $bridge: $(cat "$work/run")"
        sed "s/^/$bridge /" "$work/run" >>"$work/times"
    done
done
told=$(grep -c '^object:property-change:accessible-name|list|results' "$work/reader.txt" || true)
[ "$told" -gt 0 ] || fail "the reader was told of no search: the bridge sent nothing"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "keystroke with the accessibility bridge on and off ($rounds rounds of 21, medians, on $(nproc) cores; the reader was told of $told searches)"
for cards in 100000 1000000; do
    off=$(awk -v c="$cards" '$1 == "off" && $2 == c { print $3 }' "$work/times" | median)
    on=$(awk -v c="$cards" '$1 == "on" && $2 == c { print $3 }' "$work/times" | median)
    awk -v c="$cards" -v on="$on" -v off="$off" -v limit="$limit" 'BEGIN {
        ratio = on / off
        printf "  keystroke at %7d cards: on %.2f ms, off %.2f ms, ratio %.3f  <= %.2f %s\n",
            c, on, off, ratio, limit, (ratio <= limit ? "met" : "NOT MET")
    }'
done
