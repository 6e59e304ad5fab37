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
  fonts-noto-cjk fonts-wqy-microhei xvfb xauth cups-client \
  locales
