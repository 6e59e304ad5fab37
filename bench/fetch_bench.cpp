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
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/database.h"

namespace {

// Both the number of rows inserted and the number each fetch must return.
constexpr int kRows = 10000;
// The bracketed names are the program's own notation; the raw ODBC path has to translate them
// before the driver sees them. The column order matters there too, since it reads columns by
// position 1 to 5.
const char* const kSelect =
    "SELECT [NUMER], [CATEGORY], [DISHESNAME], [UNPRICE], [UNIT] FROM [bench_dishes]";

// An unset variable and an empty one both give "", so the caller needs one test only.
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
    // The schema files quote names in the engine's own way, so both the double quote and the
    // backtick are tried. A missing file leaves the text empty, neither search matches and the
    // plain statement below is used.
    for (const char* quote : {"\"", "`"}) {
        std::string head = std::string("CREATE TABLE ") + quote + "list_dishes" + quote + " (";
        size_t start = all.find(head);
        if (start == std::string::npos) continue;
        size_t end = all.find(";", start);
        std::string statement = all.substr(start, end - start);
        // 11 is the length of "list_dishes". Only the first occurrence is replaced, which is the
        // table name in the head that was just matched; the cut stops before the semicolon.
        statement.replace(statement.find("list_dishes"), 11, "bench_dishes");
        return statement;
    }
    return "CREATE TABLE [bench_dishes] ([ID] INTEGER, [NUMER] VARCHAR(20), [CATEGORY] VARCHAR(100), "
           "[DISHESNAME] VARCHAR(100), [UNPRICE] DECIMAL(18,4), [UNIT] VARCHAR(100), [REMARK] VARCHAR(255))";
}

// Owns the connection and the filled table for the whole process. The folder stays empty when the
// connection comes from the environment, and the destructor uses that to know whether there is a
// temporary folder to delete.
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
        // The engine comes from the open connection, not from a variable, and selects the schema
        // file; any name other than the first two is treated as mariadb.
        std::string engine = dbms == "PostgreSQL" ? "postgresql" : dbms == "SQLite" ? "sqlite" : "mariadb";
        // A table left by an earlier run on a server would make the CREATE below fail.
        db.execute("DROP TABLE IF EXISTS [bench_dishes]");
        if (!db.execute(table_statement(engine))) {
            std::fprintf(stderr, "cannot create the table: %s\n", db.last_error().c_str());
            std::exit(1);
        }
        // One transaction around all inserts spares a commit for each of the 10,000 rows.
        db.begin_transaction();
        for (int i = 0; i < kRows; ++i) {
            char price[32];
            // Prices repeat every 90 rows, from "10.0" at row 0 to "99.9" at row 89; row 95 gives
            // 10 + 5 and 5, so "15.5".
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
        // The connection is closed before its folder goes, so that the database file is not
        // deleted while still open.
        db.close();
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }
};

Fixture& fixture() {
    // Built at the first call, so the table is filled before the timed loop starts, and destroyed
    // at normal process exit.
    static Fixture f;
    return f;
}

size_t fetch_with_database_object(platform::Database& db, int& rows) {
    size_t bytes = 0;
    auto rs = db.query(kSelect);
    // The recordset already stands on its first row after the query, so the loop reads before it
    // moves; an empty result ends it at once.
    for (; !rs->is_after_last(); rs->move_next()) {
        bytes += rs->read_field("NUMER").text().size();
        bytes += rs->read_field("CATEGORY").text().size();
        bytes += rs->read_field("DISHESNAME").text().size();
        bytes += rs->read_field("UNPRICE").text().size();
        bytes += rs->read_field("UNIT").text().size();
        ++rows;
    }
    rs->close_recordset();
    return bytes;
}

// The floor for the function above: the same statement and columns, with the byte total summed so
// that the reads have a result to keep.
size_t fetch_with_raw_odbc(platform::Database& db, int& rows) {
    std::string sql = db.translate_identifiers(kSelect);
    SQLHDBC dbc = static_cast<SQLHDBC>(db.native_handle());
    size_t bytes = 0;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
    char buffer[256];
    SQLLEN indicator = 0;
    while (SQL_SUCCEEDED(SQLFetch(stmt))) {
        for (SQLUSMALLINT column = 1; column <= 5; ++column) {
            SQLGetData(stmt, column, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
            // The indicator holds the value's length in bytes without the terminator. For NULL it
            // is SQL_NULL_DATA, which is negative, so such a column adds nothing.
            if (indicator > 0) bytes += static_cast<size_t>(indicator);
        }
        ++rows;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return bytes;
}

// The database object's recordset against SQLFetch + SQLGetData of the same
// statement on the same connection.
void BM_FetchDishRows(benchmark::State& state) {
    platform::Database& db = fixture().db;
    bench::Pair pair;
    for (auto _ : state) {
        // The counts start at zero in every iteration and come back by reference, since the byte
        // totals go to DoNotOptimize; they are compared outside both timed calls.
        int program_rows = 0, floor_rows = 0;
        pair.program([&] { benchmark::DoNotOptimize(fetch_with_database_object(db, program_rows)); });
        pair.floor([&] { benchmark::DoNotOptimize(fetch_with_raw_odbc(db, floor_rows)); });
        if (program_rows != kRows || floor_rows != kRows) state.SkipWithError("wrong row count");
        pair.end_iteration(state);
    }
    pair.report(state);
}

// The argument only labels the result, as the function never reads state.range. With ten
// iterations each median is the mean of the fifth and sixth sorted times.
BENCHMARK(BM_FetchDishRows)->Arg(kRows)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
