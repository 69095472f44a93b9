#!/usr/bin/env bash
# Throwaway servers for the tests: a MariaDB server on 127.0.0.1:13306 (and a socket), and PHP's
# web server on 127.0.0.1:18080 serving the HTTP tunnel script with a throwaway secret.
#   scripts/test-server.sh start   starts it (if not running) and prints its settings as
#                                  shell variable assignments: eval "$(scripts/test-server.sh start)"
#   scripts/test-server.sh stop    stops it and removes its folder
#   scripts/test-server.sh env     prints the settings again
set -euo pipefail

STATE_DIR="${TESSALY_TEST_STATE_DIR:-/tmp/tessaly-test-servers}"
MYSQL_DIR="$STATE_DIR/mariadb"
MYSQL_PORT="${TESSALY_TEST_MYSQL_PORT:-13306}"
MYSQL_SOCKET="$MYSQL_DIR/mysqld.sock"
TEST_USER="tessaly_test"
TEST_PASSWORD="${TESSALY_TEST_MYSQL_PASSWORD:-Tessaly-test-pw1}"
HTTP_DIR="$STATE_DIR/php"
HTTP_PORT="${TESSALY_TEST_HTTP_PORT:-18080}"
TUNNEL_SRC="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/resources/tunnel"

log() { echo "test-server: $*" >&2; }

print_env() {
  cat <<ENV
export TESSALY_TEST_MYSQL_HOST=127.0.0.1
export TESSALY_TEST_MYSQL_PORT=$MYSQL_PORT
export TESSALY_TEST_MYSQL_SOCKET=$MYSQL_SOCKET
export TESSALY_TEST_MYSQL_USER=$TEST_USER
export TESSALY_TEST_MYSQL_PASSWORD=$TEST_PASSWORD
export TESSALY_TEST_MYSQL_ROOT_USER=root
ENV
  print_http_env
}

print_http_env() {
  cat <<ENV
export TESSALY_TEST_HTTP_PORT=$HTTP_PORT
export TESSALY_TEST_HTTP_URL=http://127.0.0.1:$HTTP_PORT/tessaly-tunnel.php
export TESSALY_TEST_HTTP_SECRET=$(cat "$HTTP_DIR/secret" 2>/dev/null || true)
ENV
}

php_running() {
  [ -f "$HTTP_DIR/php.pid" ] && kill -0 "$(cat "$HTTP_DIR/php.pid")" 2>/dev/null
}

# PHP's web server with the HTTP tunnel script, a random secret and a configuration that allows
# the MariaDB port (and 127.0.0.1:1, a closed port, for "unreachable server" tests).
start_php() {
  if php_running; then return 0; fi
  rm -rf "$HTTP_DIR"
  mkdir -p "$HTTP_DIR/www"
  chmod 0700 "$HTTP_DIR"
  cp "$TUNNEL_SRC/tessaly-tunnel.php" "$HTTP_DIR/www/"
  openssl rand -hex 24 >"$HTTP_DIR/secret"
  cat >"$HTTP_DIR/www/tessaly-tunnel-config.php" <<CONF
<?php
return ['secret' => '$(cat "$HTTP_DIR/secret")',
        'allowed' => ['127.0.0.1:$MYSQL_PORT', '127.0.0.1:1'],
        'connect_timeout' => 5];
CONF
  PHP_CLI_SERVER_WORKERS=8 setsid php -S "127.0.0.1:$HTTP_PORT" -t "$HTTP_DIR/www" \
    >"$HTTP_DIR/php.log" 2>&1 </dev/null &
  echo $! >"$HTTP_DIR/php.pid"
  for _ in $(seq 1 40); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$HTTP_PORT") 2>/dev/null; then break; fi
    sleep 0.25
  done
  (exec 3<>"/dev/tcp/127.0.0.1/$HTTP_PORT") 2>/dev/null \
    || { log "PHP web server did not start"; cat "$HTTP_DIR/php.log" >&2; return 1; }
  log "PHP web server running on 127.0.0.1:$HTTP_PORT"
}

stop_php() {
  if php_running; then
    local pid; pid=$(cat "$HTTP_DIR/php.pid")
    kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  fi
  rm -rf "$HTTP_DIR"
}

mysql_running() {
  [ -f "$MYSQL_DIR/mysqld.pid" ] && kill -0 "$(cat "$MYSQL_DIR/mysqld.pid")" 2>/dev/null
}

root_sql() { mariadb --no-defaults -uroot --socket="$MYSQL_SOCKET" "$@"; }

start_mysql() {
  if mysql_running; then return 0; fi
  rm -rf "$MYSQL_DIR"
  mkdir -p "$MYSQL_DIR"
  log "initialising MariaDB in $MYSQL_DIR"
  mariadb-install-db --no-defaults --user=root --datadir="$MYSQL_DIR/data" \
    --auth-root-authentication-method=socket --skip-test-db >"$MYSQL_DIR/install.log" 2>&1 \
    || { cat "$MYSQL_DIR/install.log" >&2; return 1; }
  mariadbd --no-defaults --user=root --datadir="$MYSQL_DIR/data" \
    --bind-address=127.0.0.1 --port="$MYSQL_PORT" --socket="$MYSQL_SOCKET" \
    --pid-file="$MYSQL_DIR/mysqld.pid" --log-error="$MYSQL_DIR/error.log" \
    --innodb-buffer-pool-size=128M --innodb-log-file-size=48M --max-connections=300 \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
    --max-allowed-packet=256M --skip-name-resolve >/dev/null 2>&1 &
  for _ in $(seq 1 60); do
    if root_sql -e "SELECT 1" >/dev/null 2>&1; then break; fi
    sleep 0.5
  done
  root_sql -e "SELECT 1" >/dev/null 2>&1 || { log "MariaDB did not start"; cat "$MYSQL_DIR/error.log" >&2; return 1; }
  # The anonymous ''@'localhost' account would shadow the test account on local logins.
  root_sql <<SQL
DELETE FROM mysql.global_priv WHERE User='';
FLUSH PRIVILEGES;
CREATE USER IF NOT EXISTS '$TEST_USER'@'%' IDENTIFIED BY '$TEST_PASSWORD';
CREATE USER IF NOT EXISTS '$TEST_USER'@'localhost' IDENTIFIED BY '$TEST_PASSWORD';
GRANT ALL PRIVILEGES ON *.* TO '$TEST_USER'@'%' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO '$TEST_USER'@'localhost' WITH GRANT OPTION;
FLUSH PRIVILEGES;
SQL
  log "MariaDB running on 127.0.0.1:$MYSQL_PORT"
}

stop_mysql() {
  if mysql_running; then
    local pid; pid=$(cat "$MYSQL_DIR/mysqld.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 60); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -rf "$MYSQL_DIR"
}

case "${1:-}" in
  start) start_mysql; start_php; print_env ;;
  stop)  stop_php; stop_mysql; rmdir "$STATE_DIR" 2>/dev/null || true ;;
  env)   print_env ;;
  *) echo "usage: $0 start|stop|env" >&2; exit 2 ;;
esac
