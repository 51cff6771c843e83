#!/usr/bin/env bash
# Installs the Debian packages a fresh machine lacks for building, testing and playing Qimbo.
set -euo pipefail
packages=(cmake ninja-build g++ clang libclang-rt-14-dev clang-format libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev qt6-base-dev qt6-multimedia-dev qt6-webengine-dev libgl-dev fonts-wqy-microhei python3
  sox espeak-ng  # the build makes the table's sound effects and spoken calls with these
  pulseaudio  # a private sound server with a silent sink, so the sound test hears the client play
  xvfb xdotool openbox  # a real X server, pointer and window manager for the end-to-end tests
  dante-server  # a real SOCKS5 proxy for the tests of the table behind one
  dbus-daemon dbus-bin at-spi2-core python3-pyatspi  # a private session and AT-SPI bus, read by the screen-reader test
  x11-utils heaptrack  # xev for the first-window time of tools/measure-idle.sh; heaptrack for tools/measure-hands.sh
  dpkg-dev fakeroot lintian)  # `make package` builds the .deb (dpkg-shlibdeps) and its test checks it
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
