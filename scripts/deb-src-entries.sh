#!/usr/bin/env bash
# Makes the source-package entries (deb-src) that match the machine's own
# configured package sources:
#
#   scripts/deb-src-entries.sh APT_DIR OUT_DIR
#
# APT_DIR is apt's configuration folder (/etc/apt). Every enabled entry of
# type "deb" found there becomes a "deb-src" entry with the same archive,
# suites, components and options:
#   - deb822 stanzas of sourceparts/*.sources -> OUT_DIR/corvane-src.sources
#   - one-line entries of sources.list and sourceparts/*.list
#                                             -> OUT_DIR/corvane-src.list
# (only the files that get an entry are written). Our own corvane-src files
# are not read. Exits 1 with a message when no "deb" entry is configured:
# nothing names an archive then, and none is made up.
# scripts/install-deps.sh installs the files into sources.list.d.
set -euo pipefail
apt=${1:?usage: deb-src-entries.sh APT_DIR OUT_DIR}
out=${2:?usage: deb-src-entries.sh APT_DIR OUT_DIR}
mkdir -p "$out"
shopt -s nullglob

deb822=()
for f in "$apt"/sources.list.d/*.sources; do
  [ "$(basename "$f")" = corvane-src.sources ] || deb822+=("$f")
done
oneline=()
[ -f "$apt/sources.list" ] && oneline+=("$apt/sources.list")
for f in "$apt"/sources.list.d/*.list; do
  [ "$(basename "$f")" = corvane-src.list ] || oneline+=("$f")
done

# deb822: each stanza whose Types include "deb" and that is not disabled is
# written again with "Types: deb-src" and its other fields as they are
# (continuation lines too, such as an inline Signed-By key).
if [ ${#deb822[@]} -gt 0 ]; then
  for f in "${deb822[@]}"; do cat "$f"; echo; done | awk '
    function flush(  i) {
      if (n > 0 && deb && !disabled) {
        print "Types: deb-src"
        for (i = 1; i <= n; i++) print lines[i]
        print ""
      }
      n = 0; deb = 0; disabled = 0; skip = 0
    }
    /^#/ { next }
    /^[ \t]*$/ { flush(); next }
    /^[ \t]/ { if (!skip) lines[++n] = $0; next }
    {
      key = tolower(substr($0, 1, index($0, ":") - 1))
      value = tolower(substr($0, index($0, ":") + 1))
      skip = 0
      if (key == "types") {
        if (value ~ /(^|[ \t])deb([ \t]|$)/) deb = 1
        skip = 1
        next
      }
      if (key == "enabled" && value ~ /^[ \t]*no[ \t]*$/) disabled = 1
      lines[++n] = $0
    }
    END { flush() }' >"$out/corvane-src.sources"
  [ -s "$out/corvane-src.sources" ] || rm -f "$out/corvane-src.sources"
fi

# One-line form: "deb [options] URI suite [component...]" -> "deb-src ...".
if [ ${#oneline[@]} -gt 0 ]; then
  sed -nE 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "${oneline[@]}" >"$out/corvane-src.list"
  [ -s "$out/corvane-src.list" ] || rm -f "$out/corvane-src.list"
fi

if [ ! -f "$out/corvane-src.sources" ] && [ ! -f "$out/corvane-src.list" ]; then
  echo "deb-src-entries: no package source of type 'deb' is configured in $apt (sources.list," \
    "sources.list.d/*.list or sources.list.d/*.sources): configure the machine's Debian package" \
    "source first; Boost's source package for the Windows builds is fetched from it" >&2
  exit 1
fi
