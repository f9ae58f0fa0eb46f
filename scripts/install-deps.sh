#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Lurvika
# need. Safe to run again: when everything is present it only checks.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config
  libxml2-dev libcurl4-openssl-dev libpng-dev qt6-base-dev qt6-svg-dev
  # metafiles, and the fonts that libwmf maps a metafile's fonts to
  libemf2svg-dev libwmf-dev fonts-urw-base35
  # what the window draws with, and the run command's display and screenshot
  fonts-dejavu-core xvfb xauth xdotool imagemagick
  # the whole-process benchmarks watch the first drawing through X damage
  libxdamage-dev
  # Wayland: the launcher's Wayland plugin, and a headless compositor for its tests
  qt6-wayland weston
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  # fuzz targets: clang 14 and its runtime libraries, libFuzzer among them
  clang libclang-rt-14-dev
  # the single-byte locale that the code page tests read texts into
  locales
  # the Debian package and its checks: shlibdeps, lintian, the desktop entry,
  # the manual pages, the loopback picture server of the install test, and
  # the icon's PNG sizes (packaging/icons/render-icons.sh)
  dpkg-dev file lintian desktop-file-utils groff-base man-db python3 x11-utils librsvg2-bin
  # the Wayland platform that the package recommends
  qt6-wayland
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "install-deps: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! locale -a 2>/dev/null | grep -qix 'en_US.iso88591'; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo localedef -i en_US -f ISO-8859-1 en_US.ISO-8859-1
fi
