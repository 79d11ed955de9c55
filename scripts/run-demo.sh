#!/usr/bin/env bash
# Tries Quendle out on the sample data, with the online update served from
# this machine:
#   scripts/run-demo.sh BUILD_DIR PORT
# BUILD_DIR is a build configured with
# -DQUENDLE_UPDATE_URL=http://127.0.0.1:PORT/ (make run does that).
#
# Each run starts afresh: BUILD_DIR/demo/ becomes a copy of BUILD_DIR/app/
# (the executable and the sample data, no qnd.ini), so the first activation
# finds the sample update folder BUILD_DIR/update-site/ newer, asks, downloads
# and reports. That folder is served on 127.0.0.1:PORT while Quendle runs;
# the server's request log goes to BUILD_DIR/demo-server.log.
#
# QUENDLE_DEMO_EXE=PATH runs PATH in the try-out folder instead of the built
# quendle; it exists to check this script without a display.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR PORT" >&2
  exit 2
fi
build=$1
port=$2
app=$build/app
site=$build/update-site
demo=$build/demo
log=$build/demo-server.log
exe=${QUENDLE_DEMO_EXE:-$app/quendle}

fail() {
  echo "run-demo: $*" >&2
  exit 1
}

[[ $port =~ ^[0-9]+$ ]] && [ "$port" -ge 1 ] && [ "$port" -le 65535 ] ||
  fail "PORT must be a number from 1 to 65535, not '$port'"
[ -x "$exe" ] || fail "$exe is missing; build Quendle first (make build)"
[ -f "$site/qnd/newest.dat" ] || fail "$site holds no update folder; build first (make build)"

url="http://127.0.0.1:$port/"
configured=$(sed -n 's/^QUENDLE_UPDATE_URL:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
if [ -n "$configured" ] && [ "$configured" != "$url" ]; then
  echo "run-demo: warning: $build was built against $configured, not $url;" \
       "the update will find no server" >&2
fi

# The server would fail on a taken port too, but only into its log.
if ! python3 - "$port" <<'EOF'
import socket, sys
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)  # as http.server does
try:
    s.bind(("127.0.0.1", int(sys.argv[1])))
except OSError:
    sys.exit(1)
EOF
then
  fail "port $port on 127.0.0.1 is taken; free it or choose another (make run UPDATE_PORT=N)"
fi

rm -rf "$demo"
mkdir -p "$demo"
cp -a "$app/." "$demo/"
rm -f "$demo/qnd.ini"
if [ -n "${QUENDLE_DEMO_EXE:-}" ]; then
  cp "$exe" "$demo/quendle"
fi

python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site" >"$log" 2>&1 &
server=$!
stop_server() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
}
trap stop_server EXIT
# Exiting on these runs the EXIT trap too, so Ctrl-C also stops the server.
trap 'exit 130' INT
trap 'exit 143' TERM

server_answers() {
  python3 -c '
import sys, urllib.request
# Straight to 127.0.0.1, whatever proxy the environment names.
urllib.request.build_opener(urllib.request.ProxyHandler({})).open(sys.argv[1], timeout=1)
' "${url}qnd/newest.dat" 2>/dev/null
}
# Quendle asks for the version file as soon as it is activated.
answered=
for _ in $(seq 50); do
  kill -0 "$server" 2>/dev/null || break
  if server_answers; then
    answered=yes
    break
  fi
  sleep 0.1
done
if [ -z "$answered" ]; then
  cat "$log" >&2
  fail "the update server on port $port did not answer"
fi

echo "run-demo: serving $site at $url (log: $log)"
# A proxy named by the environment must not stand between Quendle and the
# local server.
no_proxy=127.0.0.1${no_proxy:+,$no_proxy} NO_PROXY=127.0.0.1${NO_PROXY:+,$NO_PROXY} "$demo/quendle"
