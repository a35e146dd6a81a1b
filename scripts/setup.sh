#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and benchmarks with, and
# the armhf libraries the 32-bit ARM cross build links against.
# Idempotent: it asks apt only for what is missing and is quiet when all is there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git lld
  clang libclang-rt-14-dev clang-format clang-format-14
  libgtest-dev libgmock-dev libbenchmark-dev
  libboost-dev libfribidi-dev libfribidi-bin zlib1g-dev libpng-dev libjpeg62-turbo-dev
  python3 python3-numpy python3-pil python3-h11 pngcheck
  nginx-light tinyproxy curl
  nlohmann-json3-dev rapidjson-dev liblitehtml-dev
  zint libzint-dev libzxing-dev libqrencode-dev zxing-cpp-tools
  g++-arm-linux-gnueabihf qemu-user file
  duktape-dev
  libfreetype-dev python3-fonttools fonts-dejavu-core
  libfltk1.3-dev xvfb xauth xdotool x11-utils imagemagick fonts-dejavu-extra
  libgif-dev giflib-tools netpbm
  libtiff-dev libtiff-tools
  alsa-utils
  iproute2 util-linux
)
# Cross build for 32-bit ARM: the libraries and test frameworks as armhf packages.
armhf_packages=(
  libgtest-dev libgmock-dev libboost-dev libfribidi-dev zlib1g-dev libpng-dev
  libjpeg62-turbo-dev libzxing-dev libqrencode-dev libgif-dev
)

native=$(dpkg --print-architecture)
# installed <package> <architecture...>: an armhf copy must not stand in for the native one
installed() {
  local p=$1
  shift
  local status
  status=$(dpkg-query -W -f='${Status} ${Architecture}\n' "$p" 2>/dev/null || true)
  for arch in "$@"; do
    grep -qx "install ok installed $arch" <<<"$status" && return 0
  done
  return 1
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" "$native" all || missing+=("$p")
done
armhf_missing=()
for p in "${armhf_packages[@]}"; do
  installed "$p" armhf all || armhf_missing+=("$p:armhf")
done
[ ${#missing[@]} -eq 0 ] && [ ${#armhf_missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
if [ ${#armhf_missing[@]} -ne 0 ] && ! dpkg --print-foreign-architectures | grep -qx armhf; then
  echo "setup: adding the armhf architecture"
  $sudo dpkg --add-architecture armhf
fi
echo "setup: installing ${missing[*]} ${armhf_missing[*]}"
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" "${armhf_missing[@]}" >/dev/null
