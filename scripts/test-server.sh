#!/usr/bin/env bash
# Throwaway servers for the tests: a MariaDB server on 127.0.0.1:13306 (and a socket) with TLS
# from a throwaway CA, and an sshd on 127.0.0.1:12222 (its own host key, a password user and a
# key user, TCP forwarding to the MariaDB port allowed), and PHP's web server on 127.0.0.1:18080
# serving the HTTP tunnel script with a throwaway secret. Everything lives under the state
# folder, the server's temporary files included.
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
TLS_DIR="$STATE_DIR/tls"
SSH_DIR="$STATE_DIR/sshd"
SSH_PORT="${TESSALY_TEST_SSH_PORT:-12222}"
SSH_PW_USER="tessaly_ssh_pw"
SSH_KEY_USER="tessaly_ssh_key"
SSH_PASSWORD="${TESSALY_TEST_SSH_PASSWORD:-Tessaly-ssh-pw1}"
HTTP_DIR="$STATE_DIR/php"
PG_DIR="$STATE_DIR/postgresql"
PG_PORT="${TESSALY_TEST_PG_PORT:-15432}"
PG_USER="tessaly_test"
FB_DIR="$STATE_DIR/firebird"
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
  print_tls_env
  print_ssh_env
  print_http_env
  print_other_db_env
}

print_http_env() {
  cat <<ENV
export TESSALY_TEST_HTTP_PORT=$HTTP_PORT
export TESSALY_TEST_HTTP_URL=http://127.0.0.1:$HTTP_PORT/tessaly-tunnel.php
export TESSALY_TEST_HTTP_SECRET=$(cat "$HTTP_DIR/secret" 2>/dev/null || true)
ENV
}

print_tls_env() {
  cat <<ENV
export TESSALY_TEST_TLS_CA=$TLS_DIR/ca.pem
export TESSALY_TEST_TLS_WRONG_CA=$TLS_DIR/other-ca.pem
ENV
}

print_ssh_env() {
  cat <<ENV
export TESSALY_TEST_SSH_HOST=127.0.0.1
export TESSALY_TEST_SSH_PORT=$SSH_PORT
export TESSALY_TEST_SSH_USER=$SSH_PW_USER
export TESSALY_TEST_SSH_PASSWORD=$SSH_PASSWORD
export TESSALY_TEST_SSH_KEY_USER=$SSH_KEY_USER
export TESSALY_TEST_SSH_KEY_FILE=$SSH_DIR/client_ed25519
export TESSALY_TEST_SSH_AUTHORIZED_KEYS=$SSH_DIR/authorized/$SSH_KEY_USER
export TESSALY_TEST_SSH_HOST_KEY=$SSH_DIR/host_ed25519.pub
ENV
}

