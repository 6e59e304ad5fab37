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
