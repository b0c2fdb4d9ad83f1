#!/usr/bin/env bash
# Installs the Debian packages the build, the app and the tests need (only missing ones).
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-multimedia-dev qt6-positioning-dev libqt6sql6-sqlite qt6-image-formats-plugins
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly
  libqrencode-dev libzxing-dev libopencore-amrnb-dev libssl-dev libsqlite3-dev libicu-dev
  qtkeychain-qt6-dev libcpp-httplib-dev fonts-wqy-microhei fonts-noto-color-emoji fonts-dejavu-core
  openssl sqlite3 zbar-tools xvfb xauth xdotool imagemagick
  qt6-webengine-dev qt6-webchannel-dev
  clang libclang-rt-14-dev lld
  prosody lua-unbound ejabberd python3-slixmpp
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [[ $(id -u) -eq 0 ]] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
