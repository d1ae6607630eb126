#!/usr/bin/env bash
# Runs a Windows program under Wine: scripts/wine-run.sh PROGRAM [ARGS...]
# The Windows builds' toolchain files make this ctest's emulator. The Wine
# prefix is the one of the build tree that holds the program (found by
# walking up to its CMakeCache.txt; made on first use by wine-prefix.sh), or
# $CORVANE_WINEPREFIX when set. The display is $DISPLAY: scripts/test.sh
# starts an Xvfb and sets it. The exit code is the program's; its output
# (stdout and stderr together) is printed when it has ended.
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

# The program's output goes through a file, not straight to our caller: the
# first program of a Wine session starts the session's services, which keep
# its output handles open until the session ends, and ctest would wait for
# them (and time the test out) while any other program of the session runs.
# tail streams the file as it grows and ends with the program.
out=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
trap 'rm -f "$out"' EXIT
wine "$program" "$@" </dev/null >"$out" 2>&1 &
pid=$!
tail -n +1 -s 0.1 -f --pid=$pid "$out" &
tail_pid=$!
rc=0
wait $pid || rc=$?
wait $tail_pid || true
exit $rc
