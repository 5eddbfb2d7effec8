#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the window need, when any is missing.
set -euo pipefail
packages=(
  cmake ninja-build g++ make libasan8 libubsan1 libtsan2
  qt6-base-dev
  qt6-charts-dev libqt6opengl6-dev
  qt6-svg-dev
  qt6-base-private-dev qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  libeigen3-dev
  python3 python3-numpy python3-cvxopt python3-mpmath
  fonts-liberation2 xvfb xauth xfonts-base
  scdoc desktop-file-utils appstream man-db dpkg-dev file time
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
