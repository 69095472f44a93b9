#!/usr/bin/env bash
# Installs what is needed, builds, starts the throwaway test servers and runs every test.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR="${TESSALY_BUILD_DIR:-build}"
eval "$(bash scripts/test-server.sh start)"
trap 'bash scripts/test-server.sh stop' EXIT
export CI="${CI:-true}"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -j "$(nproc)" "$@"
