#!/bin/sh
# Runs the real kelvora-solve: a file, standard input, and the exit codes of a bad and an
# unsolvable problem.
set -u
solve="$1"
examples="$2"
fail() { echo "FAIL: $*"; exit 1; }

expected="$(printf '1\t0.3409090909\n2\t0.3181818182\n3\t0.3409090909\nrisk\t0.1971386222')"
out="$("$solve" "$examples/three-securities.txt")" || fail "three-securities exit $?"
[ "$out" = "$expected" ] || fail "three-securities printed: $out"
out="$("$solve" - < "$examples/three-securities.txt")" || fail "stdin exit $?"
[ "$out" = "$expected" ] || fail "stdin printed: $out"

out="$(printf '1\n' | "$solve" - 2>/dev/null)"; code=$?
[ "$code" -eq 2 ] && [ -z "$out" ] || fail "bad count: exit $code, printed: $out"
"$solve" "$examples/singular-2x2.txt" >/dev/null 2>&1; code=$?
[ "$code" -eq 3 ] || fail "singular: exit $code"
"$solve" >/dev/null 2>&1; code=$?
[ "$code" -eq 2 ] || fail "no FILE: exit $code"
echo "kelvora-solve binary OK"
