#!/usr/bin/env bash
# Installs what is needed, builds, starts the throwaway test servers and runs every test; then
# builds the program's libraries again with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/), links the unit and GUI suites with them and runs them, any error or leak
# stopping the suite that met it.
# Exits non-zero on any failure. TESSALY_SANITIZE_PASS=0 leaves the second pass out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Unit suites run whole, their cases shuffled: each case sets up what it needs.
export TESSALY_TEST_SHUFFLE="${TESSALY_TEST_SHUFFLE:-ON}"
bash scripts/build.sh
BUILD_DIR="${TESSALY_BUILD_DIR:-build}"
eval "$(bash scripts/test-server.sh start)"
trap 'bash scripts/test-server.sh stop' EXIT
export CI="${CI:-true}"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -j "$(nproc)" "$@"

if [ "${TESSALY_SANITIZE_PASS:-1}" != 0 ]; then
  ASAN_DIR="${TESSALY_ASAN_BUILD_DIR:-build-asan}"
  if [ ! -f "$ASAN_DIR/build.ninja" ]; then
    # The first tree's flags, so that the suites' own objects, compiled alike, come from ccache;
    # only the program's libraries are built again, instrumented (CMakeLists.txt).
    cached() { sed -n "s/^$1:[A-Z]*=//p" "$BUILD_DIR/CMakeCache.txt"; }
    cmake -S . -B "$ASAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_CXX_FLAGS_RELEASE="$(cached CMAKE_CXX_FLAGS_RELEASE)" \
      -DTESSALY_WERROR="$(cached TESSALY_WERROR)" \
      -DTESSALY_SANITIZE=ON -DTESSALY_BENCH=OFF -DTESSALY_TEST_LABELS="unit;gui" \
      -DTESSALY_TEST_SHUFFLE="$TESSALY_TEST_SHUFFLE"
  fi
  # One tree for both suites: its libraries are built once and linked into every test binary.
  cmake --build "$ASAN_DIR" --parallel "$(nproc)"
  # Leaks fail a suite too; the suppressions name only the toolkit's and libdbus's own (the
  # shared-text arena hands its hand-mapped pages to the leak checker itself).
  ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=0" \
  LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0" \
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    ctest --test-dir "$ASAN_DIR" --output-on-failure --no-tests=error -j "$(nproc)" -L 'unit|gui'
fi
