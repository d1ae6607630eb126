#!/usr/bin/env bash
# The main job on the sample drawing: builds the command-line host program
# natively (build/native, only the targets it needs), breaks
# samples/sample.json with it and writes, in out/:
#   sample-broken.json             the drawing after the break
#   sample-before.svg / .png       the drawing before the break
#   sample-after.svg / .png        after it, each new piece in its own colour
# and prints the program's report (command line, notices, summary).
# Usage: scripts/run-sample.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh native
# The pictures: ImageMagick reads SVG through rsvg-convert.
if ! command -v convert >/dev/null || ! command -v rsvg-convert >/dev/null; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
  $SUDO apt-get update -q -o DPkg::Lock::Timeout=600
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    -o DPkg::Lock::Timeout=600 imagemagick librsvg2-bin
fi

cmake -S . -B build/native -G Ninja >/dev/null
cmake --build build/native --target corvane-run

mkdir -p out
build/native/platform/host/cli/corvane-run \
  --out out/sample-broken.json \
  --svg-before out/sample-before.svg \
  --svg-after out/sample-after.svg \
  samples/sample.json
for picture in sample-before sample-after; do
  convert "out/$picture.svg" "out/$picture.png"
done
echo "run-sample: wrote out/sample-broken.json, out/sample-before.png and out/sample-after.png"
