#!/usr/bin/env bash
# Runs a Windows program under Wine: scripts/wine-run.sh PROGRAM [ARGS...]
# The Windows builds' toolchain files make this ctest's emulator. The Wine
# prefix is the one of the build tree that holds the program (found by
# walking up to its CMakeCache.txt; made on first use by wine-prefix.sh), or
# $CORVANE_WINEPREFIX when set. The display is $DISPLAY: scripts/test.sh
# starts an Xvfb and sets it. The exit code is the program's.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=${1:?usage: wine-run.sh PROGRAM [ARGS...]}
shift

if [ -n "${CORVANE_WINEPREFIX:-}" ]; then
  prefix=$CORVANE_WINEPREFIX
else
  dir=$(cd "$(dirname "$program")" && pwd)
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    echo "wine-run.sh: $program is in no build tree; set CORVANE_WINEPREFIX" >&2
    exit 2
  fi
  prefix=$("$here/wine-prefix.sh" "$dir")
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "wine-run.sh: warning: no DISPLAY; windows and message boxes cannot be shown" >&2
fi

export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
exec wine "$program" "$@"
