#!/usr/bin/env bash
# The test command: builds every build and runs every test.
#
#   scripts/test.sh [BUILD...]     BUILD: native asan tsan win64 win32 release (default: all)
#
# Installs what is missing (scripts/install-deps.sh all), configures and
# builds each build in build/<name> with Ninja, then runs its tests with
# ctest. The Windows builds' tests run under Wine on an Xvfb display that this
# script starts, each build with a Wine prefix of its own, made once per build
# tree. wineserver and Xvfb are stopped at the end, whatever happens. Prints
# one line per build and a last line "N passed, N failed"; exits non-zero
# when a build or a test failed.
#
# The build "release" is the deliverables': scripts/release.sh builds the six
# modules in Release into dist/, and scripts/check-release.py checks them
# (each of its checks counts as one test), loading each module into the
# stand-in host program under Wine (in the Wine prefix of build/win64 when
# that is there).
#
# Environment: JOBS (parallel jobs, default: the number of processors),
# CORVANE_SKIP_DEPS=1 (do not call install-deps.sh).
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=${JOBS:-$(nproc)}
all_builds=(native asan tsan win64 win32 release)
builds=("$@")
[ ${#builds[@]} -eq 0 ] && builds=("${all_builds[@]}")
for b in "${builds[@]}"; do
  case " ${all_builds[*]} " in *" $b "*) ;; *) echo "unknown build: $b (one of: ${all_builds[*]})" >&2; exit 2 ;; esac
done

log() { printf '\n=== %s\n' "$*"; }

if [ "${CORVANE_SKIP_DEPS:-0}" != 1 ]; then
  log "Dependencies"
  "$root/scripts/install-deps.sh" all || { echo "installing the dependencies failed" >&2; exit 1; }
fi

is_windows() { case "$1" in win64|win32) return 0 ;; *) return 1 ;; esac; }

# Sets the array cfg to the configure options of a build.
configure_args() {
  cfg=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
  case "$1" in
    asan) cfg+=("-DCORVANE_SANITIZE=address;undefined") ;;
    tsan) cfg+=(-DCORVANE_SANITIZE=thread) ;;
    win64) cfg+=("-DCMAKE_TOOLCHAIN_FILE=$root/cmake/toolchain-mingw64.cmake") ;;
    win32) cfg+=("-DCMAKE_TOOLCHAIN_FILE=$root/cmake/toolchain-mingw32.cmake") ;;
  esac
}

# --- Clean-up: wineserver first (it holds the display), then Xvfb by its PID.
xvfb_pid=""
started_prefixes=()
cleanup() {
  for prefix in "${started_prefixes[@]}"; do
    WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
  done
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Starts Xvfb on :99, or on the first free display after it, and waits until
# it takes connections.
start_xvfb() {
  [ -n "$xvfb_pid" ] && return 0
  local n
  for n in $(seq 99 199); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$root/build/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local waited=0
    while [ $waited -lt 100 ]; do
      if [ -e "/tmp/.X11-unix/X$n" ]; then
        export DISPLAY=":$n"
        echo "Xvfb on $DISPLAY (pid $xvfb_pid)"
        return 0
      fi
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
      waited=$((waited + 1))
    done
    kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
  done
  echo "could not start Xvfb" >&2
  return 1
}

mkdir -p "$root/build"
declare -A summary
total_passed=0
total_failed=0
status=0

# The release build: the deliverables in dist/, then their checks.
run_release() {
  log "release: the six modules in Release (scripts/release.sh)"
  if ! JOBS=$jobs "$root/scripts/release.sh"; then
    summary[release]="release: build FAILED"
    status=1
    return
  fi
  local arch prefix_tree=$root/build/release-win64
  for arch in win64 win32; do
    if ! cmake --build "$root/build/release-$arch" -j "$jobs" \
        --target corvane-win-host17 corvane-win-host18 corvane-win-host19; then
      summary[release]="release: the host programs did not build"
      status=1
      return
    fi
  done
  [ -f "$root/build/win64/wine/prefix/.corvane-ready" ] && prefix_tree=$root/build/win64
  if ! start_xvfb || ! prefix=$("$root/scripts/wine-prefix.sh" "$prefix_tree"); then
    summary[release]="release: built; checks not run (no display or Wine prefix)"
    status=1
    return
  fi
  started_prefixes+=("$prefix")
  log "release: checks"
  local out=$root/build/release.check.log passed failed
  CORVANE_WINEPREFIX=$prefix "$root/scripts/check-release.py" 2>&1 | tee "$out"
  local line
  line=$(grep -Eo '^[0-9]+ passed, [0-9]+ failed$' "$out" | tail -1)
  if [ -n "$line" ]; then
    passed=${line%% *}
    failed=$(sed -E 's/.* ([0-9]+) failed/\1/' <<<"$line")
  else
    passed=0
    failed=1 # the check itself failed
  fi
  total_passed=$((total_passed + passed))
  total_failed=$((total_failed + failed))
  [ "$failed" -ne 0 ] && status=1
  summary[release]="release: built; $passed passed, $failed failed"
}

for b in "${builds[@]}"; do
  if [ "$b" = release ]; then
    run_release
    continue
  fi
  dir=$root/build/$b
  log "$b: configure and build ($dir)"
  configure_args "$b"
  if ! cmake -S "$root" -B "$dir" "${cfg[@]}" >"$root/build/$b.configure.log" 2>&1; then
    cat "$root/build/$b.configure.log"
    summary[$b]="$b: configure FAILED (build/$b.configure.log)"
    status=1
    continue
  fi
  if ! cmake --build "$dir" -j "$jobs"; then
    summary[$b]="$b: build FAILED"
    status=1
    continue
  fi

  test_env=()
  if is_windows "$b"; then
    if ! start_xvfb; then
      summary[$b]="$b: built; tests not run (no display)"
      status=1
      continue
    fi
    log "$b: Wine prefix"
    if ! prefix=$("$root/scripts/wine-prefix.sh" "$dir"); then
      summary[$b]="$b: built; tests not run (no Wine prefix, see $dir/wine/wineboot.log)"
      status=1
      continue
    fi
    started_prefixes+=("$prefix")
    test_env=(CORVANE_WINEPREFIX="$prefix")
  fi
  case "$b" in
    asan) test_env+=(ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1) ;;
    tsan) test_env+=(TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1) ;;
  esac

  log "$b: tests"
  out=$root/build/$b.ctest.log
  env "${test_env[@]}" ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 2>&1 | tee "$out"
  rc=${PIPESTATUS[0]}
  line=$(grep -Eo '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$out" | tail -1)
  if [ -n "$line" ]; then
    failed=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$line")
    count=$(sed -E 's/.* out of ([0-9]+)/\1/' <<<"$line")
    passed=$((count - failed))
  else
    passed=0
    failed=0
  fi
  if [ "$rc" -ne 0 ] && [ "$failed" -eq 0 ]; then
    failed=1 # ctest itself failed
  fi
  total_passed=$((total_passed + passed))
  total_failed=$((total_failed + failed))
  [ "$failed" -ne 0 ] && status=1
  summary[$b]="$b: built; $passed passed, $failed failed"
done

log "Summary"
for b in "${builds[@]}"; do
  echo "${summary[$b]}"
done
echo "$total_passed passed, $total_failed failed"
exit $status
