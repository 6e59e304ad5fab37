/*
 * Opens the run's test database, prepares its tables and turns paired timings into benchmark
 * counters. A benchmark connects first, then creates the schema and writes its rows, and a failure
 * in any of these steps prints the driver's or loader's message and exits with status 1. Pair then
 * hands over the newest program time after each iteration and takes the medians once the loop is
 * over.
 */
#include "bench/bench_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tests/support/test_database.h"

namespace bench {

std::string engine() { return test::test_engine(); }

std::unique_ptr<platform::Database> connect() {
    auto db = std::make_unique<platform::Database>();
    std::string connection = test::test_connection_text();
    if (connection.empty() || !db->open(connection)) {
        std::fprintf(stderr, "cannot open the %s database: %s\n", engine().c_str(), db->last_error().c_str());
        std::exit(1);
    }
    return db;
}

void fresh_schema(platform::Database& db) {
    try {
        test::load_schema(db);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cannot create the tables: %s\n", error.what());
        std::exit(1);
    }
}

void must(platform::Database& db, const std::string& sql, const std::vector<platform::DbValue>& params) {
    if (!db.execute(sql, params)) {
        std::fprintf(stderr, "statement failed: %s\n%s\n", sql.c_str(), db.last_error().c_str());
        std::exit(1);
    }
}

namespace {

// Takes a copy because sorting would lose the iteration order that end_iteration relies on through
// back().
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    // An even count averages the two middle values: 1, 2, 4, 9 gives (2 + 4) / 2 = 3.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

void Pair::end_iteration(benchmark::State& state) const {
    state.SetIterationTime(program_.empty() ? 0 : program_.back());
}

void Pair::report(benchmark::State& state) const {
    double program = median(program_);
    double floor = median(floor_);
    state.counters["program_ms"] = program * 1000;
    state.counters["floor_ms"] = floor * 1000;
    state.counters["ratio"] = floor > 0 ? program / floor : 0;
}

}  // namespace bench
