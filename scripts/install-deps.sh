#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the window need, when any is missing.
set -euo pipefail
packages=(
  cmake ninja-build g++ make libasan8 libubsan1 libtsan2 clang-format clang-tidy
  clang libclang-rt-14-dev
  qt6-base-dev
  qt6-charts-dev libqt6opengl6-dev
  qt6-svg-dev
  qt6-base-private-dev qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  libeigen3-dev libglpk-dev
  python3 python3-numpy python3-cvxopt python3-mpmath
  fonts-liberation2 xvfb xauth xfonts-base
  scdoc desktop-file-utils appstream man-db dpkg-dev file time
  poppler-utils
)

# Another package manager (unattended upgrades, a second shell) may hold the dpkg or apt lock
# for a while: wait for it, trying again every few seconds up to this many seconds, rather
# than give up at once.
lock_wait="${KELVORA_APT_LOCK_WAIT:-600}"
lock_poll="${KELVORA_APT_LOCK_POLL:-5}"

# Runs the apt command given, again while it fails only for a lock another process holds.
with_lock_wait() {
  local deadline=$((SECONDS + lock_wait)) log status said=
  log="$(mktemp)"
  while true; do
    status=0
    "$@" 2>"$log" || status=$?
    if [ "$status" -ne 0 ] && [ "$SECONDS" -lt "$deadline" ] &&
      grep -qE 'Could not get lock|Unable to lock|Unable to acquire' "$log"; then
      if [ -z "$said" ]; then
        echo "Менеджер пакетов занят другим процессом: ждём до ${lock_wait} с..." >&2
        said=1
      fi
      sleep "$lock_poll"
      continue
    fi
    cat "$log" >&2
    rm -f "$log"
    return "$status"
  done
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Устанавливаются пакеты: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo); else SUDO=(); fi
  with_lock_wait "${SUDO[@]}" apt-get update -qq
  with_lock_wait "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
