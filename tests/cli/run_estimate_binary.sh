#!/bin/sh
# Runs the real kelvora-estimate piped into kelvora-solve, and its exit codes.
set -u
estimate="$1"
solve="$2"
examples="$3"
fail() { echo "FAIL: $*"; exit 1; }

out="$("$estimate" "$examples/eu-stock-markets.csv" | "$solve" -)" || fail "pipe exit $?"
echo "$out" | grep -q '^risk	0\.' || fail "pipe printed: $out"
[ "$(echo "$out" | wc -l)" -eq 5 ] || fail "pipe printed: $out"
out="$("$estimate" --shrink --target 0.15 - < "$examples/eu-stock-markets.csv" | "$solve" -)" ||
  fail "shrunk pipe exit $?"
echo "$out" | grep -q '^risk	0\.' || fail "shrunk pipe printed: $out"

out="$(printf 'A;B\n1;2\n' | "$estimate" - 2>/dev/null)"; code=$?
[ "$code" -eq 2 ] && [ -z "$out" ] || fail "one row: exit $code, printed: $out"
"$estimate" "$examples/missing.csv" >/dev/null 2>&1; code=$?
[ "$code" -eq 2 ] || fail "missing file: exit $code"
"$estimate" >/dev/null 2>&1; code=$?
[ "$code" -eq 2 ] || fail "no FILE: exit $code"
"$estimate" --version | grep -q '^kelvora-estimate [0-9]' || fail "--version"
echo "kelvora-estimate binary OK"
