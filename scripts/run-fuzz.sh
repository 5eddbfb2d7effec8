#!/usr/bin/env bash
# Runs every fuzz target in FUZZ_DIR for a bounded time on its committed corpus under
# CORPUS_DIR/<target>/. New inputs go to a scratch folder, so the committed corpus stays as
# it is; a crash, a leak, a sanitizer report or a timeout leaves its input in
# build-fuzz/artifacts/ and fails the run.
# Usage: scripts/run-fuzz.sh FUZZ_DIR CORPUS_DIR [SECONDS per target, default 25]
set -euo pipefail
fuzz_dir=$1
corpus_dir=$2
seconds=${3:-25}
artifacts="$(dirname "$fuzz_dir")/../artifacts"
mkdir -p "$artifacts"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
status=0
for corpus in "$corpus_dir"/*/; do
  target="$(basename "$corpus")"
  mkdir -p "$scratch/$target"
  echo "== $target: ${seconds} s"
  if ! "$fuzz_dir/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
      "$scratch/$target" "$corpus" >"$scratch/$target.log" 2>&1; then
    tail -n 60 "$scratch/$target.log"
    echo "$target: FAILED (input in $artifacts)"
    status=1
  else
    grep -E '^stat::number_of_executed_units' "$scratch/$target.log" || true
  fi
done
exit $status
