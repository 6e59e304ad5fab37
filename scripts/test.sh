#!/bin/bash
# Builds plattero and runs the test binary once per database engine:
# SQLite (embedded through the SQLite3 ODBC driver) and throw-away PostgreSQL
# and MariaDB servers started in a temporary folder for this run only; with
# SQLite the number tests run once more under the locale de_DE.UTF-8. First
# of all scripts/check-includes.py checks the folders' include order. Where
# the machine has a print server installed, a private one (see "print
# server" below) serves the printing tests of every run.
#
#   bash scripts/test.sh [test binary arguments, e.g. --gtest_filter=Database*]
#
# Environment:
#   PLATTERO_BUILD_DIR     build folder (default: <repository>/build)
#   PLATTERO_TEST_ENGINES  engines to run (default: "sqlite postgresql mariadb")
#   PLATTERO_NO_BUILD=1    skip configuring and building
#   PLATTERO_TEST_BINARY   program to run per engine instead of the test binary
#   PLATTERO_SANITIZER_ENGINES  engines on which the suite runs a second time,
#                          built with AddressSanitizer and UndefinedBehaviorSanitizer
#                          (default: the engines above; empty: no sanitizer run;
#                          none with PLATTERO_TEST_BINARY)
#   PLATTERO_SANITIZER_BUILD_DIR  build folder of that run (default: <build folder>-asan)
set -uo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${PLATTERO_BUILD_DIR:-$ROOT/build}"
ENGINES="${PLATTERO_TEST_ENGINES:-sqlite postgresql mariadb}"
START_TIMEOUT=60
# A run that hangs (a window waiting for input) is stopped and counts as failed.
RUN_TIMEOUT="${PLATTERO_RUN_TIMEOUT:-900}"

say() { echo "[test.sh] $*" >&2; }
die() { say "$*"; exit 1; }

# ---------------------------------------------------------------- include order
# Before anything is built: no include of the program's folders runs against
# platform/ <- core/ <- service/, masterdata/, backoffice/ <- app/.
python3 "$ROOT/scripts/check-includes.py" "$ROOT" >&2 || die "includes run against the folders' order (see above)"

# ---------------------------------------------------------------- build
if [ "${PLATTERO_NO_BUILD:-0}" != 1 ]; then
    if [ ! -f "$BUILD/build.ninja" ]; then
        cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null \
            || die "configuring failed"
    fi
    cmake --build "$BUILD" --target plattero_tests || die "build failed"
fi
TESTS="${PLATTERO_TEST_BINARY:-$BUILD/plattero_tests}"
[ -x "$TESTS" ] || die "no test binary at $TESTS"

# ---------------------------------------------------------------- temp folder
TMP="$(mktemp -d "${TMPDIR:-/tmp}/plattero-test.XXXXXX")" || die "mktemp failed"
chmod 755 "$TMP"

IS_ROOT=0
[ "$(id -u)" = 0 ] && IS_ROOT=1

# Runs a command as the given service user when we are root, else as ourselves.
as_user() {
    local user="$1"; shift
    if [ "$IS_ROOT" = 1 ]; then runuser -u "$user" -- "$@"; else "$@"; fi
}

