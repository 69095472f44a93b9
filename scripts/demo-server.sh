#!/usr/bin/env bash
# A local demo MariaDB server on 127.0.0.1:13307 (TESSALY_DEMO_MYSQL_PORT moves it) with the small
# sample database "sakila_demo", kept under ~/.local/share/tessaly-demo (TESSALY_DEMO_DIR) between
# runs, its temporary files in a folder of its own there.
#   scripts/demo-server.sh start          starts it and prints where it is (no password)
#   scripts/demo-server.sh set-password   gives the demo account the password read from stdin
#   scripts/demo-server.sh stop
# The demo account's password is random; scripts/run.sh sets a new one and stores it, in
# protected form only, in the program's connection profile "Demo server".
set -euo pipefail
cd "$(dirname "$0")/.."
DEMO_DIR="${TESSALY_DEMO_DIR:-$HOME/.local/share/tessaly-demo}"
PORT="${TESSALY_DEMO_MYSQL_PORT:-13307}"
SOCKET="$DEMO_DIR/mysqld.sock"
USER_NAME=demo
PROFILE_NAME="Demo server"

running() { [ -f "$DEMO_DIR/mysqld.pid" ] && kill -0 "$(cat "$DEMO_DIR/mysqld.pid")" 2>/dev/null; }
root_sql() { mariadb --no-defaults -uroot --socket="$SOCKET" "$@"; }

case "${1:-}" in
  start)
    fresh=0
    if ! running; then
      mkdir -p "$DEMO_DIR/tmp"
      if [ ! -d "$DEMO_DIR/data/mysql" ]; then
        mariadb-install-db --no-defaults --user="$(id -un)" --datadir="$DEMO_DIR/data" \
          --auth-root-authentication-method=socket --skip-test-db >"$DEMO_DIR/install.log" 2>&1
        fresh=1
      fi
      mariadbd --no-defaults --user="$(id -un)" --datadir="$DEMO_DIR/data" --bind-address=127.0.0.1 \
        --port="$PORT" --socket="$SOCKET" --tmpdir="$DEMO_DIR/tmp" --pid-file="$DEMO_DIR/mysqld.pid" \
        --log-error="$DEMO_DIR/error.log" --character-set-server=utf8mb4 >/dev/null 2>&1 &
      for _ in $(seq 1 60); do root_sql -e "SELECT 1" >/dev/null 2>&1 && break; sleep 0.5; done
      if [ $fresh = 1 ]; then
        # A password nobody knows until run.sh sets one and stores it in the profile.
        initial=$(openssl rand -hex 24)
        printf "DELETE FROM mysql.global_priv WHERE User='';
FLUSH PRIVILEGES;
CREATE USER '%s'@'%%' IDENTIFIED BY '%s';
CREATE USER '%s'@'localhost' IDENTIFIED BY '%s';
" "$USER_NAME" "$initial" "$USER_NAME" "$initial" | root_sql
        unset initial
        root_sql < resources/demo/sample.sql
      fi
      echo "demo-server: MariaDB on 127.0.0.1:$PORT, user $USER_NAME (profile \"$PROFILE_NAME\")" >&2
    fi
    # The demo account may try everything on this throwaway server: create databases and
    # users and grant (also on a demo server made before it could).
    printf "GRANT ALL PRIVILEGES ON *.* TO '%s'@'%%' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO '%s'@'localhost' WITH GRANT OPTION;
" "$USER_NAME" "$USER_NAME" | root_sql
    cat <<ENV
export TESSALY_DEMO_HOST=127.0.0.1
export TESSALY_DEMO_PORT=$PORT
export TESSALY_DEMO_USER=$USER_NAME
export TESSALY_DEMO_DATABASE=sakila_demo
export TESSALY_DEMO_PROFILE="$PROFILE_NAME"
export TESSALY_DEMO_FRESH=${fresh:-0}
export TESSALY_DEMO_DIR="$DEMO_DIR"
ENV
    ;;
  set-password)
    IFS= read -r password
    case "$password" in *"'"*|*"\\"*) echo "demo-server: unusable password" >&2; exit 2 ;; esac
    printf "ALTER USER '%s'@'%%' IDENTIFIED BY '%s';
ALTER USER '%s'@'localhost' IDENTIFIED BY '%s';
" "$USER_NAME" "$password" "$USER_NAME" "$password" | root_sql
    unset password
    ;;
  stop)
    if running; then kill "$(cat "$DEMO_DIR/mysqld.pid")"; fi ;;
  *) echo "usage: $0 start|set-password|stop" >&2; exit 2 ;;
esac
