#!/usr/bin/env bash
# Installs everything the builds and tests need on a fresh Debian 12 machine.
# Usage: scripts/install-deps.sh [native|windows|all]   (default: all)
set -euo pipefail
what=${1:-all}
export DEBIAN_FRONTEND=noninteractive
apt_opts=(-y -q --no-install-recommends -o DPkg::Lock::Timeout=600)
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi

native_pkgs=(build-essential cmake ninja-build pkg-config
  libboost-dev libboost-thread-dev libboost-chrono-dev libboost-system-dev
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev libtbb-dev
  libcgal-dev libgmp-dev libmpfr-dev libgeos-dev libgeos++-dev
  python3 python3-numpy python3-png python3-pil
  clang libclang-rt-dev)
windows_pkgs=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  googletest wine wine64 fonts-wine xvfb x11-apps imagemagick dpkg-dev xz-utils)

need_i386=0
pkgs=()
case "$what" in
  native) pkgs=("${native_pkgs[@]}") ;;
  windows) pkgs=("${windows_pkgs[@]}"); need_i386=1 ;;
  all) pkgs=("${native_pkgs[@]}" "${windows_pkgs[@]}"); need_i386=1 ;;
  *) echo "usage: $0 [native|windows|all]" >&2; exit 2 ;;
esac

# Quick when everything is there already: no apt-get at all.
installed() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -qx 'install ok installed' || return 1
  done
}
if installed "${pkgs[@]}" && { [ "$need_i386" = 0 ] || { installed wine32:i386 &&
     apt-cache showsrc boost1.74 2>/dev/null | grep -q '^Package: boost1.74'; }; }; then
  echo "install-deps: everything for '$what' is installed"
  exit 0
fi

if [ "$need_i386" = 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
# Boost.Thread for Windows is compiled from Debian's source package: unless
# source packages can be fetched already, add deb-src entries made from the
# machine's own configured package sources (none is made up: without any,
# scripts/deb-src-entries.sh says so and this script stops).
if [ "$need_i386" = 1 ] && ! apt-cache showsrc boost1.74 2>/dev/null | grep -q '^Package: boost1.74'; then
  entries=$(mktemp -d)
  trap 'rm -rf "$entries"' EXIT
  "$(dirname "${BASH_SOURCE[0]}")/deb-src-entries.sh" /etc/apt "$entries"
  for f in "$entries"/corvane-src.*; do
    $SUDO install -m 644 "$f" /etc/apt/sources.list.d/
  done
fi
$SUDO apt-get update -q -o DPkg::Lock::Timeout=600
$SUDO apt-get install "${apt_opts[@]}" "${pkgs[@]}"
if [ "$need_i386" = 1 ]; then
  $SUDO apt-get install "${apt_opts[@]}" wine32:i386
fi
