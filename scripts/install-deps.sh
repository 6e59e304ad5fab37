#!/bin/bash
# Installs every Debian package the build, the demo and the tests need.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends \
  build-essential cmake ninja-build pkg-config \
  qt6-base-dev qt6-base-dev-tools libqt6sql6 libqt6printsupport6 qt6-qpa-plugins libgl-dev \
  unixodbc unixodbc-dev odbcinst libsodium-dev \
  libgtest-dev libgmock-dev googletest libbenchmark-dev \
  libsqliteodbc sqlite3 odbc-postgresql odbc-mariadb \
  postgresql postgresql-client mariadb-server mariadb-client \
  qt6-translations-l10n poppler-utils \
  fonts-noto-cjk fonts-wqy-microhei xvfb xauth \
  cups-client cups-daemon cups-core-drivers libcups2-dev \
  locales \
  clang libclang-rt-14-dev
# The desktop's opener of the help page and the vendor's page; the tests
# open them through it with a handler of their own.
$SUDO apt-get install -y -q --no-install-recommends xdg-utils

# MySQL account sets connect through the ODBC driver name "MySQL ODBC 3.51
# Driver": register that name system-wide for the MariaDB driver (once).
if ! odbcinst -q -d -n "MySQL ODBC 3.51 Driver" >/dev/null 2>&1; then
  DRIVER_ENTRY="$(mktemp)"
  printf '%s\n' '[MySQL ODBC 3.51 Driver]' 'Description=MariaDB Connector/ODBC for MySQL account sets' \
    'Driver=libmaodbc.so' 'Threading=0' >"$DRIVER_ENTRY"
  $SUDO odbcinst -i -d -f "$DRIVER_ENTRY"
  rm -f "$DRIVER_ENTRY"
fi

# A decimal-comma locale: the tests show that numbers are read and written
# with a decimal point whatever the system's locale.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
