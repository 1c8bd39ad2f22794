#!/usr/bin/env bash
# Installs what KTRF needs to build, test and run on Debian 12.
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-serialport-dev
          qt6-translations-l10n libgl-dev libgtest-dev libgmock-dev libmodbus-dev xvfb xauth
          libxcb1-dev openbox x11-utils
          fonts-wqy-zenhei clang-format clang libclang-rt-14-dev mbpoll)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
