#!/usr/bin/env bash
# Sets up a Debian 12 machine for Quorvane: installs the missing packages, builds
# everything, and makes the demo bank when there is none (a bank that exists holds
# a learner's progress and is never replaced).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-declarative-dev qt6-translations-l10n qt6-svg-dev libgl-dev
  qml6-module-qtquick qml6-module-qtqml-workerscript qml6-module-qtquick-window qml6-module-qtquick-shapes
  libsqlcipher-dev sqlcipher
  libfluidsynth-dev fluidsynth timgm6mb-soundfont
  libcurl4-openssl-dev
  libgtest-dev libbenchmark-dev
  fonts-arphic-uming fonts-noto-cjk
  xvfb xauth imagemagick python3-pyftpdlib
  xdotool desktop-file-utils appstream dpkg-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j"$(nproc)"

[ -f data/tq730418.mdb ] || build/bin/bankbuilder build data/bank data/tq730418.mdb
mkdir -p build/bin/data
[ -f build/bin/data/tq730418.mdb ] || cp data/tq730418.mdb build/bin/data/tq730418.mdb
