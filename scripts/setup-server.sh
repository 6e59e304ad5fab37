#!/bin/bash
# Sets up a restaurant database on a PostgreSQL or MariaDB server for several
# tills: creates the program's tables in an existing empty database, writes
# the built-in administrator (with --demo also the demo restaurant) and
# writes the account set into a program folder's qcf/.
#
#   bash scripts/setup-server.sh postgresql|mariadb --server HOST --port N \
#       --database NAME --user USER --password TEXT --program-folder DIR \
#       [--name ACCOUNT-SET-NAME] [--demo]
#
# With --add-indexes it gives a restaurant's existing database the indexes of
# db/schema/ that it lacks, changing no row (safe to run again):
#
#   bash scripts/setup-server.sh postgresql|mariadb --add-indexes --server HOST \
#       --port N --database NAME --user USER --password TEXT
#   bash scripts/setup-server.sh sqlite --add-indexes --database FILE
#
# Environment:
#   PLATTERO_BUILD_DIR  build folder holding plattero_setup_server
#                       (default: <repository>/build, made by scripts/build.sh)
set -uo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${PLATTERO_BUILD_DIR:-$ROOT/build}"
TOOL="$BUILD/plattero_setup_server"
if [ ! -x "$TOOL" ]; then
    echo "[setup-server.sh] no $TOOL: build the program first (bash scripts/build.sh)" >&2
    exit 1
fi
# MySQL account sets name the driver "MySQL ODBC 3.51 Driver"; the install
# script registers that name for the MariaDB driver.
if [ "${1:-}" = mariadb ] && ! odbcinst -q -d -n "MySQL ODBC 3.51 Driver" >/dev/null 2>&1; then
    echo "[setup-server.sh] the ODBC driver \"MySQL ODBC 3.51 Driver\" is not registered: run bash scripts/install-deps.sh" >&2
    exit 1
fi
exec "$TOOL" "$@" --source "$ROOT"
