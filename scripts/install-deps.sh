#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Only packages that are missing are installed; uses sudo when not run as root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ccache
  libglfw3-dev libgl-dev libgl1-mesa-dri libglx-mesa0
  libopenal-dev libopenal1
  libstb-dev libvorbis-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgc-dev libsdl2-dev
  xvfb xauth xdotool x11-apps x11-utils imagemagick socat
  libx11-dev
  clang
  libboost-dev libsqlite3-dev sqlite3
  libpq-dev postgresql
  chromium
  desktop-file-utils appstream man-db dpkg-dev
  mesa-utils heaptrack
  haproxy nginx-light prometheus
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# Servers among the packages (PostgreSQL, haproxy, nginx, Prometheus) are not started by
# their install: the tests and benchmarks start private instances of their own, and a
# machine-wide one would only hold a port. An existing policy is left as it is.
policy=/usr/sbin/policy-rc.d
if [ ! -e "${policy}" ]; then
  printf '#!/bin/sh\nexit 101\n' | $sudo tee "${policy}" >/dev/null
  $sudo chmod 755 "${policy}"
  trap '$sudo rm -f "${policy}"' EXIT
fi
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
