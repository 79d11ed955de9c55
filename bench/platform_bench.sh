#!/usr/bin/env bash
# Native Wayland beside XWayland, measured side by side in one headless
# weston session with XWayland (weston starts the X server at the first X
# client, as a desktop that starts XWayland on demand does): for each start,
# the milliseconds from launch until the window system showed the main
# window and until its first picture was painted, the program's resident
# memory, and the X server's resident memory once it runs. Rounds alternate
# between the two platforms; the first X start, which pays for starting the
# X server, is shown apart.
#
#   platform_bench.sh BUILD_DIR [ROUNDS]
set -euo pipefail

build=$1
rounds=${2:-9}
probe="$build/bench/platform_probe"
[ -x "$probe" ] || { echo "no $probe: build the bench first" >&2; exit 2; }

artefact=/dev/null # no screenshot to keep
# shellcheck source=../tests/desktop/desktop_session.sh
source "$(dirname "$0")/../tests/desktop/desktop_session.sh"
start_weston_with_xwayland bench --use-pixman

mkdir "$work/app"
cp "$build"/app/*.csv "$work/app/"
printf '[qnd]\r\nOnlineUpdate=0\r\n' >"$work/app/qnd.ini"

# One start: run PLATFORM; appends "<exposed> <painted> <rss>" to its file.
start() {
    local platform=$1 line
    line=$(env ${QND_BENCH_ENV:-} WAYLAND_DISPLAY="$socket" DISPLAY="$display" QT_QPA_PLATFORM="$platform" \
        QND_LAUNCHED_NS="$(date +%s%N)" "$probe" "$work/app/" 2>>"$work/probe.log") ||
        fail "the probe failed on $platform"
    echo "${line#* }" >>"$work/$platform"
}
xserver_rss() {
    local pid
    pid=$(pgrep -P "$weston_pid" -x Xwayland | head -1) || true
    [ -n "$pid" ] && awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" || echo 0
}

rss_before=$(xserver_rss)
start xcb
mv "$work/xcb" "$work/first_xcb"
rss_x=$(xserver_rss)
for _ in $(seq "$rounds"); do
    start wayland
    start xcb
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column_median() { awk -v c="$2" '{ print $c }' "$work/$1" | median; }

printf 'starts per platform: %s (after one first X start)\n\n' "$rounds"
printf '%-26s %12s %12s %14s\n' "" "exposed ms" "painted ms" "program KiB"
for platform in wayland xcb; do
    printf '%-26s %12s %12s %14s\n' "$platform (median)" "$(column_median "$platform" 1)" \
        "$(column_median "$platform" 2)" "$(column_median "$platform" 3)"
done
read -r fx fp fr <"$work/first_xcb"
printf '%-26s %12s %12s %14s\n' "xcb, first X client" "$fx" "$fp" "$fr"
printf '\nX server (Xwayland) resident: %s KiB before the first X client, %s KiB after it\n' \
    "$rss_before" "$rss_x"
awk -v w="$(column_median wayland 2)" -v x="$(column_median xcb 2)" -v f="$fp" 'BEGIN {
    printf "ratios to painted: xcb / wayland %.2f, first xcb / wayland %.2f\n", x / w, f / w }'
