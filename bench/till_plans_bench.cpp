// The engine's plans of the statements the till windows run at opening and
// that read the seatings, their items or their joined tables: printed to
// standard error, one block per statement, on the database as the window
// cases on the large history left it.
//
// Only with PLATTERO_BENCH_PLANS=1 (or =analyze: the servers also run them
// and tell rows and times) in the environment is the case registered (it
// measures nothing), after the till window cases, e.g.
//   PLATTERO_BENCH_PLANS=1 bash scripts/bench.sh --benchmark_filter='AddTableWindow/history:100000|Plans'
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/database.h"

namespace {

using platform::DbParams;
using platform::DbValue;

// The SQL text and the values for its question marks, bound in order, so the params must match the
// marks in number and sequence. The pointers own nothing; they stay valid because the table below
// fills them with string literals.
struct Statement {
    const char* window;
    const char* sql;
    DbParams params;
};

// Serial and table of the open seating that till_windows_bench.cpp writes; its own constants hold
// the same values. Change them in both places, or the plans are made for a seating the database
// does not hold.
const char* const kSerial = "201203050707";
const char* const kTable = "A001";

// The texts are written out here, not taken from the windows, so a query changed in a window must
// be changed here by hand. The two "table picked" entries select the same items, once with "in"
// and once with "exists", so their plans can be compared; their marks come in a different order,
// hence the different params.
std::vector<Statement> till_statements() {
    return {
        {"today's bookings (board 刷新, 开台点菜, 预订点菜)",
         "select [ID],[AUTOCAN],[CMINUTE],[SERIALNUM],[CATEGORY],[BODATE],[NOONCAT] from list_booking_desk "
         "where [STATUS]=? order by [SERIALNUM];",
         {"D"}},
        {"booking list (预订席桌)",
         "select [ID],[AUTOCAN],[CMINUTE],[SERIALNUM],[CATEGORY],[BODATE],[NOONCAT],[BOOTIME],[MANNUM],[LANAME],"
         "[PHONE] from list_booking_desk where [STATUS]=? order by [SERIALNUM];",
         {"D"}},
        {"seating load (开台点菜)",
         "select [ID],[SERIALNUM],[CATEGORY],[WAITER],[YCOSTFEEA],[ZCOSTFEEB],[WCOSTFEEC],[MCOSTFEED],[BODATE],"
         "[STATUS] from list_booking_desk where [CATEGORY]=? and [STATUS] in (?,?) and [SERIALNUM] in (select "
         "[SERIALNUM] from list_xedesk_cate where [CATEGORY]=? and [STATUS] in (?,?)) order by [SERIALNUM];",
         {kTable, "D", "O", kTable, "D", "O"}},
        {"consumption list (开台点菜, 预订点菜)",
         "select [ID],[SERIALNUM],[CATEGORY],[BODATE],[BILLINGVAR],[BILLINGTYPE],[WAITER],[BTYPE],[BNAME],[BPRICE],"
         "[BNUMER],[BTOTAL],[BREBATE],[BPRICEAD] from list_booking_desk_grd where [BILLINGVAR]=? and "
         "[BILLINGTYPE]=? and [CATEGORY]=? and [SERIALNUM]=? and [BNUMER]>? order by [SERIALNUM],[ID];",
         {"A", "Y", kTable, kSerial, DbValue::decimal("0")}},
        {"booking's waiter (预订点菜)", "select * from list_booking_desk where [SERIALNUM]=? and [CATEGORY]=?;",
         {kSerial, kTable}},
        {"bill (结账收银)",
         "select [ID],[SERIALNUM],[CATEGORY],[BTYPE],[BNAME],[BPRICE],[BNUMER],[BTOTAL],[BPRICEAD] from "
         "list_booking_desk_grd where [CHECKOUT]=? and [CATEGORY]=? and [SERIALNUM]=? and [BNUMER]>? order by "
         "[SERIALNUM],[ID];",
         {"N", kTable, kSerial, DbValue::integer(0)}},
        {"bill sums (结账收银)",
         "select sum([BTOTAL]),sum([BPRICEAD]) from list_booking_desk_grd where [CHECKOUT]=? and [CATEGORY]=? and "
         "[SERIALNUM]=? and [BNUMER]>?;",
         {"N", kTable, kSerial, DbValue::integer(0)}},
        {"bill joins (结账收银), joined tables (席桌增加)",
         "select [ID],[SOCATEGORY] from list_booking_desk_add where [SERIALNUM]=? and [PACATEGORY]=? and "
         "[STATUS]=? order by [ID];",
         {kSerial, kTable, "A"}},
        {"table picked (board)",
         "select g.[ID],g.[SERIALNUM],g.[BODATE],g.[CATEGORY],g.[WAITER],g.[BTYPE],g.[BNAME],g.[BPRICE],g.[BNUMER],"
         "g.[BTOTAL],g.[BREBATE],g.[BPRICEAD],g.[CHECKOUT] from list_booking_desk_grd g where g.[CATEGORY]=? and "
         "g.[SERIALNUM] in (select b.[SERIALNUM] from list_booking_desk b where b.[STATUS]=? and b.[CATEGORY]=?) "
         "order by g.[SERIALNUM],g.[ID];",
         {kTable, "O", kTable}},
        {"table picked, as it was (board)",
         "select g.[ID],g.[SERIALNUM],g.[BODATE],g.[CATEGORY],g.[WAITER],g.[BTYPE],g.[BNAME],g.[BPRICE],g.[BNUMER],"
         "g.[BTOTAL],g.[BREBATE],g.[BPRICEAD],g.[CHECKOUT] from list_booking_desk_grd g where exists (select "
         "b.[ID] from list_booking_desk b where b.[SERIALNUM]=g.[SERIALNUM] and b.[CATEGORY]=g.[CATEGORY] and "
         "b.[STATUS]=? and b.[CATEGORY]=?) order by g.[SERIALNUM],g.[ID];",
         {"O", kTable}},
        {"booked table's contact (board)",
         "select [LANAME],[PHONE] from list_booking_desk where [STATUS]=? and [CATEGORY]=? order by [CATEGORY];",
         {"D", "A041"}},
        {"member card (结账收银)",
         "select [ID],[CARDNUM],[NUMER],[TODATE],[MEMPASS],[MSTATUS],[MDISCOUN],[MECENABLE],[HAVETODA],[STOVAAMO] "
         "from list_member where [CARDNUM]=? order by [ID];",
         {"M00000077"}},
    };
}

void print_plan(platform::Database& db, const Statement& statement) {
    const std::string engine = bench::engine();
    // PLATTERO_BENCH_PLANS=analyze: the servers run the statements and give
    // the rows and times they met.
    const char* request = std::getenv("PLATTERO_BENCH_PLANS");
    // The null test must come first, since a std::string cannot be built from a null pointer. A
    // value other than "analyze" gives plans without running the statements, and on SQLite
    // "analyze" changes nothing.
    const bool analyze = request && std::string(request) == "analyze";
    // The last branch serves whichever engine is neither SQLite nor PostgreSQL. Each prefix ends
    // in a space because the statement is appended directly. The statements are all selects, so
    // running them under analyze leaves the data as it was.
    const std::string head = engine == "sqlite"       ? "EXPLAIN QUERY PLAN "
                             : engine == "postgresql" ? (analyze ? "EXPLAIN (ANALYZE, BUFFERS) " : "EXPLAIN ")
                                                      : (analyze ? "ANALYZE " : "EXPLAIN ");
    // Printed before the query, so that a refused statement is still named above its error.
    // Standard error keeps the plans out of the benchmark's report on standard output.
    std::fprintf(stderr, "\n=== %s: %s\n    %s\n", engine.c_str(), statement.window, statement.sql);
    auto rs = db.query(head + statement.sql, statement.params);
    // A failure ends this statement's block only; the caller goes on to the next one.
    if (rs->failed()) {
        std::fprintf(stderr, "    (no plan: %s)\n", db.last_error().c_str());
        return;
    }
    const int columns = rs->column_count();
    for (; !rs->is_after_last(); rs->move_next()) {
        std::string line;
        if (engine == "sqlite") {
            // SQLite puts the readable step in "detail"; the id and parent columns that tell the
            // nesting are not printed, so nested steps appear as a flat list.
            line = rs->read_field("detail").text();
        } else if (engine == "postgresql") {
            // PostgreSQL gives one text column, one plan line per row, already indented. Fields
            // count from 1.
            line = rs->read_field(1).text();
        } else {
            // Here a plan row is a table of named columns. Empty ones are left out: id 1, an empty
            // key and table g give "id=1 | table=g".
            for (int c = 1; c <= columns; ++c) {
                const std::string value = rs->read_field(c).text();
                if (!value.empty()) line += (line.empty() ? "" : " | ") + rs->column_name(c) + "=" + value;
            }
        }
        std::fprintf(stderr, "    %s\n", line.c_str());
    }
    rs->close_recordset();
}

// Writes nothing and reads what earlier cases left. The item count printed first tells whether
// that was the large history or a small database, on which an engine may choose other plans.
void BM_TillStatementPlans(benchmark::State& state) {
    auto db = bench::connect();
    auto rs = db->query("select count(*) from list_booking_desk_grd");
    std::fprintf(stderr, "\nplans on %s items in the database\n", rs->read_field(1).text().c_str());
    rs->close_recordset();
    for (auto _ : state) {
        for (const Statement& statement : till_statements()) print_plan(*db, statement);
    }
}

}  // namespace

namespace bench {

// Benchmarks run in the order they are registered. The call stands after the cases on the large
// history and before BM_Settlement, which refills the database with 2000 seatings; moved, it would
// explain the statements on other data.
void register_till_statement_plans() {
    // Any value registers the case, even an empty one or 0. The single iteration keeps the library
    // from repeating the loop and printing every plan again.
    if (std::getenv("PLATTERO_BENCH_PLANS"))
        benchmark::RegisterBenchmark("BM_TillStatementPlans", BM_TillStatementPlans)->Iterations(1);
}

}  // namespace bench
