#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is missing, and never at the
# cost of a package the machine already has.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  juce-modules-source libstk-dev libboost-dev fst-dev lv2-dev lilv-utils sordi
  libgtest-dev libgmock-dev clang-14 clang-format-14 libclang-rt-14-dev lld-14
  jalv python3-jack-client liblilv-dev xvfb xauth
  libasound2-dev libfreetype-dev libfontconfig1-dev libcurl4-openssl-dev libx11-dev libxrandr-dev
  libxinerama-dev libxcursor-dev libxcomposite-dev libxext-dev libgl-dev libgtk-3-dev
  libgl1-mesa-dri imagemagick xdotool python3-fonttools libfftw3-dev g++-mingw-w64-x86-64
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64
  fonts-roboto-unhinted fonts-liberation2 fonts-wqy-microhei fonts-dejavu-core tesseract-ocr tesseract-ocr-eng
)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

# JACK comes in two flavours that exclude each other; either serves the build and the tests. A machine
# with Ardour or qjackctl has JACK 2, and asking apt for the other flavour would replace it.
jack_choice() {
  local first="$1" second="$2"
  if installed "$first"; then echo "$first"; elif installed "$second"; then echo "$second"; else echo "$first"; fi
}
PACKAGES+=("$(jack_choice jackd2 jackd1)" "$(jack_choice libjack-jackd2-dev libjack-dev)")

missing=()
for package in "${PACKAGES[@]}"; do
  installed "$package" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -q
# A dry run first: whatever apt would remove to make room stays, and the install stops here instead.
removals=$(LC_ALL=C apt-get install -s -y --no-install-recommends "${missing[@]}" | sed -n 's/^Remv \([^ ]*\).*/\1/p')
if [ -n "$removals" ]; then
  echo "Not installing: apt would remove packages this machine has:" $removals >&2
  echo "Install these yourself in a way that keeps them: ${missing[*]}" >&2
  exit 1
fi
# The dry run matched what is installed now; --no-remove makes apt refuse rather than remove anyway.
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends --no-remove "${missing[@]}"
