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

# The promises of the real binary: a failed write exits 1 (a full disk; a closed pipe, where
# the command would otherwise die of SIGPIPE), a read error of the device exits 2 naming it.
tmp="$(mktemp -d)" || fail "mktemp"
trap 'rm -rf "$tmp"' EXIT
"$estimate" "$examples/eu-stock-markets.csv" >/dev/full 2>"$tmp/err"; code=$?
[ "$code" -eq 1 ] && grep -q 'не удаётся записать задачу' "$tmp/err" ||
  fail "full disk: exit $code, $(cat "$tmp/err")"
# 300 securities: a problem far larger than a pipe holds, so that the reader has gone.
awk 'BEGIN { printf "Date"; for (s = 1; s <= 300; s++) printf ";S%d", s; print "";
             for (t = 1; t <= 4; t++) { printf "2024-01-0%d", t + 1;
               for (s = 1; s <= 300; s++) printf ";%d", 100 + t * (s % 11 + 1) + (t * t * s) % 5; print "" } }' \
  >"$tmp/wide.csv"
( "$estimate" "$tmp/wide.csv"; echo $? >"$tmp/code" ) 2>"$tmp/err" | head -c1 >/dev/null
code="$(cat "$tmp/code")"
[ "$code" -eq 1 ] && grep -q 'не удаётся записать задачу' "$tmp/err" ||
  fail "closed pipe: exit $code, $(cat "$tmp/err")"
# Beyond the bound kelvora-solve sets for a table: refused at once (a sparse file).
truncate -s 513M "$tmp/huge.csv" || fail "truncate"
"$estimate" "$tmp/huge.csv" >/dev/null 2>"$tmp/err"; code=$?
[ "$code" -eq 2 ] && grep -q 'не удаётся прочитать .*huge.csv: больше 512 МиБ' "$tmp/err" ||
  fail "huge file: exit $code, $(cat "$tmp/err")"
"$estimate" - <"$tmp" >/dev/null 2>"$tmp/err"; code=$?
[ "$code" -eq 2 ] && grep -q 'не удаётся прочитать стандартный ввод: это каталог на строке 1' "$tmp/err" ||
  fail "read error: exit $code, $(cat "$tmp/err")"
echo "kelvora-estimate binary OK"
