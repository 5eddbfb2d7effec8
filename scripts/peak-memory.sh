#!/usr/bin/env bash
# Peak memory of kelvora-solve on a generated problem of N securities (default 2000), against
# the solver's working storage: for --method design four N x N matrices of extended values,
# 16 bytes each in memory; for --method fast (the default above 100 securities) one such
# matrix and one of doubles. With "long", every number is written with about 100 digits, the
# longest texts a field may hold. Needs GNU time (Debian package "time").
#   scripts/peak-memory.sh [SOLVE] [N] [short|long] [design|fast]
set -euo pipefail
solve="${1:-build/cli/kelvora-solve}"
n="${2:-2000}"
digits="${3:-short}"
method="${4:-$([ "$n" -gt 100 ] && echo fast || echo design)}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Symmetric and diagonally dominant, so that the elimination needs no row exchange.
awk -v n="$n" -v long="$([ "$digits" = long ] && echo 1 || echo 0)" '
  function put(x, last) { printf(long ? "%.96f%s" : "%.6g%s", x, last ? "\n" : " ") }
  function cov(i, j,  a, b) {
    if (i == j) return n + (i % 97) / 97
    a = i < j ? i : j; b = i < j ? j : i
    return ((a * 7919 + b * 104729) % 2001 - 1000) / 1000
  }
  BEGIN {
    print n; put(0.15, 1)
    for (i = 1; i <= n; i++) put(0.01 + (i % 29) / 100, i == n)
    for (r = 1; r <= n; r++) for (c = 1; c <= n; c++) put(cov(r, c), c == n)
  }' > "$work/problem.txt"

/usr/bin/time -v "$solve" --separator . --method "$method" "$work/problem.txt" > "$work/out.txt" 2> "$work/time.txt" ||
  { cat "$work/time.txt" >&2; exit 1; }
peak_kib="$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")"
wall="$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' "$work/time.txt")"
awk -v n="$n" -v peak="$peak_kib" -v wall="$wall" -v file="$(stat -c %s "$work/problem.txt")" \
    -v digits="$digits" -v method="$method" 'BEGIN {
  storage = method == "design" ? 4 * n * n * 16 : n * n * (16 + 8)
  printf "N = %d (%s numbers, file %.1f MB, --method %s), wall %s\n", n, digits, file / 1e6, method, wall
  printf "peak resident %.1f MB; solver storage %.1f MB; ratio %.3f\n",
         peak * 1024 / 1e6, storage / 1e6, peak * 1024 / storage
}'
