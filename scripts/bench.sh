#!/bin/bash
# Builds the benchmarks and runs them once per database engine (SQLite and
# throw-away PostgreSQL and MariaDB servers, started by the test script),
# then prints one table: per benchmark and engine the program's time, the
# plain SQL floor's time and their ratio (medians of the iterations); and a
# second one of the till windows: per window and engine the time on an empty
# history, on the large history, their ratio and the floor.
# The run fails (exit status 1) when an engine's run fails or any benchmark
# reports an error (a step that failed or a result check that did not
# hold); the failing benchmarks are named at the end.
#
#   bash scripts/bench.sh [benchmark arguments, e.g. --benchmark_filter=Board]
#
# Environment:
#   PLATTERO_BUILD_DIR      build folder (default: <repository>/build)
#   PLATTERO_BENCH_ENGINES  engines to run (default: "sqlite postgresql mariadb")
#   PLATTERO_BENCH_OUT      folder for the per-engine JSON results (default: a temporary one)
#
# Backup and restore of data maintenance (--benchmark_filter='BM_Backup|BM_Restore'),
# program / the engine's own dump or load, medians of three, on a shared
# machine with other builds running (load average 4 to 7):
#
#   per table, each table its own statement and transaction (before):
#     benchmark              | sqlite                     | postgresql                 | mariadb
#     BM_Backup/10000        | 172.4 / 107.2 ms = 1.61x   | 160.4 / 97.6 ms = 1.64x    | 139.2 / 72.5 ms = 1.92x
#     BM_Restore/10000       | 405.7 / 351.9 ms = 1.15x   | 352.8 / 255.0 ms = 1.38x   | 494.4 / 364.1 ms = 1.36x
#     BM_Backup/100000       | 1626.2 / 959.1 ms = 1.70x  | 943.1 / 458.2 ms = 2.06x   | 1307.3 / 549.0 ms = 2.38x
#     BM_Restore/100000      | 3564.1 / 3400.4 ms = 1.05x | 3204.6 / 2496.4 ms = 1.28x | 5854.8 / 4729.3 ms = 1.24x
#
#   one snapshot and one set file; every file checked, then one transaction (after):
#     benchmark              | sqlite                     | postgresql                 | mariadb
#     BM_Backup/10000        | 161.2 / 95.0 ms = 1.70x    | 175.4 / 99.6 ms = 1.76x    | 134.3 / 68.0 ms = 1.98x
#     BM_Restore/10000       | 321.3 / 334.4 ms = 0.96x   | 382.7 / 262.1 ms = 1.46x   | 463.3 / 459.0 ms = 1.01x
#     BM_Backup/100000       | 1525.7 / 934.0 ms = 1.63x  | 977.7 / 448.1 ms = 2.18x   | 1336.1 / 582.9 ms = 2.29x
#     BM_Restore/100000      | 3211.6 / 3398.5 ms = 0.94x | 3129.2 / 2448.9 ms = 1.28x | 5839.8 / 6125.9 ms = 0.95x
set -uo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${PLATTERO_BUILD_DIR:-$ROOT/build}"
ENGINES="${PLATTERO_BENCH_ENGINES:-sqlite postgresql mariadb}"
OUT="${PLATTERO_BENCH_OUT:-$(mktemp -d "${TMPDIR:-/tmp}/plattero-bench.XXXXXX")}"
mkdir -p "$OUT"
chmod 777 "$OUT"

say() { echo "[bench.sh] $*" >&2; }

if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || { say "configuring failed"; exit 1; }
fi
cmake --build "$BUILD" --target plattero_bench program_folder || { say "build failed"; exit 1; }

FAILED=()
# One engine per test script run, so that no server starts in the
# background while another engine is measured.
for engine in $ENGINES; do
    say "benchmarks on $engine"
    PLATTERO_TEST_ENGINES="$engine" PLATTERO_NO_BUILD=1 PLATTERO_BUILD_DIR="$BUILD" \
        PLATTERO_TEST_BINARY="$BUILD/plattero_bench" PLATTERO_RUN_TIMEOUT="${PLATTERO_RUN_TIMEOUT:-5400}" \
        bash "$ROOT/scripts/test.sh" --benchmark_out="$OUT/$engine.json" --benchmark_out_format=json "$@" \
        || FAILED+=("$engine")
done

# The table; every benchmark that reported an error (a failed step or a
# result check that did not hold) is named and fails the run.
ERRORS="$OUT/errors.txt"
python3 - "$OUT" "$ERRORS" $ENGINES <<'PY'
import json, os, sys
out, errors_path, engines = sys.argv[1], sys.argv[2], sys.argv[3:]
rows, cells, errors = [], {}, []
for engine in engines:
    path = os.path.join(out, engine + ".json")
    if not os.path.exists(path):
        continue
    try:
        with open(path) as f:
            data = json.load(f)
    except ValueError as e:
        errors.append(("results of " + engine, engine, "unreadable %s (%s)" % (path, e)))
        continue
    for run in data.get("benchmarks", []):
        if run.get("run_type") == "aggregate":
            continue
        name = run["name"].replace("/manual_time", "").replace("/iterations:", "/it:")
        if run.get("error_occurred"):
            if name not in rows:
                rows.append(name)
            message = run.get("error_message", "")
            cells[(name, engine)] = "ERROR: " + message
            errors.append((name, engine, message))
            continue
        if "ratio" not in run:
            continue
        if name not in rows:
            rows.append(name)
        cells[(name, engine)] = "%.1f / %.1f ms = %.2fx" % (run["program_ms"], run["floor_ms"], run["ratio"])
width = max([len(r) for r in rows] + [9])
print("%-*s | %s" % (width, "benchmark", " | ".join("%-26s" % e for e in engines)))
print("-" * (width + 29 * len(engines)))
for name in rows:
    print("%-*s | %s" % (width, name, " | ".join("%-26s" % cells.get((name, e), "-") for e in engines)))
with open(errors_path, "w") as f:
    for name, engine, message in errors:
        f.write("%s\t%s\t%s\n" % (name, engine, " ".join(message.split())))
PY
[ $? -eq 0 ] || FAILED+=("the results table")

if [ -s "$ERRORS" ]; then
    while IFS=$'\t' read -r name engine message; do say "ERROR in $name on $engine: $message"; done < "$ERRORS"
    FAILED+=("benchmarks with errors: $(cut -f1 "$ERRORS" | sort -u | paste -sd' ' -)")
fi

# The till windows on the empty and on the large history, side by side.
python3 "$ROOT/bench/history_table.py" "$OUT" $ENGINES

[ ${#FAILED[@]} -eq 0 ] || { say "FAILED: ${FAILED[*]}"; exit 1; }
say "all benchmarks ran without errors on: $ENGINES"
