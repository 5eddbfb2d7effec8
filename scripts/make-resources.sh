#!/usr/bin/env bash
# Rebuilds the pictures in res/ from scripts/make-resources.cpp (Qt's QPainter, offscreen).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -O1 -fPIC -I "$root" -o "$tmp/make-resources" "$root/scripts/make-resources.cpp" \
  $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$tmp/make-resources" "$root/res"
