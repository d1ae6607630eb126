#!/usr/bin/env bash
# scripts/deb-src-entries.sh on made-up apt folders: deb822 stanzas and
# one-line entries become deb-src entries with everything else kept,
# disabled and source-only entries and our own files are left out, and a
# machine without any "deb" entry is refused with a message.
#   deb_src_entries_test.sh PATH/TO/deb-src-entries.sh
set -uo pipefail
script=${1:?usage: deb_src_entries_test.sh DEB_SRC_ENTRIES_SCRIPT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect_file CASE FILE EXPECTED: FILE holds exactly EXPECTED.
expect_file() {
  if [ ! -f "$2" ]; then fail "$1: $(basename "$2") not written"; return; fi
  if ! diff -u <(printf '%s' "$3") "$2"; then fail "$1: $(basename "$2") differs"; fi
}

# --- deb822: two archives, one disabled, one source-only ---------------------
apt=$work/deb822/apt
mkdir -p "$apt/sources.list.d"
cat >"$apt/sources.list.d/debian.sources" <<'SRC'
# the main archive
Types: deb
URIs: file:/srv/debian
Suites: bookworm bookworm-updates
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: file:/srv/only-sources
Suites: bookworm
Components: main

Types: deb
URIs: file:/srv/disabled
Suites: bookworm
Components: main
Enabled: no
SRC
# A stanza with an inline key: its continuation lines are kept as they are.
security='URIs: file:/srv/security
Suites: bookworm-security
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPL0BUBEADmW5NdOOHwPIJlgPu6JDcKw/NZJPR8lsD9K7mIbXjN
 -----END PGP PUBLIC KEY BLOCK-----'
printf 'Types: deb deb-src\n%s\n' "$security" >"$apt/sources.list.d/security.sources"
# Our own file of an earlier run is not read again.
printf 'Types: deb\nURIs: file:/srv/ours\nSuites: x\nComponents: main\n' >"$apt/sources.list.d/corvane-src.sources"
out=$work/deb822/out
if "$script" "$apt" "$out"; then
  expect_file deb822 "$out/corvane-src.sources" 'Types: deb-src
URIs: file:/srv/debian
Suites: bookworm bookworm-updates
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
'"$security"'

'
  [ -e "$out/corvane-src.list" ] && fail "deb822: a one-line file was written without one-line sources"
else
  fail "deb822: refused"
fi

# --- one-line form, in sources.list and a .list part -------------------------
apt=$work/oneline/apt
mkdir -p "$apt/sources.list.d"
cat >"$apt/sources.list" <<'SRC'
# deb file:/srv/commented bookworm main
deb file:/srv/debian bookworm main contrib
deb-src file:/srv/debian bookworm main
  deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] file:/srv/updates bookworm-updates main
SRC
echo 'deb	file:/srv/security bookworm-security main' >"$apt/sources.list.d/security.list"
echo 'deb file:/srv/ours x main' >"$apt/sources.list.d/corvane-src.list"
out=$work/oneline/out
if "$script" "$apt" "$out"; then
  expect_file one-line "$out/corvane-src.list" 'deb-src file:/srv/debian bookworm main contrib
deb-src [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] file:/srv/updates bookworm-updates main
deb-src	file:/srv/security bookworm-security main
'
  [ -e "$out/corvane-src.sources" ] && fail "one-line: a deb822 file was written without deb822 sources"
else
  fail "one-line: refused"
fi

# --- no "deb" entry at all: only sources, comments, disabled stanzas --------
for variant in empty sources-only; do
  apt=$work/none-$variant/apt
  mkdir -p "$apt/sources.list.d"
  if [ $variant = sources-only ]; then
    printf '# deb file:/srv/x bookworm main\ndeb-src file:/srv/x bookworm main\n' >"$apt/sources.list"
    printf 'Types: deb\nURIs: file:/srv/x\nSuites: bookworm\nComponents: main\nEnabled: no\n' \
      >"$apt/sources.list.d/off.sources"
  fi
  out=$work/none-$variant/out
  if message=$("$script" "$apt" "$out" 2>&1); then
    fail "none ($variant): accepted"
  else
    grep -q "no package source of type 'deb' is configured" <<<"$message" || fail "none ($variant): message: $message"
    [ -z "$(ls -A "$out" 2>/dev/null)" ] || fail "none ($variant): files written: $(ls "$out")"
  fi
done

[ $failures -eq 0 ] && echo "all cases passed"
exit $((failures > 0))
