#!/usr/bin/env bash
# Makes the Wine prefix of a Windows build tree, once: scripts/wine-prefix.sh BUILD_DIR
# Prints the prefix's path. The prefix lives in BUILD_DIR/wine/prefix and is
# made at most once however many programs ask at the same time (a lock file
# guards it); a prefix whose making was interrupted is made again. Needs no
# display, but uses $DISPLAY when there is one.
set -euo pipefail
build=$(cd "${1:?usage: wine-prefix.sh BUILD_DIR}" && pwd)
winedir=$build/wine
prefix=$winedir/prefix
mkdir -p "$winedir"

export WINEPREFIX=$prefix WINEDEBUG=-all
# No desktop menu entries, and no offers to download Mono or Gecko while booting.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"

exec 9>"$winedir/lock"
flock 9
if [ ! -f "$prefix/.corvane-ready" ]; then
  rm -rf "$prefix"
  echo "Making the Wine prefix $prefix (once per build tree)..." >&2
  # (9>&-: Wine's session processes must not inherit the lock and hold it.)
  wineboot -i >"$winedir/wineboot.log" 2>&1 9>&-
  # Without a window manager Wine otherwise stalls on every hidden window and
  # draws no title bars.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >>"$winedir/wineboot.log" 2>&1 9>&-
  # Let the server write the registry out before the prefix counts as made.
  wineserver -w 9>&-
  touch "$prefix/.corvane-ready"
fi
echo "$prefix"
