#!/usr/bin/env bash
# Installs what is needed, builds the program (only the program: scripts/build.sh builds the
# tests and benchmarks too), starts a local demo MariaDB server with a small sample database,
# stores the connection profile "Demo server" for it (its random password only in protected
# form) and runs the program: Connect opens the Connection Manager with that profile selected.
# The first time, it prints the demo login and password, for the dialogs that ask for a second
# login (transfer, synchronization). Stop the demo server with: bash scripts/demo-server.sh stop
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR="${TESSALY_BUILD_DIR:-build}"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2"
fi
cmake --build "$BUILD_DIR" --target tessaly --parallel "$(nproc)"
eval "$(bash scripts/demo-server.sh start)"
# A new demo server, or no profile yet: a new random password, given to the server and kept
# (protected) in the profile; it passes through pipes only.
# A login shown once: a profile stored before the password was ever shown gets a new one too.
shown_marker="$TESSALY_DEMO_DIR/password-shown"
if [ "$TESSALY_DEMO_FRESH" = 1 ] || [ ! -f "$shown_marker" ] \
   || ! "$BUILD_DIR/tessaly" --profile-exists "$TESSALY_DEMO_PROFILE"; then
  password=$(openssl rand -hex 16)
  printf '%s\n' "$password" | bash scripts/demo-server.sh set-password
  printf '%s\n' "$password" | "$BUILD_DIR/tessaly" --save-profile "$TESSALY_DEMO_PROFILE" \
    --server "$TESSALY_DEMO_HOST" --port "$TESSALY_DEMO_PORT" --login "$TESSALY_DEMO_USER" \
    --database "$TESSALY_DEMO_DATABASE" --show-all-databases
  echo "run: stored the connection profile \"$TESSALY_DEMO_PROFILE\"" >&2
  echo "run: demo server $TESSALY_DEMO_HOST:$TESSALY_DEMO_PORT, login $TESSALY_DEMO_USER, password $password" >&2
  echo "run: (shown this once; the profile keeps it, and the transfer and synchronization dialogs ask for it)" >&2
  unset password
  touch "$shown_marker"
fi
exec "$BUILD_DIR/tessaly" "$@"
