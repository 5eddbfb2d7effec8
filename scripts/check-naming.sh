#!/usr/bin/env bash
# The README's naming rule over the project's own sources: clang-tidy's
# readability-identifier-naming (configured in .clang-tidy) on every translation unit of the
# build's compile_commands.json under the project's folders, generated sources left out. Any
# violation fails. Usage: scripts/check-naming.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
if [ ! -f "$build/compile_commands.json" ]; then
  echo "check-naming: нет $build/compile_commands.json: сначала соберите проект" >&2
  exit 2
fi
jobs="${JOBS:-$(nproc)}"
start=$SECONDS
# run-clang-tidy takes the files to check as a regular expression over the database.
files="^$root/(app|backtest|bench|calc|cli|estimate|platform|problem|qtplatform|tests)/.*\\.cpp\$"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy -quiet -p "$build" -j "$jobs" -extra-arg=-Wno-unknown-warning-option "$files" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ] || grep -q 'error: ' "$log"; then
  grep -E '(warning|error): ' "$log" | sort -u >&2 || cat "$log" >&2
  echo "check-naming: имена не по правилу README (выше); $((SECONDS - start)) с" >&2
  exit 1
fi
echo "check-naming: имена по правилу, $((SECONDS - start)) с"
