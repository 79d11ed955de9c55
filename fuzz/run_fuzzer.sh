#!/usr/bin/env bash
# run_fuzzer.sh BINARY SEED_DIR SECONDS CRASH_DIR: replays the seeds, then
# fuzzes for a bounded time. New inputs land in a temporary folder that is
# removed after; an input that crashes, leaks or times out is kept in
# CRASH_DIR (in the build folder), where the next run replaces it.
set -euo pipefail
bin=$1 seeds=$2 seconds=$3 crashes=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus"
rm -rf "$crashes"
mkdir -p "$crashes"
"$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
  -print_final_stats=1 -artifact_prefix="$crashes/" \
  "$work/corpus" "$seeds" || {
  status=$?
  for f in "$crashes"/*; do
    [ -e "$f" ] || continue
    echo "crashing input $f:"; od -A x -t x1z "$f" | head -40
  done
  exit $status
}
