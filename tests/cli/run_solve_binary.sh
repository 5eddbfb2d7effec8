#!/bin/sh
# Runs the real kelvora-solve: a file, standard input, the exit codes of a bad and an
# unsolvable problem, a write that fails and memory that runs out. The third argument is
# "limits" when an address-space limit can be set (not under a sanitizer, whose shadow
# memory needs more than any such limit allows).
set -u
solve="$1"
examples="$2"
limits="${3:-}"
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
err="$("$solve" "$examples/singular-2x2.txt" 2>&1 >/dev/null)"
case "$err" in *"ведущий элемент стал равен нулю"*) ;; *) fail "singular said: $err" ;; esac

# Equal returns with an unreachable target: no solution, and why.
err="$(printf '2\n0.2\n0.1 0.1\n0.04 0\n0 0.09\n' | "$solve" - 2>&1 >/dev/null)"; code=$?
[ "$code" -eq 3 ] || fail "equal returns: exit $code"
case "$err" in *"Ожидаемые доходности всех бумаг равны 0.1: доходность портфеля 0.2 недостижима"*) ;;
  *) fail "equal returns said: $err" ;; esac

# An unreadable cell: the window's message, then the file's line and field.
err="$(printf '2\n0.1\n0.1 0.2\n1 0\n0 x\n' | "$solve" - 2>&1 >/dev/null)"; code=$?
[ "$code" -eq 2 ] || fail "bad cell: exit $code"
case "$err" in *"строка 5, поле 2: ковариация в столбце 2, строке 2 не число: \"x\""*) ;;
  *) fail "bad cell said: $err" ;; esac

# Standard input that fails to read is an error of its own, not the end of the problem.
err="$("$solve" - < /tmp 2>&1 >/dev/null)"; code=$?
[ "$code" -eq 2 ] || fail "directory as stdin: exit $code"
case "$err" in *"не удаётся прочитать стандартный ввод: это каталог"*) ;;
  *) fail "directory as stdin said: $err" ;; esac

# A full disk and a closed output: exit 1 with a message, never a silent 0.
err="$("$solve" "$examples/three-securities.txt" 2>&1 >/dev/full)"; code=$?
[ "$code" -eq 1 ] || fail "/dev/full: exit $code"
case "$err" in *"не удалось записать результат: на диске нет места"*) ;;
  *) fail "/dev/full said: $err" ;; esac
"$solve" --help >/dev/full 2>/dev/null; code=$?
[ "$code" -eq 1 ] || fail "--help to /dev/full: exit $code"
"$solve" "$examples/three-securities.txt" >&- 2>/dev/null; code=$?
[ "$code" -eq 1 ] || fail "closed output: exit $code"

# Memory that runs out while loading: 2000 securities need 256 MB of the elimination's working
# storage, which a 100 MB address space cannot give. The storage is allocated once the returns
# are read.
if [ "$limits" = limits ]; then
  returns="$(i=0; while [ $i -lt 2000 ]; do printf '0.1 '; i=$((i + 1)); done)"
  err="$( (ulimit -v 100000 && printf '2000\n0.1\n%s\n' "$returns" | "$solve" --method design -) 2>&1)"; code=$?
  [ "$code" -eq 1 ] || fail "out of memory: exit $code"
  case "$err" in *"не хватило памяти"*) ;; *) fail "out of memory said: $err" ;; esac
fi
echo "kelvora-solve binary OK"
