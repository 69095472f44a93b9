#!/usr/bin/env bash
# Installs every Debian 12 package the program, its tests and its benchmarks need.
# Idempotent: packages already present are left as they are.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6sql6 qt6-charts-dev libqt6opengl6-dev libqscintilla2-qt6-dev
  libgl-dev libxkbcommon-dev
  libmariadb-dev libssh-dev libssl-dev openssl libxml2-dev libxslt1-dev zlib1g-dev libjpeg62-turbo-dev
  libbackward-cpp-dev libdw-dev qtkeychain-qt6-dev
  bison flex
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  mariadb-server mariadb-client openssh-server openssh-client php-cli php-mysql
  xvfb xauth procps psmisc xdg-utils iproute2
  breeze-icon-theme libqt6svg6
  percona-toolkit mariadb-test
  libxlsxwriter-dev python3-openpyxl
  postgresql firebird3.0-server-core firebird3.0-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -y
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
# The server package starts a system service on install; the project runs its own throwaway servers.
if command -v systemctl >/dev/null 2>&1; then $SUDO systemctl disable --now mariadb 2>/dev/null || true; fi
# The same for PostgreSQL's cluster service: the tests make a cluster of their own.
if command -v systemctl >/dev/null 2>&1; then $SUDO systemctl disable --now postgresql 2>/dev/null || true; fi
echo "install-deps: installed ${missing[*]}"
