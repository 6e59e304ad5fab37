// Fetching 10,000 dish rows (five columns each) through the database object
// and through raw ODBC calls (SQLFetch + SQLGetData) on the same connection.
//
// The connection is PLATTERO_TEST_CONNECTION when set (engine named by
// PLATTERO_TEST_ENGINE for the table layout), otherwise a temporary SQLite
// file. The table is shaped like list_dishes (taken from db/schema when the
// file is there) under the name bench_dishes.
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/database.h"

namespace {

constexpr int kRows = 10000;
const char* const kSelect =
    "SELECT [NUMER], [CATEGORY], [DISHESNAME], [UNPRICE], [UNIT] FROM [bench_dishes]";

std::string env_text(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The list_dishes statement of the schema file, renamed; a plain equivalent
// when the file is missing.
std::string table_statement(const std::string& engine) {
    std::ifstream in(std::filesystem::path(PLATTERO_SOURCE_DIR) / "db" / "schema" / (engine + ".sql"));
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    for (const char* quote : {"\"", "`"}) {
        std::string head = std::string("CREATE TABLE ") + quote + "list_dishes" + quote + " (";
        size_t start = all.find(head);
        if (start == std::string::npos) continue;
        size_t end = all.find(";", start);
        std::string statement = all.substr(start, end - start);
        statement.replace(statement.find("list_dishes"), 11, "bench_dishes");
        return statement;
    }
    return "CREATE TABLE [bench_dishes] ([ID] INTEGER, [NUMER] VARCHAR(20), [CATEGORY] VARCHAR(100), "
           "[DISHESNAME] VARCHAR(100), [UNPRICE] DECIMAL(18,4), [UNIT] VARCHAR(100), [REMARK] VARCHAR(255))";
}

struct Fixture {
    std::filesystem::path folder;
    platform::Database db;

    Fixture() {
        std::string connection = env_text("PLATTERO_TEST_CONNECTION");
        if (connection.empty()) {
            char pattern[] = "/tmp/plattero-bench.XXXXXX";
            folder = mkdtemp(pattern);
            connection = "DRIVER=SQLite3;Database=" + (folder / "bench.db").string() + ";Timeout=5000;";
        }
        if (!db.open(connection)) {
            std::fprintf(stderr, "cannot open %s: %s\n", connection.c_str(), db.last_error().c_str());
            std::exit(1);
        }
        std::string dbms = db.dbms_name();
        std::string engine = dbms == "PostgreSQL" ? "postgresql" : dbms == "SQLite" ? "sqlite" : "mariadb";
        db.execute("DROP TABLE IF EXISTS [bench_dishes]");
        if (!db.execute(table_statement(engine))) {
            std::fprintf(stderr, "cannot create the table: %s\n", db.last_error().c_str());
            std::exit(1);
        }
        db.begin_transaction();
        for (int i = 0; i < kRows; ++i) {
            char price[32];
            std::snprintf(price, sizeof price, "%d.%d", 10 + i % 90, i % 10);
            db.execute("INSERT INTO [bench_dishes] ([NUMER], [CATEGORY], [DISHESNAME], [UNPRICE], [UNIT]) "
                       "VALUES (?, ?, ?, ?, ?)",
                       {std::to_string(100000 + i), i % 2 ? "热菜" : "凉菜", "宫保鸡丁" + std::to_string(i),
                        platform::DbValue::decimal(price), "份"});
        }
        db.commit();
    }
    ~Fixture() {
        db.execute("DROP TABLE IF EXISTS [bench_dishes]");
        db.close();
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_FetchDatabaseObject(benchmark::State& state) {
    platform::Database& db = fixture().db;
    for (auto _ : state) {
        size_t bytes = 0;
        int rows = 0;
        auto rs = db.query(kSelect);
        for (; !rs->is_after_last(); rs->move_next()) {
            bytes += rs->read_field("NUMER").text().size();
            bytes += rs->read_field("CATEGORY").text().size();
            bytes += rs->read_field("DISHESNAME").text().size();
            bytes += rs->read_field("UNPRICE").text().size();
            bytes += rs->read_field("UNIT").text().size();
            ++rows;
        }
        rs->close_recordset();
        if (rows != kRows) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_FetchRawOdbc(benchmark::State& state) {
    platform::Database& db = fixture().db;
    std::string sql = db.translate_identifiers(kSelect);
    SQLHDBC dbc = static_cast<SQLHDBC>(db.native_handle());
    for (auto _ : state) {
        size_t bytes = 0;
        int rows = 0;
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
        char buffer[256];
        SQLLEN indicator = 0;
        while (SQL_SUCCEEDED(SQLFetch(stmt))) {
            for (SQLUSMALLINT column = 1; column <= 5; ++column) {
                SQLGetData(stmt, column, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
                if (indicator > 0) bytes += static_cast<size_t>(indicator);
            }
            ++rows;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        if (rows != kRows) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_FetchDatabaseObject)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_FetchRawOdbc)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The console report plus the ratio of the two fetches at the end, taken
// from the fastest repetition of each (the least disturbed by other load).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                double time = run.real_accumulated_time / static_cast<double>(run.iterations);
                std::string name = run.run_name.function_name;
                auto known = times_.find(name);
                if (known == times_.end() || time < known->second) times_[name] = time;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto object = times_.find("BM_FetchDatabaseObject");
        auto raw = times_.find("BM_FetchRawOdbc");
        if (object != times_.end() && raw != times_.end() && raw->second > 0) {
            std::printf("database object / raw ODBC: %.3f\n", object->second / raw->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    // Repetitions of the two fetches alternate, so that load from other
    // programs falls on both alike.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    fixture();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
