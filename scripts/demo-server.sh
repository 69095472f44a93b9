#!/usr/bin/env bash
# A local demo MariaDB server on 127.0.0.1:13307 with the small sample database "sakila_demo",
# kept under ~/.local/share/tessaly-demo between runs.
#   scripts/demo-server.sh start   starts it and prints the program's default connection
#   scripts/demo-server.sh stop
set -euo pipefail
cd "$(dirname "$0")/.."
DEMO_DIR="${TESSALY_DEMO_DIR:-$HOME/.local/share/tessaly-demo}"
PORT=13307
SOCKET="$DEMO_DIR/mysqld.sock"
USER_NAME=demo
PASSWORD=demo

running() { [ -f "$DEMO_DIR/mysqld.pid" ] && kill -0 "$(cat "$DEMO_DIR/mysqld.pid")" 2>/dev/null; }
root_sql() { mariadb --no-defaults -uroot --socket="$SOCKET" "$@"; }

case "${1:-}" in
  start)
    if ! running; then
      mkdir -p "$DEMO_DIR"
      fresh=0
      if [ ! -d "$DEMO_DIR/data/mysql" ]; then
        mariadb-install-db --no-defaults --user="$(id -un)" --datadir="$DEMO_DIR/data" \
          --auth-root-authentication-method=socket --skip-test-db >"$DEMO_DIR/install.log" 2>&1
        fresh=1
      fi
      mariadbd --no-defaults --user="$(id -un)" --datadir="$DEMO_DIR/data" --bind-address=127.0.0.1 \
        --port=$PORT --socket="$SOCKET" --pid-file="$DEMO_DIR/mysqld.pid" \
        --log-error="$DEMO_DIR/error.log" --character-set-server=utf8mb4 >/dev/null 2>&1 &
      for _ in $(seq 1 60); do root_sql -e "SELECT 1" >/dev/null 2>&1 && break; sleep 0.5; done
      if [ $fresh = 1 ]; then
        root_sql <<SQL
DELETE FROM mysql.global_priv WHERE User='';
FLUSH PRIVILEGES;
CREATE USER '$USER_NAME'@'%' IDENTIFIED BY '$PASSWORD';
CREATE USER '$USER_NAME'@'localhost' IDENTIFIED BY '$PASSWORD';
GRANT ALL PRIVILEGES ON *.* TO '$USER_NAME'@'%';
GRANT ALL PRIVILEGES ON *.* TO '$USER_NAME'@'localhost';
SQL
        root_sql < resources/demo/sample.sql
      fi
      echo "demo-server: MariaDB on 127.0.0.1:$PORT, user $USER_NAME, password $PASSWORD" >&2
    fi
    cat <<ENV
export TESSALY_DEFAULT_HOST=127.0.0.1
export TESSALY_DEFAULT_PORT=$PORT
export TESSALY_DEFAULT_USER=$USER_NAME
export TESSALY_DEFAULT_PASSWORD=$PASSWORD
export TESSALY_DEFAULT_DATABASE=sakila_demo
ENV
    ;;
  stop)
    if running; then kill "$(cat "$DEMO_DIR/mysqld.pid")"; fi ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
