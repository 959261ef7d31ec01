#!/usr/bin/env bash
# Installs the Debian packages the project needs when any is missing.
# Idempotent and quiet when everything is there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  clang libclang-rt-14-dev
  qt6-base-dev libqt6dbus6
  libtiff-dev libtiff-tools libjpeg62-turbo-dev
  ghostscript fonts-urw-base35
  dbus
  libgtest-dev libgmock-dev libbenchmark-dev
  libvips-tools imagemagick
  xvfb xdotool openbox x11-utils xauth at-spi2-core xclip
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
