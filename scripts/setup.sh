#!/usr/bin/env bash
# Installs what the project needs from Debian's archive. Idempotent: apt-get update
# runs only when a package is missing. Works as root and through sudo.
set -euo pipefail

packages=(
  build-essential clang cmake ninja-build pkg-config lld
  libclang-rt-14-dev  # libFuzzer, for the fuzz targets of the sanitizer build
  qt6-base-dev qt6-tools-dev libqt6opengl6-dev
  libgl-dev libxkbcommon-dev
  libfftw3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libpulse-dev pulseaudio pulseaudio-utils
  pipewire pipewire-pulse pipewire-bin wireplumber dbus
  libsndfile1-dev libsoxr-dev sox
  parallel
  desktop-file-utils file
  xvfb xdotool
  lintian appstream man-db
  fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
else
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
