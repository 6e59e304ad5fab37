// Shared pieces of the benchmarks: the run's database and side-by-side
// timing of the program's work against the plain SQL floor of the same
// result, measured in the same iterations so that load from elsewhere falls
// on both alike.
//
// The database is the one the test script hands to its binary
// (PLATTERO_TEST_ENGINE, PLATTERO_TEST_CONNECTION); without it a temporary
// SQLite file.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/database.h"

namespace bench {

// "sqlite", "postgresql" or "mariadb".
std::string engine();

// A new open connection to the run's database; ends the process with a
// message when it cannot be opened.
std::unique_ptr<platform::Database> connect();

// Drops and creates the program's tables from db/schema/<engine>.sql.
void fresh_schema(platform::Database& db);

// Runs a statement and ends the process with the driver's message when it
// fails: a benchmark whose data could not be written measures nothing.
void must(platform::Database& db, const std::string& sql, const std::vector<platform::DbValue>& params = {});

// The program's time and the floor's time of each iteration. The benchmark's
// own time column is the program's time (manual time); the counters carry the
// medians of both and their ratio.
class Pair {
public:
    template <class F>
    void program(F&& work) { program_.push_back(seconds(work)); }
    template <class F>
    void floor(F&& work) { floor_.push_back(seconds(work)); }

    // Sets the iteration's manual time to the program's last time.
    void end_iteration(benchmark::State& state) const;
    // Adds the counters program_ms, floor_ms and ratio.
    void report(benchmark::State& state) const;

private:
    template <class F>
    static double seconds(F&& work) {
        auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::vector<double> program_;
    std::vector<double> floor_;
};

}  // namespace bench
