#!/bin/bash
# Builds the fuzz targets of fuzz/ with Debian's clang (libFuzzer with
# AddressSanitizer and UndefinedBehaviorSanitizer) in their own build folder
# and runs each for a bounded time, seeded from the program's own sample
# files. Not part of scripts/test.sh.
#
#   bash scripts/fuzz.sh [target ...]     (default: every target)
#
# Environment:
#   PLATTERO_FUZZ_SECONDS    seconds per target (default 60)
#   PLATTERO_FUZZ_JOBS       targets run at the same time (default 1)
#   PLATTERO_FUZZ_MAX_LEN    largest input in bytes (default 65536)
#   PLATTERO_FUZZ_BUILD_DIR  build folder (default: <repository>/build-fuzz);
#                            it keeps each target's corpus in corpus/<target>
#                            and the inputs of findings in findings/<target>
#
# Gives 0 when no target found anything, 1 otherwise; the summary at the end
# lists per target the runs, coverage, corpus and findings.
set -uo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${PLATTERO_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
SECONDS_PER_TARGET="${PLATTERO_FUZZ_SECONDS:-60}"
JOBS="${PLATTERO_FUZZ_JOBS:-1}"
MAX_LEN="${PLATTERO_FUZZ_MAX_LEN:-65536}"
ALL_TARGETS="account_set_files ini_file restore_files report_template print_settings number_texts"
TARGETS="${*:-$ALL_TARGETS}"

say() { echo "[fuzz.sh] $*" >&2; }
die() { say "$*"; exit 2; }

command -v clang++ >/dev/null || die "clang++ not found: run scripts/install-deps.sh"

# ---------------------------------------------------------------- build
if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT/fuzz" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null || die "configuring failed"
fi
cmake --build "$BUILD" || die "build failed"

# ---------------------------------------------------------------- seeds
SEEDS="$BUILD/seeds"
rm -rf "$SEEDS"
mkdir -p "$SEEDS"
for target in $ALL_TARGETS; do mkdir -p "$SEEDS/$target" "$BUILD/corpus/$target" "$BUILD/findings/$target"; done
cp "$ROOT"/fuzz/seeds/restore_files/* "$SEEDS/restore_files/"
cp "$ROOT/db/demo-data.sql" "$SEEDS/restore_files/"
cp "$ROOT"/fuzz/seeds/number_texts/* "$SEEDS/number_texts/"
cp "$ROOT"/fuzz/seeds/report_template/* "$SEEDS/report_template/"
cp "$ROOT/resources/program/Repfor/wisemodel.grd" "$SEEDS/report_template/"
for file in sysset.ini tableprintset.ini; do
    cp "$ROOT/resources/program/$file" "$SEEDS/ini_file/"
    cp "$ROOT/resources/program/$file" "$SEEDS/print_settings/"
done
cp "$ROOT"/fuzz/seeds/print_settings/* "$SEEDS/print_settings/"
cp "$ROOT"/fuzz/seeds/print_settings/* "$SEEDS/ini_file/"
"$BUILD/fuzz_write_seeds" "$SEEDS/account_set_files" || die "writing the account-set seeds failed"
# The demo restaurant's own files, when the program has been built.
for file in "$ROOT"/build/program/qcf/*.qcf "$ROOT/build/program/lib/Connect.dat"; do
    [ -f "$file" ] && cp "$file" "$SEEDS/account_set_files/"
done
# Number texts: the decimal, date and stamp literals of the demo data.
grep -oE "'[-0-9.: ]+'|-?[0-9]+\.[0-9]+" "$ROOT/db/demo-data.sql" | tr -d "'" | sort -u | head -200 |
    while read -r text; do printf '%s' "$text" >"$SEEDS/number_texts/demo-$(printf '%s' "$text" | md5sum | cut -c1-12)"; done

# ---------------------------------------------------------------- runs
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
cat "$ROOT/scripts/sanitizer-leaks.supp" "$ROOT/fuzz/leaks.supp" >"$BUILD/leaks.supp"
export LSAN_OPTIONS="suppressions=$BUILD/leaks.supp:print_suppressions=0"
LOGS="$BUILD/logs"
mkdir -p "$LOGS"

run_target() {
    local target="$1"
    rm -f "$BUILD/findings/$target"/*
    "$BUILD/fuzz_$target" "$BUILD/corpus/$target" "$SEEDS/$target" \
        -max_total_time="$SECONDS_PER_TARGET" -max_len="$MAX_LEN" -timeout=30 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$BUILD/findings/$target/" >"$LOGS/$target.log" 2>&1
    echo $? >"$LOGS/$target.rc"
}

say "fuzzing $TARGETS for $SECONDS_PER_TARGET s each, $JOBS at a time"
running=0
for target in $TARGETS; do
    [ -x "$BUILD/fuzz_$target" ] || die "no fuzz target $target"
    rm -f "$LOGS/$target.rc"
    run_target "$target" &
    running=$((running + 1))
    if [ "$running" -ge "$JOBS" ]; then wait -n; running=$((running - 1)); fi
done
wait

# ---------------------------------------------------------------- summary
found=0
printf '%-20s %12s %8s %8s %8s %8s  %s\n' target runs "runs/s" cov ft corpus findings
for target in $TARGETS; do
    log="$LOGS/$target.log"
    runs="$(grep -oE 'stat::number_of_executed_units: +[0-9]+' "$log" | grep -oE '[0-9]+$' | tail -1)"
    speed="$(grep -oE 'stat::average_exec_per_sec: +[0-9]+' "$log" | grep -oE '[0-9]+$' | tail -1)"
    last="$(grep -E '^#[0-9]+' "$log" | tail -1)"
    cov="$(grep -oE 'cov: [0-9]+' <<<"$last" | grep -oE '[0-9]+')"
    ft="$(grep -oE 'ft: [0-9]+' <<<"$last" | grep -oE '[0-9]+')"
    corpus="$(ls "$BUILD/corpus/$target" | wc -l)"
    findings="$(ls "$BUILD/findings/$target" | wc -l)"
    rc="$(cat "$LOGS/$target.rc" 2>/dev/null || echo '?')"
    note="$findings"
    if [ "$rc" != 0 ] || [ "$findings" != 0 ]; then
        found=1
        note="$findings (exit $rc; see $log)"
    fi
    printf '%-20s %12s %8s %8s %8s %8s  %s\n' "$target" "${runs:-?}" "${speed:-?}" "${cov:-?}" "${ft:-?}" "$corpus" "$note"
done
exit $found
