# shellcheck shell=bash
# Sourced by the setup scripts: the Debian packages the project needs, and one way to
# install whichever of a list are missing.

# shellcheck disable=SC2034  # read by the scripts that source this file
project_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-declarative-dev qt6-translations-l10n qt6-svg-dev libgl-dev
  qml6-module-qtquick qml6-module-qtqml-workerscript qml6-module-qtquick-window qml6-module-qtquick-shapes
  libsqlcipher-dev sqlcipher libssl-dev
  libfluidsynth-dev fluidsynth timgm6mb-soundfont
  libcurl4-openssl-dev libzip-dev libxcb1-dev
  libgtest-dev libbenchmark-dev
  fonts-arphic-uming fonts-noto-cjk
  xvfb xauth imagemagick python3-pyftpdlib
  xdotool desktop-file-utils appstream dpkg-dev file lintian
)

# Installs the named packages that are not installed yet (with sudo when not root).
install_missing_packages() {
  local missing=() p sudo=""
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}
