#!/usr/bin/env bash
# Installs every Debian package the player needs that is missing, then
# configures and builds it into build/. Safe to run again: with everything in
# place it only brings the build up to date.
#
#   ./setup.sh [extra cmake arguments]
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  cmake ninja-build g++ pkgconf clang libclang-rt-14-dev
  qt6-base-dev qt6-qpa-plugins libgl-dev
  libvlc-dev vlc-plugin-base vlc-plugin-video-output vlc-bin
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  libpugixml-dev libboost-date-time-dev libssl-dev
  libpng-dev libjpeg-dev libtiff-dev zlib1g-dev
  libx11-dev
  libopencv-contrib-dev opencv-data libdlib-dev python3-skimage
  libxcb1-dev libxcb-render0-dev libxcb-shm0-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  ffmpeg xvfb xauth x11-utils desktop-file-utils poppler-utils vdpau-driver-all xdotool
  fonts-liberation2 fonts-dejavu-core tzdata
  dpkg-dev appstream mandoc lintian
  weston xwayland qt6-wayland
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    sudo=()
  elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
  else
    echo "setup: these Debian packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build_dir=${QVV_BUILD_DIR:-build}
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
elif [ $# -gt 0 ]; then
  cmake -S . -B "$build_dir" "$@"
fi
cmake --build "$build_dir" -j "$(nproc)"