cleanup() {
    local rc=$?
    trap - EXIT INT TERM
    # Wait for server starts still running in the background, then stop.
    [ -n "${PG_START:-}" ] && wait "$PG_START" 2>/dev/null
    [ -n "${MY_START:-}" ] && wait "$MY_START" 2>/dev/null
    if [ -f "$TMP/pg/data/postmaster.pid" ]; then
        as_user postgres "$(pg_bin)/pg_ctl" -D "$TMP/pg/data" -m immediate -w stop >/dev/null 2>&1
    fi
    if [ -f "$TMP/my/server.pid" ]; then
        local pid; pid="$(cat "$TMP/my/server.pid")"
        kill "$pid" 2>/dev/null
        for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null
    fi
    if [ -f "$TMP/cups/cupsd.pid" ]; then
        local cups_pid; cups_pid="$(cat "$TMP/cups/cupsd.pid")"
        kill "$cups_pid" 2>/dev/null
        for _ in $(seq 1 50); do kill -0 "$cups_pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$cups_pid" 2>/dev/null
    fi
    rm -rf "$TMP"
    exit $rc
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A localhost TCP port nobody listens on, below the kernel's range of
# ephemeral ports so that no outgoing connection can take it before the
# server binds it.
free_port() {
    local port low
    low="$(cut -f1 /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || echo 32768)"
    [ "$low" -gt 21000 ] 2>/dev/null || low=32768
    for _ in $(seq 1 200); do
        port=$(( 20000 + RANDOM % (low - 20000) ))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"; return 0
        fi
    done
    return 1
}

pg_bin() {
    if [ -x /usr/lib/postgresql/15/bin/initdb ]; then echo /usr/lib/postgresql/15/bin
    else ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1; fi
}

wants() { [[ " $ENGINES " == *" $1 "* ]]; }

# ---------------------------------------------------------------- ODBC drivers
# A private driver list: the system entries plus the driver name that MySQL
# account sets send, mapped to the MariaDB driver (unless the install script
# has registered it system-wide already).
export ODBCSYSINI="$TMP/odbc"
mkdir -p "$ODBCSYSINI"
[ -f /etc/odbcinst.ini ] && cp /etc/odbcinst.ini "$ODBCSYSINI/odbcinst.ini"
grep -q '^\[MySQL ODBC 3.51 Driver\]' "$ODBCSYSINI/odbcinst.ini" 2>/dev/null || cat >>"$ODBCSYSINI/odbcinst.ini" <<'EOF'

[MySQL ODBC 3.51 Driver]
Description=MariaDB Connector/ODBC for MySQL account sets
Driver=libmaodbc.so
Threading=0
UsageCount=1
EOF
: >"$ODBCSYSINI/odbc.ini"

# ---------------------------------------------------------------- PostgreSQL
start_postgresql() {
    local PG_BIN; PG_BIN="$(pg_bin)"
    [ -x "$PG_BIN/initdb" ] || { say "PostgreSQL binaries not found"; return 1; }
    local dir="$TMP/pg"
    mkdir -p "$dir"
    [ "$IS_ROOT" = 1 ] && chown postgres: "$dir"
    local PG_DATA="$dir/data"
    PG_PORT="$(free_port)" || return 1
    as_user postgres "$PG_BIN/initdb" -D "$PG_DATA" -U postgres -E UTF8 --locale=C.UTF-8 \
        --auth-local=trust --auth-host=md5 --no-sync >"$dir/initdb.log" 2>&1 \
        || { cat "$dir/initdb.log" >&2; return 1; }
    as_user postgres "$PG_BIN/pg_ctl" -D "$PG_DATA" -l "$dir/server.log" -o \
        "-p $PG_PORT -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
        start >/dev/null 2>&1
    local deadline=$(( SECONDS + START_TIMEOUT ))
    until "$PG_BIN/pg_isready" -q -h 127.0.0.1 -p "$PG_PORT"; do
        if [ $SECONDS -ge $deadline ]; then cat "$dir/server.log" >&2; say "PostgreSQL did not start"; return 1; fi
        sleep 0.1
    done
    local psql=(as_user postgres "$PG_BIN/psql" -q -X -v ON_ERROR_STOP=1 -h "$dir" -p "$PG_PORT" -U postgres -d postgres)
    # Passwords are checked (md5: far cheaper per connection than SCRAM).
    "${psql[@]}" -c "SET password_encryption = 'md5'" -c "CREATE USER u PASSWORD 'p'" \
        && "${psql[@]}" -c "CREATE DATABASE plattero OWNER u ENCODING 'UTF8' TEMPLATE template0" \
        || { say "PostgreSQL set-up failed"; return 1; }
    say "PostgreSQL on port $PG_PORT"
}

# ---------------------------------------------------------------- MariaDB
start_mariadb() {
    local server
    server="$(command -v mariadbd || command -v mysqld || ls /usr/sbin/mariadbd /usr/sbin/mysqld 2>/dev/null | head -1)"
    [ -n "$server" ] || { say "MariaDB server not found"; return 1; }
    local dir="$TMP/my"
    mkdir -p "$dir"
    local user_opt=()
    if [ "$IS_ROOT" = 1 ]; then chown mysql: "$dir"; user_opt=(--user=mysql); fi
    MY_PORT="$(free_port)" || return 1
    MY_SOCKET="$dir/mysqld.sock"
    mariadb-install-db --no-defaults "${user_opt[@]}" --datadir="$dir/data" \
        --auth-root-authentication-method=normal --skip-test-db --skip-name-resolve \
        >"$dir/install.log" 2>&1 || { cat "$dir/install.log" >&2; return 1; }
    "$server" --no-defaults "${user_opt[@]}" --datadir="$dir/data" --socket="$MY_SOCKET" \
        --port="$MY_PORT" --bind-address=127.0.0.1 --pid-file="$dir/mysqld.pid" \
        --log-error="$dir/error.log" --skip-name-resolve --skip-log-bin \
        --innodb-buffer-pool-size=64M --innodb-flush-log-at-trx-commit=0 --innodb-doublewrite=0 \
        --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
        >/dev/null 2>&1 &
    local MY_PID=$!
    echo "$MY_PID" >"$dir/server.pid"
    local deadline=$(( SECONDS + START_TIMEOUT ))
    until mariadb-admin --no-defaults --socket="$MY_SOCKET" -uroot ping >/dev/null 2>&1; do
        if [ $SECONDS -ge $deadline ] || ! kill -0 "$MY_PID" 2>/dev/null; then
            cat "$dir/error.log" >&2; say "MariaDB did not start"; return 1
        fi
        sleep 0.1
    done
    mariadb --no-defaults --socket="$MY_SOCKET" -uroot <<'EOF' || { say "MariaDB set-up failed"; return 1; }
DELETE FROM mysql.global_priv WHERE User = '';
FLUSH PRIVILEGES;
CREATE DATABASE plattero CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
CREATE USER 'u'@'%' IDENTIFIED BY 'p';
CREATE USER 'u'@'localhost' IDENTIFIED BY 'p';
GRANT ALL PRIVILEGES ON *.* TO 'u'@'%';
GRANT ALL PRIVILEGES ON *.* TO 'u'@'localhost';
FLUSH PRIVILEGES;
EOF
    say "MariaDB on port $MY_PORT"
}

# ---------------------------------------------------------------- print server
# A private print server (its own configuration, spool and socket in the
# run's folder; never the system's server or its settings) with the queues
# the printing tests send jobs to:
#   plattero-raw        takes jobs; its device writes each job to raw.pdf
#   plattero-rejecting  refuses jobs
#   plattero-stopped    takes jobs and holds them: the queue is stopped
#   plattero-failing    its device fails on every job and stops the queue
#   plattero-aborting   its device fails on every job, which is aborted
#   plattero-a4         A4 with a printable area of 18 36 577 806 points;
#                       writes each job to a4.pdf
#   plattero-roll       a roll of 80 x 297 mm, printable all over; writes
#                       each job to roll.pdf
# The tests reach it through PLATTERO_TEST_PRINT_SERVER (the socket) and
# PLATTERO_TEST_PRINT_OUTPUT (the folder of the written jobs); without the
# server's programs (cupsd, lpadmin) they skip.
print_server_ppd() {  # name, page name, page size in points, printable area in points
    cat <<PPD
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "$1.PPD"
*Manufacturer: "Plattero"
*Product: "($1)"
*ModelName: "Plattero $1"
*ShortNickName: "Plattero $1"
*NickName: "Plattero $1"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/pdf application/vnd.cups-pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: $2
*PageSize $2/$2: "<</PageSize[$3]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: $2
*PageRegion $2/$2: "<</PageSize[$3]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: $2
*ImageableArea $2/$2: "$4"
*DefaultPaperDimension: $2
*PaperDimension $2/$2: "$3"
PPD
}

start_print_server() {
    local cupsd; cupsd="$(command -v cupsd || ls /usr/sbin/cupsd 2>/dev/null)"
    if [ -z "$cupsd" ] || ! command -v lpadmin >/dev/null || ! command -v cupsdisable >/dev/null; then
        say "no print server installed (cupsd, lpadmin): the print server tests skip"; return 1
    fi
    local dir="$TMP/cups"
    mkdir -p "$dir/etc/ppd" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/out" "$dir/bin/backend" \
        || return 1
    chmod 755 "$dir" "$dir/etc" "$dir/bin" "$dir/bin/backend"
    chmod 1777 "$dir/out"
    # The system's programs of the server, with the tests' failing device.
    local sub
    for sub in /usr/lib/cups/*; do
        [ "$(basename "$sub")" = backend ] || ln -s "$sub" "$dir/bin/$(basename "$sub")"
    done
    for sub in /usr/lib/cups/backend/*; do ln -s "$sub" "$dir/bin/backend/$(basename "$sub")"; done
    # A device that writes each job to the file its address names (the
    # server's own file device writes nothing for a job that needs no
    # filter).
    printf '%s\n' '#!/bin/sh' \
        'if [ $# -eq 0 ]; then echo "direct plattero-file \"Unknown\" \"Test device writing files\""; exit 0; fi' \
        'target="${DEVICE_URI#plattero-file:}"' \
        'if [ $# -ge 6 ]; then cat "$6" >"$target.part"; else cat >"$target.part"; fi || exit 1' \
        'chmod 644 "$target.part" && mv "$target.part" "$target"' >"$dir/bin/backend/plattero-file"
    # A device that fails: exit 4 (stop the queue), or with "abort" in its
    # address exit 1 (the job fails; the queue's error policy aborts it).
    printf '%s\n' '#!/bin/sh' \
        'if [ $# -eq 0 ]; then echo "direct plattero-fail \"Unknown\" \"Failing test device\""; exit 0; fi' \
        'cat >/dev/null' \
        'echo "ERROR: the test device failed" >&2' \
        'case "$DEVICE_URI" in *abort*) exit 1 ;; *) exit 4 ;; esac' >"$dir/bin/backend/plattero-fail"
    chmod 755 "$dir/bin/backend/plattero-file" "$dir/bin/backend/plattero-fail"
    printf '%s\n' "ServerRoot $dir/etc" "ServerBin $dir/bin" "DataDir /usr/share/cups" "RequestRoot $dir/spool" \
        "TempDir $dir/spool/tmp" "CacheDir $dir/cache" "StateDir $dir/state" "ErrorLog $dir/log/error_log" \
        "AccessLog $dir/log/access_log" "PageLog $dir/log/page_log" "FileDevice Yes" "SystemGroup root" \
        >"$dir/etc/cups-files.conf"
    PRINT_SOCKET="$dir/cups.sock"
    printf '%s\n' "Listen $PRINT_SOCKET" "LogLevel warn" "Browsing No" "BrowseLocalProtocols none" "WebInterface No" \
        "DefaultAuthType None" "JobRetryLimit 0" "MaxJobTime 60" \
        "<Location />" "  Order allow,deny" "  Allow all" "</Location>" \
        "<Policy default>" "  <Limit All>" "    Order deny,allow" "    Allow all" "  </Limit>" "</Policy>" \
        >"$dir/etc/cupsd.conf"
    # Drivers that pass the PDF on unchanged, so that the written job can be
    # read back; each names its paper with the area the device prints on.
    print_server_ppd A4 A4 "595 842" "18 36 577 806" >"$dir/a4.ppd"
    print_server_ppd Roll X80MMY297MM "226.77 841.89" "0 0 226.77 841.89" >"$dir/roll.ppd"
    "$cupsd" -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
    echo $! >"$dir/cupsd.pid"
    local deadline=$(( SECONDS + START_TIMEOUT ))
    until [ -S "$PRINT_SOCKET" ] && CUPS_SERVER="$PRINT_SOCKET" lpstat -r >/dev/null 2>&1; do
        if [ $SECONDS -ge $deadline ] || ! kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null; then
            cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null
            say "the print server did not start"; return 1
        fi
        sleep 0.1
    done
    if ! (
        export CUPS_SERVER="$PRINT_SOCKET"
        lpadmin -p plattero-raw -v "plattero-file:$dir/out/raw.pdf" -E \
        && lpadmin -p plattero-rejecting -v "file:/dev/null" -E && cupsreject plattero-rejecting \
        && lpadmin -p plattero-stopped -v "file:/dev/null" -E && cupsdisable plattero-stopped \
        && lpadmin -p plattero-failing -v "plattero-fail:/stop" -E \
        && lpadmin -p plattero-aborting -v "plattero-fail:/abort" -o printer-error-policy=abort-job -E \
        && lpadmin -p plattero-a4 -v "plattero-file:$dir/out/a4.pdf" -P "$dir/a4.ppd" -E \
        && lpadmin -p plattero-roll -v "plattero-file:$dir/out/roll.pdf" -P "$dir/roll.ppd" -E
    ) >"$dir/log/lpadmin.out" 2>&1; then
        cat "$dir/log/lpadmin.out" "$dir/log/error_log" >&2 2>/dev/null
        say "the print server's queues could not be set up"; return 1
    fi
    export PLATTERO_TEST_PRINT_SERVER="$PRINT_SOCKET" PLATTERO_TEST_PRINT_OUTPUT="$dir/out"
    say "print server on $PRINT_SOCKET"
}

# ---------------------------------------------------------------- runs
export QT_QPA_PLATFORM=offscreen
FAILED=()
# Temporary files of the test runs (SQLite databases, program folders) go
# into the run's folder, which is removed at exit even after a crash.
TEST_TMP="$TMP/tmp"
mkdir -p "$TEST_TMP"
chmod 1777 "$TEST_TMP"

# Both servers start in the background while the SQLite run goes on; each
# start writes its port into a state file when the server is ready.
if wants postgresql; then
    ( start_postgresql && echo "$PG_PORT" >"$TMP/pg.port" ) >"$TMP/pg-start.log" 2>&1 &
    PG_START=$!
fi
if wants mariadb; then
    ( start_mariadb && echo "$MY_PORT" >"$TMP/my.port" ) >"$TMP/my-start.log" 2>&1 &
    MY_START=$!
fi

start_print_server || unset PLATTERO_TEST_PRINT_SERVER PLATTERO_TEST_PRINT_OUTPUT

if wants sqlite; then
    say "running tests on sqlite"
    ( unset PLATTERO_TEST_CONNECTION PLATTERO_TEST_SERVER PLATTERO_TEST_PORT \
            PLATTERO_TEST_DATABASE PLATTERO_TEST_USER PLATTERO_TEST_PASSWORD
      TMPDIR="$TEST_TMP" PLATTERO_TEST_ENGINE=sqlite timeout -k 10 "$RUN_TIMEOUT" "$TESTS" "$@" ) || FAILED+=(sqlite)
fi

# The number conversions and a short window road once more on SQLite under a
# decimal-comma locale, which the program takes from its environment at
# start-up: numbers must still be read and written with a decimal point.
# Not with another program than the test binary (the benchmarks).
if wants sqlite && [ -z "${PLATTERO_TEST_BINARY:-}" ]; then
    say "running the number tests on sqlite under de_DE.UTF-8"
    LOCALE_ENV=(LC_ALL=de_DE.UTF-8 PLATTERO_TEST_LOCALE=de_DE.UTF-8)
    if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
        # Not generated by install-deps.sh yet: built for this run only.
        mkdir -p "$TMP/locale"
        localedef -i de_DE -f UTF-8 "$TMP/locale/de_DE.UTF-8" >/dev/null 2>&1
        LOCALE_ENV+=(LOCPATH="$TMP/locale")
    fi
    ( unset PLATTERO_TEST_CONNECTION PLATTERO_TEST_SERVER PLATTERO_TEST_PORT \
            PLATTERO_TEST_DATABASE PLATTERO_TEST_USER PLATTERO_TEST_PASSWORD
      env "${LOCALE_ENV[@]}" TMPDIR="$TEST_TMP" PLATTERO_TEST_ENGINE=sqlite timeout -k 10 "$RUN_TIMEOUT" "$TESTS" "$@" \
          --gtest_filter='NumberTexts.*:TextCodec.*:NumberLocale.*:DecimalPointRoad.*:DecimalTest.*:LenientNumbers.*:ConnectionTexts.ProductNumber*:DataMaintenanceTest.BackupThenChangesThenRestore*:DataMaintenanceTest.RestoreReadsTheServersExport*' \
    ) || FAILED+=("sqlite under de_DE.UTF-8")
fi

# Runs the test binary against a started server.
run_server_engine() {
    local engine="$1" start_pid="$2" log="$3" port_file="$4" connection_head="$5" connection_tail="$6"
    shift 6
    wait "$start_pid"
    cat "$log" >&2
    if [ ! -s "$port_file" ]; then FAILED+=("$engine (server did not start)"); return; fi
    local port; port="$(cat "$port_file")"
    say "running tests on $engine"
    ( export PLATTERO_TEST_SERVER=127.0.0.1 PLATTERO_TEST_PORT="$port" PLATTERO_TEST_DATABASE=plattero \
             PLATTERO_TEST_USER=u PLATTERO_TEST_PASSWORD=p
      export PLATTERO_TEST_CONNECTION="${connection_head}${port}${connection_tail}"
      TMPDIR="$TEST_TMP" PLATTERO_TEST_ENGINE="$engine" timeout -k 10 "$RUN_TIMEOUT" "$TESTS" "$@" ) || FAILED+=("$engine")
}

if wants postgresql; then
    run_server_engine postgresql "$PG_START" "$TMP/pg-start.log" "$TMP/pg.port" \
        "DRIVER={PostgreSQL ANSI};DATABASE=plattero;SERVER=127.0.0.1;PORT=" ";UID=u;PWD=p;" "$@"
fi
if wants mariadb; then
    run_server_engine mariadb "$MY_START" "$TMP/my-start.log" "$TMP/my.port" \
        "DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;DATABASE=plattero;UID=u;PWD=p;PORT=" ";" "$@"
fi

# ---------------------------------------------------------------- sanitizers
# The suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer
# in a build folder of its own. Any report ends the test binary with a
# non-zero exit code, so it fails the run: memory errors always, undefined
# behaviour through -fno-sanitize-recover, leaks at exit. The suppressions
# file names only leaks inside third-party libraries.
if [ -z "${PLATTERO_TEST_BINARY:-}" ]; then
    SAN_ENGINES="${PLATTERO_SANITIZER_ENGINES-$ENGINES}"
else
    SAN_ENGINES=""
fi
SAN_BUILD="${PLATTERO_SANITIZER_BUILD_DIR:-$BUILD-asan}"
SAN_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/sanitizer-leaks.supp:print_suppressions=0"

san_build() {
    if [ ! -f "$SAN_BUILD/build.ninja" ] || ! grep -q -- "-fsanitize=address" "$SAN_BUILD/CMakeCache.txt" 2>/dev/null; then
        cmake -S "$ROOT" -B "$SAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            "-DCMAKE_C_FLAGS=$SAN_FLAGS" "-DCMAKE_CXX_FLAGS=$SAN_FLAGS" \
            "-DCMAKE_EXE_LINKER_FLAGS=$SAN_FLAGS" >/dev/null || return 1
    fi
    cmake --build "$SAN_BUILD" --target plattero_tests
}

if [ -n "$SAN_ENGINES" ]; then
    if [ "${PLATTERO_NO_BUILD:-0}" != 1 ] && ! san_build; then
        FAILED+=("sanitizer build")
    elif [ ! -x "$SAN_BUILD/plattero_tests" ]; then
        FAILED+=("sanitizer (no test binary at $SAN_BUILD/plattero_tests)")
    else
        SAN_TESTS="$SAN_BUILD/plattero_tests"
        for engine in $SAN_ENGINES; do
            before=${#FAILED[@]}
            case "$engine" in
                sqlite)
                    say "running tests on sqlite with sanitizers"
                    ( unset PLATTERO_TEST_CONNECTION PLATTERO_TEST_SERVER PLATTERO_TEST_PORT \
                            PLATTERO_TEST_DATABASE PLATTERO_TEST_USER PLATTERO_TEST_PASSWORD
                      TMPDIR="$TEST_TMP" PLATTERO_TEST_ENGINE=sqlite timeout -k 10 "$RUN_TIMEOUT" "$SAN_TESTS" "$@" ) \
                        || FAILED+=(sqlite)
                    ;;
                postgresql|mariadb)
                    if ! wants "$engine"; then
                        FAILED+=("$engine (not among PLATTERO_TEST_ENGINES)")
                    elif [ "$engine" = postgresql ]; then
                        say "the next run is built with sanitizers"
                        TESTS="$SAN_TESTS" run_server_engine postgresql "$PG_START" "$TMP/pg-start.log" "$TMP/pg.port" \
                            "DRIVER={PostgreSQL ANSI};DATABASE=plattero;SERVER=127.0.0.1;PORT=" ";UID=u;PWD=p;" "$@"
                    else
                        say "the next run is built with sanitizers"
                        TESTS="$SAN_TESTS" run_server_engine mariadb "$MY_START" "$TMP/my-start.log" "$TMP/my.port" \
                            "DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;DATABASE=plattero;UID=u;PWD=p;PORT=" ";" "$@"
                    fi
                    ;;
                *) FAILED+=("$engine (unknown engine)") ;;
            esac
            # A failure of this run is told apart from the plain run's.
            for ((i = before; i < ${#FAILED[@]}; i++)); do FAILED[i]="${FAILED[i]} with sanitizers"; done
        done
    fi
fi

if [ ${#FAILED[@]} -gt 0 ]; then
    say "FAILED: ${FAILED[*]}"
    exit 1
fi
say "all engines passed: $ENGINES${SAN_ENGINES:+ (with sanitizers: $SAN_ENGINES)}"
exit 0
