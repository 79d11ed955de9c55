#!/usr/bin/env bash
# run_fuzzer.sh BINARY SEED_DIR SECONDS: replays the seeds, then fuzzes for a
# bounded time. New inputs land in a temporary folder that is removed after.
set -euo pipefail
bin=$1 seeds=$2 seconds=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/artifacts"
"$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
  "$work/corpus" "$seeds" || {
  status=$?
  for f in "$work"/artifacts/*; do
    [ -e "$f" ] || continue
    echo "crashing input $f:"; od -A x -t x1z "$f" | head -40
  done
  exit $status
}
