#!/usr/bin/env bash
# Installs what is needed, builds the program, starts a local demo MariaDB server with a
# small sample database and runs the program with that server as its default connection.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
eval "$(bash scripts/demo-server.sh start)"
BUILD_DIR="${TESSALY_BUILD_DIR:-build}"
exec "$BUILD_DIR/tessaly" "$@"
