#!/usr/bin/env bash
# The keystroke on a real X server: Xvfb and openbox on a free display, the
# release build's x_keystroke_bench on it, both stopped at the end.
#   x_keystroke_bench.sh BUILD_DIR
set -euo pipefail

build=$1
bench="$build/bench/x_keystroke_bench"
[ -x "$bench" ] || { echo "no $bench: build the bench first" >&2; exit 2; }

artefact=/dev/null # no screenshot to keep
# shellcheck source=../tests/desktop/desktop_session.sh
source "$(dirname "$0")/../tests/desktop/desktop_session.sh"
start_x_display
QT_QPA_PLATFORM=xcb "$bench" 2>"$work/bench.log" || fail "x_keystroke_bench failed"
