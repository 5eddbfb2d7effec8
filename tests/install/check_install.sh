#!/bin/sh
# Installs the build into a temporary prefix and checks what it installed as a desktop and a
# package would: the menu entry, the AppStream metainfo, the manual pages, the icons, and the
# installed programs themselves.
#   check_install.sh BUILD_DIR EXAMPLES_DIR VERSION APP_ID WINDOW(ON|OFF)
set -u
build="$1"
examples="$2"
version="$3"
app_id="$4"
window="$5"
fail() { echo "FAIL: $*"; exit 1; }

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/usr"
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 ||
  { cat "$tmp/install.log"; fail "cmake --install"; }

programs="kelvora-solve kelvora-estimate kelvora-backtest"
[ "$window" = ON ] && programs="$programs kelvora"

# Each program, with its manual page rendering cleanly: no troff warning, the NAME section.
for program in $programs; do
  [ -x "$prefix/bin/$program" ] || fail "$program is not installed in bin/"
  page="$prefix/share/man/man1/$program.1.gz"
  [ -f "$page" ] || fail "no manual page $page"
  MANWIDTH=80 man --warnings -E UTF-8 -P cat -l "$page" >"$tmp/page.txt" 2>"$tmp/page.err" ||
    fail "man -l $page"
  [ -s "$tmp/page.err" ] && { cat "$tmp/page.err"; fail "warnings rendering $page"; }
  grep -q "^NAME" "$tmp/page.txt" || fail "$page has no NAME section"
  grep -q "$program - " "$tmp/page.txt" || fail "$page does not name $program"
  if [ "$program" = kelvora ]; then
    grep -q "kelvora \[--screenshot FILE\] \[FILE\]" "$tmp/page.txt" ||
      fail "$page omits kelvora FILE"
  fi
  # --version works without a display, for the window too.
  out="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/$program" --version)" ||
    fail "$program --version exit $?"
  [ "$out" = "$program $version" ] || fail "$program --version printed: $out"
done

# The installed command solves an example.
expected="$(printf '1\t0.3409090909\n2\t0.3181818182\n3\t0.3409090909\nrisk\t0.1971386222')"
out="$("$prefix/bin/kelvora-solve" --separator . "$examples/three-securities.txt")" ||
  fail "installed kelvora-solve exit $?"
[ "$out" = "$expected" ] || fail "installed kelvora-solve printed: $out"

if [ "$window" = ON ]; then
  desktop="$prefix/share/applications/$app_id.desktop"
  metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
  [ -f "$desktop" ] || fail "no menu entry $desktop"
  desktop-file-validate "$desktop" >"$tmp/desktop.log" 2>&1 || true
  [ -s "$tmp/desktop.log" ] && { cat "$tmp/desktop.log"; fail "desktop-file-validate"; }
  appstreamcli validate --no-net "$metainfo" >"$tmp/metainfo.log" 2>&1 ||
    { cat "$tmp/metainfo.log"; fail "appstreamcli validate"; }
  # Every usual size of the hicolor theme, each a square PNG of its size.
  for size in 16 22 24 32 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    file "$icon" | grep -q "PNG image data, $size x $size," || fail "icon $icon: $(file "$icon")"
  done
  # The installed window starts and draws itself.
  # A problem file at start-up is in the help; an unknown option opens no window.
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/kelvora" --help |
    grep -q "kelvora \[--screenshot FILE\] \[FILE\]" || fail "kelvora --help omits FILE"
  err="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/kelvora" --bogus 2>&1 >/dev/null)"
  code=$?
  [ "$code" -eq 2 ] || fail "kelvora --bogus exit $code"
  case "$err" in *'неизвестный параметр "--bogus"'*'использование: kelvora'*) ;;
    *) fail "kelvora --bogus said: $err" ;; esac
  QT_QPA_PLATFORM=offscreen "$prefix/bin/kelvora" --screenshot "$tmp/shot.png" ||
    fail "installed kelvora --screenshot exit $?"
  file "$tmp/shot.png" | grep -q "PNG image data" || fail "no screenshot from the installed window"
fi
echo "install check OK"
