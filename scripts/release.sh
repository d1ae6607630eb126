#!/usr/bin/env bash
# Builds the six deliverables in a Release configuration and puts them in
# dist/:
#
#   scripts/release.sh
#
# dist/ then holds Corvane17X64.dll ... Corvane19X86.dll, stripped; beside
# each its debug information, Corvane<release><arch>.dll.debug, which the
# module names in its .gnu_debuglink section (with the file's CRC, as
# debuggers look for it); and SHA256SUMS over all twelve files.
#
# The build trees are build/release-win64 and build/release-win32 (Release,
# with -g so that there is debug information to keep apart); only the
# modules and what they link are built. A Boost source package that a
# Windows build tree of this checkout has fetched already is reused.
# scripts/check-release.py checks the result; scripts/test.sh runs both.
#
# Environment: JOBS (parallel jobs, default: the number of processors).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${JOBS:-$(nproc)}
dist=$root/dist
releases=(17 18 19)

# Copies (or links) Boost's source package from another Windows build tree of
# the architecture into dir, so that configuring dir fetches nothing.
reuse_boost_download() {
  local dir=$1 arch=$2 other tarball
  [ -f "$dir/_deps/boost/src/.complete" ] && return 0
  compgen -G "$dir/_deps/boost/download/boost1.74_*.orig.tar.*" >/dev/null && return 0
  for other in "$root/build/$arch" "$root"/build/*; do
    for tarball in "$other"/_deps/boost/download/boost1.74_*.orig.tar.*; do
      [ -f "$tarball" ] || continue
      mkdir -p "$dir/_deps/boost/download"
      ln "$tarball" "$dir/_deps/boost/download/" 2>/dev/null || cp "$tarball" "$dir/_deps/boost/download/"
      return 0
    done
  done
}

rm -rf "$dist"
mkdir -p "$dist"
for arch in win64 win32; do
  case $arch in
    win64) triple=x86_64-w64-mingw32 suffix=X64 toolchain=toolchain-mingw64.cmake ;;
    win32) triple=i686-w64-mingw32 suffix=X86 toolchain=toolchain-mingw32.cmake ;;
  esac
  dir=$root/build/release-$arch
  reuse_boost_download "$dir" "$arch"
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_TOOLCHAIN_FILE=$root/cmake/$toolchain" "-DCMAKE_CXX_FLAGS_RELEASE=-O3 -DNDEBUG -g" >/dev/null
  targets=()
  for r in "${releases[@]}"; do targets+=("Corvane$r$suffix"); done
  cmake --build "$dir" -j "$jobs" --target "${targets[@]}"

  for r in "${releases[@]}"; do
    module=Corvane$r$suffix.dll
    "$triple-objcopy" --only-keep-debug "$dir/bin/$module" "$dist/$module.debug"
    "$triple-objcopy" --strip-all "$dir/bin/$module" "$dist/$module"
    # The link names the debug file without a folder: debuggers look for it
    # beside the module.
    (cd "$dist" && "$triple-objcopy" --add-gnu-debuglink="$module.debug" "$module")
  done
done
(cd "$dist" && sha256sum -- *.dll *.dll.debug >SHA256SUMS)
echo "release: $(cd "$dist" && ls -- *.dll | wc -l) modules in $dist"
ls -l "$dist"
