#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  juce-modules-source libstk-dev libboost-dev fst-dev lv2-dev lilv-utils sordi
  libgtest-dev libgmock-dev clang-14 libclang-rt-14-dev
  jackd1 libjack-dev jalv python3-jack-client liblilv-dev xvfb xauth
  libasound2-dev libfreetype-dev libfontconfig1-dev libcurl4-openssl-dev libx11-dev libxrandr-dev
  libxinerama-dev libxcursor-dev libxcomposite-dev libxext-dev libgl-dev libgtk-3-dev
  libgl1-mesa-dri imagemagick python3-fonttools libfftw3-dev
  fonts-roboto-unhinted fonts-liberation2 fonts-wqy-microhei fonts-dejavu-core
)

missing=()
for package in "${PACKAGES[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
