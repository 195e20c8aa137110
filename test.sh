#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite in
# build/, then the core and engine suites again under AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/, the engine suite under
# ThreadSanitizer in build-tsan/, and each fuzz target of tests/fuzz for
# QVV_FUZZ_SECONDS (60) seconds in build-fuzz/. Widget and engine tests need
# a display: a private Xvfb is started for the run (and stopped afterwards),
# so nothing appears on the desktop of whoever runs it. Each stage's time is
# printed at its end.
set -euo pipefail
cd "$(dirname "$0")"

./setup.sh

xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

start_xvfb() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ] && continue
    Xvfb ":${n}" -screen 0 1280x1024x24 -nolisten tcp -maxclients 512 >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
      if DISPLAY=":${n}" xdpyinfo >/dev/null 2>&1; then
        export DISPLAY=":${n}"
        echo "test: Xvfb on display ${DISPLAY}"
        return 0
      fi
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  done
  echo "test: could not start Xvfb" >&2
  exit 1
}
start_xvfb

# Qt in tests: the real X11 platform, no accessibility bus.
export QT_QPA_PLATFORM=xcb
export NO_AT_BRIDGE=1
# The engine's EGL video output crashes now and then inside Mesa's software
# renderer under Xvfb (a core shows swrast_dri.so on the engine's output
# thread, none of the program's code). Without an EGL vendor the engine takes
# its GLX output, which has not crashed. Only the test runs are affected.
export __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/egl_vendor.json

status=0
stage_start=$SECONDS

# The package is evidence: the suite's tests play, list and check one demo
# package, and after the whole run every file of it must be as it was made,
# byte for byte, and nothing may have been added or taken away.
demo_root=$(mktemp -d "${TMPDIR:-/tmp}/qvv-test-demo.XXXXXX")
tools/make_demo_package.sh "$demo_root/demo" --quick >/dev/null
demo_state() {
  (cd "$demo_root/demo" && find . -printf '%y %m %p\n' | LC_ALL=C sort &&
    find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum)
}
demo_before=$(demo_state)
export QVV_TEST_DEMO_PACKAGE="$demo_root/demo"

stage_done() {
  echo "test: $1 took $((SECONDS - stage_start)) s"
  stage_start=$SECONDS
}

ctest --test-dir build --output-on-failure -j 2 || status=1
stage_done "the whole suite"

# Sanitizer pass over the layers without widgets.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQVV_SANITIZE=ON -DQVV_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-asan -j "$(nproc)"
(
  export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/engine/lsan.supp:print_suppressions=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  ctest --test-dir build-asan --output-on-failure -L 'core|engine'
) || status=1
stage_done "AddressSanitizer and UndefinedBehaviorSanitizer (core, engine)"

# Races: the engine layer and its tests, and the library scan that shares a
# package's events among threads, under ThreadSanitizer. The engine's own
# libraries are not built with it; tests/engine/tsan.supp says which reports
# belong to them.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVV_TSAN=ON -DQVV_BUILD_BENCHMARKS=OFF \
  >/dev/null
cmake --build build-tsan -j "$(nproc)" --target test_engine test_library
# One process for the whole suite: a process per test would load the engine
# under the sanitizer 31 times.
(
  # The race checks read the engine's EGL output cleanly; its GLX output's
  # X extension library unlocks a mutex it did not lock, which they report.
  unset __EGL_VENDOR_LIBRARY_FILENAMES
  export TSAN_OPTIONS=${TSAN_OPTIONS:-suppressions=$PWD/tests/engine/tsan.supp:halt_on_error=1:second_deadlock_stack=1}
  timeout 1200 build-tsan/bin/test_engine && timeout 600 build-tsan/bin/test_library
) || status=1
stage_done "ThreadSanitizer (engine, library)"

# Fuzzing the readers of outside input, with clang and libFuzzer.
if command -v clang++ >/dev/null; then
  for target in $(tools/fuzz.sh --list); do
    tools/fuzz.sh "$target" "${QVV_FUZZ_SECONDS:-60}" || status=1
  done
  stage_done "fuzzing"
else
  echo "test: clang++ is missing, the fuzz targets were not run" >&2
  status=1
fi

if [ "$(demo_state)" = "$demo_before" ]; then
  echo "test: the demo package is unchanged after the suite ($(printf '%s\n' "$demo_before" | grep -c '^f ') files)"
else
  echo "test: the suite changed the demo package:" >&2
  diff <(printf '%s\n' "$demo_before") <(demo_state) >&2 || true
  status=1
fi
rm -rf "$demo_root"

exit $status
