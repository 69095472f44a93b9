#!/usr/bin/env bash
# Configures and builds the program, its tests and benchmarks into build/ (Ninja, ccache).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${TESSALY_BUILD_DIR:-build}"
WERROR=OFF
if [ "${CI:-}" = "true" ]; then WERROR=ON; fi
# Unit suites run whole and shuffled in CI (scripts/test.sh asks for it); case by case otherwise.
SHUFFLE="${TESSALY_TEST_SHUFFLE:-$([ "${CI:-}" = "true" ] && echo ON || echo OFF)}"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2" -DTESSALY_WERROR="$WERROR" -DTESSALY_TEST_SHUFFLE="$SHUFFLE"
elif [ -n "${TESSALY_TEST_SHUFFLE:-}" ]; then
  cmake "$BUILD_DIR" -DTESSALY_TEST_SHUFFLE="$SHUFFLE" >/dev/null
fi
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
