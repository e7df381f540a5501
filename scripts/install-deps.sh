#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the game need, skipping those
# already present, and the locale the tests need. Safe to run again and again.
set -euo pipefail

packages=(
  cmake ninja-build pkg-config g++ make
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libepoxy-dev libegl-dev libgl-dev libgl1-mesa-dri libegl-mesa0 libgbm1
  libopenal-dev libopenal1
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libswscale-dev
  liblua5.1-0-dev libode-dev libstb-dev libpng-dev libjpeg62-turbo-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libxtst-dev
  libfreetype-dev fonts-dejavu-core
  xvfb xauth openbox wmctrl xdotool
  locales
)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

install_missing_packages() {
  local missing=() p log
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  log=$(mktemp)
  if ! { "${sudo_cmd[@]}" apt-get update -qq && \
         "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "install-deps: apt-get failed" >&2
    exit 1
  fi
  rm -f "$log"
}

# A locale that writes numbers with a decimal comma, so that the test of numbers read and written
# in the "C" locale whatever the process locale runs.
install_comma_locale() {
  locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$' && return 0
  echo "install-deps: generating the de_DE.UTF-8 locale"
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
}

install_missing_packages
install_comma_locale
