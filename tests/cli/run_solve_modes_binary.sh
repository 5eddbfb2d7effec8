#!/bin/sh
# Runs the real kelvora-solve in --long-only and --frontier, in every output form: a write to
# a full disk, to a closed output and into a pipe its reader closed is exit 1, never 0.
set -u
solve="$1"
examples="$2"
fail() { echo "FAIL: $*"; exit 1; }

# 150 uncorrelated securities of distinct returns: a frontier of some hundred corners, far
# more than a pipe holds.
large="$(mktemp)"
status="$(mktemp)"
closed="$(mktemp -u)"
trap 'rm -f "$large" "$status" "$closed"' EXIT
awk 'BEGIN {
  n = 150; print n; print "0.1"
  for (i = 1; i <= n; i++) printf "%s%.4f", (i > 1 ? " " : ""), 0.01 + i / 1000; print ""
  for (i = 1; i <= n; i++) {
    for (j = 1; j <= n; j++) printf "%s%s", (j > 1 ? " " : ""), (i == j ? 0.01 + i / 5000 : 0)
    print ""
  }
}' > "$large"

for mode in --long-only --frontier; do
  for form in text tsv json; do
    "$solve" --separator . --output "$form" "$mode" "$examples/three-securities.txt" >/dev/null \
      || fail "$mode $form: exit $?"
    err="$("$solve" --separator . --output "$form" "$mode" "$examples/three-securities.txt" \
      2>&1 >/dev/full)"; code=$?
    [ "$code" -eq 1 ] || fail "$mode $form to /dev/full: exit $code"
    [ -n "$err" ] || fail "$mode $form to /dev/full: no message"
    "$solve" --separator . --output "$form" "$mode" "$examples/three-securities.txt" >&- \
      2>/dev/null; code=$?
    [ "$code" -eq 1 ] || fail "$mode $form to a closed output: exit $code"
    # The reader closes its end before the command starts: every write meets a closed pipe.
    rm -f "$closed"
    ( while [ ! -e "$closed" ]; do sleep 0.05; done
      "$solve" --separator . --output "$form" "$mode" "$large" 2>/dev/null; echo $? > "$status" ) \
      | { exec 0<&-; touch "$closed"; }
    [ "$(cat "$status")" -eq 1 ] || fail "$mode $form into a closed pipe: exit $(cat "$status")"
    # A reader that takes one byte of a large frontier and leaves.
    if [ "$mode" = --frontier ]; then
      ( "$solve" --separator . --output "$form" "$mode" "$large" 2>/dev/null
        echo $? > "$status" ) | head -c1 >/dev/null
      [ "$(cat "$status")" -eq 1 ] || fail "$mode $form into head -c1: exit $(cat "$status")"
    fi
  done
done
echo "kelvora-solve modes binary OK"
