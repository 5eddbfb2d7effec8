#!/usr/bin/env bash
# Starts the window (the binary is the first argument). Without a display it says so and
# names the headless ways to run it.
set -euo pipefail
binary="${1:-build/app/kelvora}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Нет дисплея: запустите окно без него командой 'xvfb-run -a $binary' или нарисуйте его в файл: 'make screenshot'." >&2
  exit 1
fi
exec "$binary"