# A throwaway CA, a server certificate for 127.0.0.1/localhost signed by it, and a second CA
# that signed nothing (for "wrong CA" tests).
make_tls() {
  if [ -f "$TLS_DIR/server-cert.pem" ]; then return 0; fi
  mkdir -p "$TLS_DIR"
  (
    cd "$TLS_DIR"
    openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=Tessaly test CA" \
      -keyout ca-key.pem -out ca.pem
    openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=Tessaly other CA" \
      -keyout other-ca-key.pem -out other-ca.pem
    openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" -keyout server-key.pem -out server.csr
    printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' >server.ext
    openssl x509 -req -in server.csr -CA ca.pem -CAkey ca-key.pem -CAcreateserial -days 30 \
      -extfile server.ext -out server-cert.pem
  ) >"$STATE_DIR/tls.log" 2>&1 || { cat "$STATE_DIR/tls.log" >&2; return 1; }
  chmod 0600 "$TLS_DIR"/*-key.pem
}

ssh_running() {
  [ -f "$SSH_DIR/sshd.pid" ] && kill -0 "$(cat "$SSH_DIR/sshd.pid")" 2>/dev/null
}

ensure_ssh_user() {
  id "$1" >/dev/null 2>&1 || useradd --system --no-create-home --home-dir /nonexistent \
    --shell /usr/sbin/nologin "$1"
}

start_ssh() {
  if ssh_running; then return 0; fi
  rm -rf "$SSH_DIR"
  mkdir -p "$SSH_DIR/authorized" /run/sshd
  chmod 0755 "$SSH_DIR" "$SSH_DIR/authorized"
  ensure_ssh_user "$SSH_PW_USER"
  ensure_ssh_user "$SSH_KEY_USER"
  echo "$SSH_PW_USER:$SSH_PASSWORD" | chpasswd
  usermod -p '*' "$SSH_KEY_USER"  # unlocked, no password: key only
  ssh-keygen -q -t ed25519 -N '' -C tessaly-test-host -f "$SSH_DIR/host_ed25519"
  ssh-keygen -q -t ed25519 -N '' -C tessaly-test-client -f "$SSH_DIR/client_ed25519"
  cp "$SSH_DIR/client_ed25519.pub" "$SSH_DIR/authorized/$SSH_KEY_USER"
  chmod 0644 "$SSH_DIR/authorized/$SSH_KEY_USER"
  cat >"$SSH_DIR/sshd_config" <<CONF
ListenAddress 127.0.0.1
Port $SSH_PORT
HostKey $SSH_DIR/host_ed25519
PidFile $SSH_DIR/sshd.pid
AuthorizedKeysFile $SSH_DIR/authorized/%u
StrictModes no
UsePAM no
PasswordAuthentication yes
KbdInteractiveAuthentication no
PubkeyAuthentication yes
PermitRootLogin no
AllowUsers $SSH_PW_USER $SSH_KEY_USER
AllowTcpForwarding local
PermitOpen 127.0.0.1:$MYSQL_PORT localhost:$MYSQL_PORT
X11Forwarding no
PermitTTY no
MaxStartups 100:30:200
LogLevel INFO
CONF
  /usr/sbin/sshd -f "$SSH_DIR/sshd_config" -E "$SSH_DIR/sshd.log" \
    || { cat "$SSH_DIR/sshd.log" >&2; return 1; }
  for _ in $(seq 1 20); do ssh_running && break; sleep 0.2; done
  ssh_running || { log "sshd did not start"; cat "$SSH_DIR/sshd.log" >&2; return 1; }
  log "sshd running on 127.0.0.1:$SSH_PORT"
}

stop_ssh() {
  if ssh_running; then
    local pid; pid=$(cat "$SSH_DIR/sshd.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  fi
  rm -rf "$SSH_DIR"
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
  # LOAD DATA LOCAL allowed by PHP's settings: the script must refuse it on its own.
  # Workers enough for the tunnel suites' cases running side by side (ctest -j): a result read
  # on demand keeps one busy, and one case holds six of them.
  PHP_CLI_SERVER_WORKERS=32 setsid php -d mysqli.allow_local_infile=1 -d mysqli.local_infile_directory=/etc \
    -S "127.0.0.1:$HTTP_PORT" -t "$HTTP_DIR/www" >"$HTTP_DIR/php.log" 2>&1 </dev/null &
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
  # A temporary folder of its own: the system's is shared with every other server on the
  # machine, and another server's clean-up could take this one's temporary table files.
  mkdir -p "$MYSQL_DIR/tmp"
  make_tls
  log "initialising MariaDB in $MYSQL_DIR"
  mariadb-install-db --no-defaults --user=root --datadir="$MYSQL_DIR/data" \
    --auth-root-authentication-method=socket --skip-test-db >"$MYSQL_DIR/install.log" 2>&1 \
    || { cat "$MYSQL_DIR/install.log" >&2; return 1; }
  mariadbd --no-defaults --user=root --datadir="$MYSQL_DIR/data" \
    --bind-address=127.0.0.1 --port="$MYSQL_PORT" --socket="$MYSQL_SOCKET" --tmpdir="$MYSQL_DIR/tmp" \
    --pid-file="$MYSQL_DIR/mysqld.pid" --log-error="$MYSQL_DIR/error.log" \
    --innodb-buffer-pool-size=128M --innodb-log-file-size=48M --max-connections=300 \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
    --max-allowed-packet=256M --skip-name-resolve \
    --ssl-ca="$TLS_DIR/ca.pem" --ssl-cert="$TLS_DIR/server-cert.pem" --ssl-key="$TLS_DIR/server-key.pem" \
    >/dev/null 2>&1 &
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

# Servers of other databases for the comparison engine's scripts: a throwaway PostgreSQL
# cluster on 127.0.0.1:$PG_PORT (trust authentication, run as the postgres system user, which
# the server requires), and a folder for Firebird databases that isql-fb opens through the
# embedded engine (no server process). Each is skipped, with a line on stderr, when its package
# is not installed; the tests then say that the server is unavailable.
pg_bin() {
  local dirs
  dirs=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null) || true
  [ -n "$dirs" ] && echo "$dirs" | sort -V | tail -n 1
  return 0
}

pg_running() {
  local bin; bin=$(pg_bin)
  [ -n "$bin" ] && [ -f "$PG_DIR/data/postmaster.pid" ] \
    && runuser -u postgres -- "$bin/pg_ctl" -D "$PG_DIR/data" status >/dev/null 2>&1
}

start_pg() {
  local bin; bin=$(pg_bin)
  if [ -z "$bin" ] || ! id postgres >/dev/null 2>&1; then log "PostgreSQL not installed: skipped"; return 0; fi
  if pg_running; then return 0; fi
  rm -rf "$PG_DIR"
  mkdir -p "$PG_DIR"
  chmod 0755 "$STATE_DIR"
  chown postgres:postgres "$PG_DIR"
  (cd / && runuser -u postgres -- "$bin/initdb" -D "$PG_DIR/data" -U "$PG_USER" --auth=trust -E UTF8 \
    --no-locale) >"$STATE_DIR/pg-init.log" 2>&1 || { cat "$STATE_DIR/pg-init.log" >&2; return 1; }
  (cd / && runuser -u postgres -- "$bin/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/server.log" -w -t 60 \
    -o "-p $PG_PORT -k $PG_DIR -c listen_addresses=127.0.0.1 -c fsync=off" start) >/dev/null \
    || { log "PostgreSQL did not start"; cat "$PG_DIR/server.log" >&2; return 1; }
  log "PostgreSQL running on 127.0.0.1:$PG_PORT"
}

stop_pg() {
  local bin; bin=$(pg_bin)
  if [ -n "$bin" ] && pg_running; then
    (cd / && runuser -u postgres -- "$bin/pg_ctl" -D "$PG_DIR/data" -m fast -w stop) >/dev/null 2>&1 || true
  fi
  rm -rf "$PG_DIR" "$STATE_DIR/pg-init.log"
}

start_fb() {
  if ! command -v isql-fb >/dev/null 2>&1; then log "Firebird not installed: skipped"; return 0; fi
  mkdir -p "$FB_DIR/lock"
  # A database made and dropped once shows that the embedded engine works here.
  printf "CREATE DATABASE '%s';\nDROP DATABASE;\n" "$FB_DIR/probe.fdb" >"$FB_DIR/probe.sql"
  FIREBIRD_LOCK="$FB_DIR/lock" isql-fb -bail -q -user SYSDBA -i "$FB_DIR/probe.sql" >"$FB_DIR/probe.log" 2>&1 \
    || { log "Firebird's embedded engine did not open a database"; cat "$FB_DIR/probe.log" >&2; return 1; }
  log "Firebird databases in $FB_DIR"
}

stop_fb() { rm -rf "$FB_DIR"; }

print_other_db_env() {
  if [ -n "$(pg_bin)" ] && id postgres >/dev/null 2>&1; then
    cat <<ENV
export TESSALY_TEST_PG_HOST=127.0.0.1
export TESSALY_TEST_PG_PORT=$PG_PORT
export TESSALY_TEST_PG_USER=$PG_USER
ENV
  fi
  if command -v isql-fb >/dev/null 2>&1; then
    cat <<ENV
export TESSALY_TEST_FIREBIRD_DIR=$FB_DIR
export FIREBIRD_LOCK=$FB_DIR/lock
ENV
  fi
}

case "${1:-}" in
  start) start_mysql; start_ssh; start_php; start_pg; start_fb; print_env ;;
  stop)  stop_fb; stop_pg; stop_php; stop_mysql; stop_ssh; rm -rf "$TLS_DIR" "$STATE_DIR/tls.log"; rmdir "$STATE_DIR" 2>/dev/null || true ;;
  env)   print_env ;;
  *) echo "usage: $0 start|stop|env" >&2; exit 2 ;;
esac
