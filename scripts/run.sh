#!/usr/bin/env bash
# Installs what is needed, builds the program, starts a local demo MariaDB server with a
# small sample database, stores the connection profile "Demo server" for it (once; its random
# password only in protected form) and runs the program: Connect opens the Connection Manager
# with that profile selected.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
eval "$(bash scripts/demo-server.sh start)"
BUILD_DIR="${TESSALY_BUILD_DIR:-build}"
# A new demo server, or no profile yet: a new random password, given to the server and kept
# (protected) in the profile; it passes through pipes only.
if [ "$TESSALY_DEMO_FRESH" = 1 ] || ! "$BUILD_DIR/tessaly" --profile-exists "$TESSALY_DEMO_PROFILE"; then
  password=$(openssl rand -hex 16)
  printf '%s\n' "$password" | bash scripts/demo-server.sh set-password
  printf '%s\n' "$password" | "$BUILD_DIR/tessaly" --save-profile "$TESSALY_DEMO_PROFILE" \
    --server "$TESSALY_DEMO_HOST" --port "$TESSALY_DEMO_PORT" --login "$TESSALY_DEMO_USER" \
    --database "$TESSALY_DEMO_DATABASE"
  unset password
  echo "run: stored the connection profile \"$TESSALY_DEMO_PROFILE\"" >&2
fi
exec "$BUILD_DIR/tessaly" "$@"
