// The till's windows at a restaurant's scale, each shown offscreen and timed
// against plain SQL through the program's own database object:
//
//   BM_BoardReload      the main window's table board reloaded (and drawn)
//                       against a plain fetch of the same table rows;
//   BM_OpenTableWindow  the open-table window created and shown on a seating
//                       of n items against fetching the rows it lists;
//   BM_CheckoutWindow   the checkout window created and shown on that
//                       seating against fetching the bill, the waiters and
//                       the two sums it shows;
//   BM_Settlement       the settlement of a seating of n items against the
//                       same updates written by hand (sums, table, seating,
//                       items, stock) in one transaction.
//
// The windows connect through a program folder whose connection file points
// at the run's database; message boxes and the clock are the tests' doubles.
#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "bench/restaurant_data.h"
#include "core/decimal.h"
#include "core/globals.h"
#include "app/main_window.h"
#include "core/shared_services.h"
#include "service/checkout_window.h"
#include "service/open_table_order_window.h"
#include "service/settlement.h"
#include "tests/support/test_database.h"
#include "tests/support/ui_doubles.h"
#include "tests/support/window_test.h"

namespace {

using platform::Database;
using platform::DbValue;

constexpr char kSerial[] = "201203050707";
constexpr char kTable[] = "A001";

// A program folder whose lib/Connect.dat reaches the run's database, the
// window seams' doubles and the administrator logged in.
struct Program {
    QTemporaryDir dir;
    std::unique_ptr<test::ScopedUiDoubles> ui;

    Program() {
        std::string folder = dir.path().toStdString() + "/";
        for (const char* sub : {"qcf", "lib", "help", "Repfor", "data"})
            std::filesystem::create_directories(folder + sub);
        platform::set_program_folder(folder);
        test::write_connection_file_for(folder, test::test_connection_text());
        ui = std::make_unique<test::ScopedUiDoubles>();
        core::init_globals();
        core::current_user_type = "管理员";
        core::current_user_name = "管理员";
        core::current_user_number = "201200000000";
    }
    ~Program() {
        ui.reset();
        platform::set_program_folder({});
        core::init_globals();
    }
};

Database& bench_db() {
    static std::unique_ptr<Database> db = [] {
        auto opened = bench::connect();
        bench::fresh_schema(*opened);
        return opened;
    }();
    return *db;
}

// Lets every pending event run, paints included, so that a shown window is
// on the screen when the clock stops.
void settle_events() {
    // A list laid out in batches takes one timer event per batch: run events
    // until none is left.
    QCoreApplication::sendPostedEvents();
    for (int round = 0; round < 10000; ++round) {
        QCoreApplication::sendPostedEvents();
        if (!QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents)) break;
    }
}

// Reads every column of every record: the floor of a list fill.
int fetch_all(Database& db, const std::string& sql, const platform::DbParams& params = {}) {
    auto rs = db.query(sql, params);
    if (rs->failed()) return -1;
    int rows = 0;
    const int columns = rs->column_count();
    size_t bytes = 0;
    for (; !rs->is_after_last(); rs->move_next()) {
        for (int c = 1; c <= columns; ++c) bytes += rs->read_field(c).text().size();
        ++rows;
    }
    rs->close_recordset();
    benchmark::DoNotOptimize(bytes);
    return rows;
}

std::string fetch_one(Database& db, const std::string& sql, const platform::DbParams& params = {}) {
    auto rs = db.query(sql, params);
    std::string value = rs->read_field(1).text();
    rs->close_recordset();
    return value;
}

// ---------------------------------------------------------------- data

// A restaurant of that many tables; every fourth table booked, in use or
// joined in turn, so that all four pictures are drawn.
void write_tables(Database& db, int tables, int history_seatings) {
    bench::fill_restaurant(db, bench::RestaurantSize{tables, history_seatings, 4, 0});
    bench::must(db, "update list_xedesk_cate set [STATUS]='D' where [ID]%4=1;");
    bench::must(db, "update list_xedesk_cate set [STATUS]='O' where [ID]%4=2;");
    bench::must(db, "update list_xedesk_cate set [STATUS]='A' where [ID]%4=3;");
}

// The open seating on A001 with that many items, one in four a drink; a
// waiter list of ten.
void write_open_seating(Database& db, int items) {
    bench::must(db, "update list_xedesk_cate set [STATUS]='O',[SERIALNUM]=? where [CATEGORY]=?;", {kSerial, kTable});
    bench::must(db,
                "insert into list_booking_desk ([SERIALNUM],[CATEGORY],[BODATE],[NOONCAT],[BOOTIME],[MANNUM],"
                "[LANAME],[PHONE],[WAITER],[AUTOCAN],[CMINUTE],[REMARK],[STATUS],[YCOSTFEEA],[ZCOSTFEEB],"
                "[WCOSTFEEC],[MCOSTFEED]) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);",
                {kSerial, kTable, DbValue::date("2012-3-5"), "晚上", "14:7", "8", "默认", "默认", "员工3", "N", "10",
                 "默认", "O", DbValue::decimal("10"), DbValue::decimal("2"), DbValue::decimal("0"),
                 DbValue::decimal("0")});
    for (int m = 0; m < 10; ++m)
        bench::must(db, "insert into list_maninfo ([NUMER],[MNAME]) values (?,?);",
                    {std::to_string(3000 + m), "员工" + std::to_string(m)});
    for (const char* category : {"凉菜", "热菜"})
        bench::must(db, "insert into list_dishes_cate ([NUMER],[CATEGORY]) values (?,?);", {"1", category});
    bench::must(db, "insert into list_drinks_cate ([NUMER],[CATEGORY]) values (?,?);", {"1", "饮料"});
    for (int i = 0; i < items; ++i) {
        const bool drink = i % 4 == 3;
        const int which = i % (drink ? 20 : 60);
        const int cents = drink ? 800 + which * 100 : 1800 + which * 150;
        const std::string price = std::to_string(cents / 100) + "." + std::to_string(cents % 100 / 10) +
                                  std::to_string(cents % 10);
        const std::string quantity = i % 3 ? "1" : "2";
        const core::Decimal total = core::Decimal::parse(price) * core::Decimal::parse(quantity);
        const core::Decimal discounted = total * core::Decimal::parse("0.9");
        bench::must(db,
                    "insert into list_booking_desk_grd ([STATUS],[SERIALNUM],[CATEGORY],[BODATE],[BILLINGVAR],"
                    "[BILLINGTYPE],[WAITER],[BTYPE],[BNAME],[BPRICE],[BNUMER],[BTOTAL],[BREBATE],[BPRICEAD],"
                    "[CHECKOUT],[REMARK]) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);",
                    {"O", kSerial, kTable, DbValue::date("2012-3-5"), drink ? "B" : "A", "Y", "员工3",
                     drink ? "饮料" : "热菜", (drink ? "酒水" : "菜品") + std::to_string(which), DbValue::decimal(price),
                     DbValue::decimal(quantity), DbValue::decimal(total.to_plain_text()), DbValue::decimal("0.9"),
                     DbValue::decimal(discounted.to_plain_text()), "N", std::to_string(1000 + which)});
    }
}

// ---------------------------------------------------------------- board

void BM_BoardReload(benchmark::State& state) {
    Database& db = bench_db();
    const int tables = static_cast<int>(state.range(0));
    const bool painted = state.range(1) != 0;
    write_tables(db, tables, 0);
    Program program;
    app::MainWindow window;
    window.set_window_opener([](const std::string&, QWidget*) { return true; });
    settle_events();
    Database& own = window.database();
    const std::string floor_sql = "select [ID],[STATUS],[CATEGORY],[DESKINFO] from list_xedesk_cate order by [ID];";
    bench::Pair pair;
    for (auto _ : state) {
        int floor_rows = 0;
        pair.program([&] {
            window.load_table_board();
            if (painted) settle_events();
        });
        settle_events();
        pair.floor([&] { floor_rows = fetch_all(own, floor_sql); });
        if (window.超级图表框->count() != tables || floor_rows != tables) state.SkipWithError("wrong table count");
        pair.end_iteration(state);
    }
    pair.report(state);
}

// ---------------------------------------------------------------- open-table window

// The rows the open-table window lists for the seating: waiters, free
// tables, tables in use, both catalogues with their categories, the
// seating's row and its two consumption lists.
int open_table_floor(Database& db) {
    int rows = 0;
    rows += fetch_all(db, "select [ID],[MNAME] from list_maninfo order by [MNAME];");
    rows += fetch_all(db, "select [ID],[CATEGORY] from list_xedesk_cate where [STATUS]=? order by [ID];", {"K"});
    rows += fetch_all(db, "select [ID],[CATEGORY] from list_xedesk_cate where [STATUS] in (?,?) order by [ID];",
                      {"D", "O"});
    rows += fetch_all(db, "select [ID],[CATEGORY] from list_dishes_cate order by [CATEGORY];");
    rows += fetch_all(db, "select [ID],[DISHESNAME],[UNPRICE],[UNIT] from list_dishes order by [DISHESNAME];");
    rows += fetch_all(db, "select [ID],[CATEGORY] from list_drinks_cate order by [CATEGORY];");
    rows += fetch_all(db,
                      "select [ID],[DRINKNAME],[UNSALES],[UNGAIZ],[UNNUBER],[UNIT],[UNBUY],[BIGUNIT] from "
                      "list_drinks order by [DRINKNAME];");
    rows += fetch_all(db,
                      "select [ID],[SERIALNUM],[CATEGORY],[WAITER],[YCOSTFEEA],[ZCOSTFEEB],[WCOSTFEEC],[MCOSTFEED],"
                      "[BODATE],[STATUS] from list_booking_desk where [CATEGORY]=? and [SERIALNUM]=?;",
                      {kTable, kSerial});
    for (const char* kind : {"A", "B"})
        rows += fetch_all(db,
                          "select [ID],[SERIALNUM],[CATEGORY],[BODATE],[BILLINGVAR],[BILLINGTYPE],[WAITER],[BTYPE],"
                          "[BNAME],[BPRICE],[BNUMER],[BTOTAL],[BREBATE],[BPRICEAD] from list_booking_desk_grd "
                          "where [BILLINGVAR]=? and [BILLINGTYPE]=? and [CATEGORY]=? and [SERIALNUM]=? and "
                          "[BNUMER]>? order by [SERIALNUM],[ID];",
                          {kind, "Y", kTable, kSerial, DbValue::decimal("0")});
    return rows;
}

void BM_OpenTableWindow(benchmark::State& state) {
    Database& db = bench_db();
    const int items = static_cast<int>(state.range(0));
    const bool painted = state.range(1) != 0;
    write_tables(db, 60, 2000);
    write_open_seating(db, items);
    Program program;
    bench::Pair pair;
    for (auto _ : state) {
        std::unique_ptr<service::OpenTableOrderWindow> window;
        pair.program([&] {
            core::current_table = kTable;
            window = std::make_unique<service::OpenTableOrderWindow>();
            window->show();
            if (painted) settle_events();
        });
        settle_events();
        const int listed =
            window->消费菜品超级列表框->topLevelItemCount() + window->消费酒水超级列表框->topLevelItemCount();
        int floor_rows = 0;
        pair.floor([&] { floor_rows = open_table_floor(*window->外部数据库); });
        if (listed != items || floor_rows < items) state.SkipWithError("the seating's items are not all listed");
        window.reset();
        core::current_table.clear();
        settle_events();
        pair.end_iteration(state);
    }
    pair.report(state);
}

// ---------------------------------------------------------------- checkout window

void hand_over_seating() {
    core::seating_serial = kSerial;
    core::seating_table = kTable;
    core::seating_waiter = "员工3";
    core::room_fee = "10";
    core::napkin_fee = "2";
    core::condiment_fee = "0";
    core::takeaway_amount = "0";
    core::checkout_done = 0;
}

const char* const kBillCondition = " where [CHECKOUT]=? and [CATEGORY]=? and [SERIALNUM]=? and [BNUMER]>?";

platform::DbParams bill_params() { return {"N", kTable, kSerial, DbValue::integer(0)}; }

void BM_CheckoutWindow(benchmark::State& state) {
    Database& db = bench_db();
    const int items = static_cast<int>(state.range(0));
    const bool painted = state.range(1) != 0;
    write_tables(db, 60, 2000);
    write_open_seating(db, items);
    Program program;
    bench::Pair pair;
    for (auto _ : state) {
        std::unique_ptr<service::CheckoutWindow> window;
        pair.program([&] {
            hand_over_seating();
            window = std::make_unique<service::CheckoutWindow>();
            window->show();
            if (painted) settle_events();
        });
        settle_events();
        std::string receivable;
        int floor_rows = 0;
        pair.floor([&] {
            Database& own = window->database();
            floor_rows += fetch_all(own, "select [ID],[MNAME] from list_maninfo order by [MNAME];");
            floor_rows += fetch_all(own,
                                    std::string("select [ID],[SERIALNUM],[CATEGORY],[BTYPE],[BNAME],[BPRICE],"
                                                "[BNUMER],[BTOTAL],[BPRICEAD] from list_booking_desk_grd") +
                                        kBillCondition + " order by [SERIALNUM],[ID];",
                                    bill_params());
            fetch_one(own, std::string("select sum([BTOTAL]) from list_booking_desk_grd") + kBillCondition + ";",
                      bill_params());
            receivable = fetch_one(own, std::string("select sum([BPRICEAD]) from list_booking_desk_grd") +
                                            kBillCondition + ";",
                                   bill_params());
        });
        const std::string shown = platform::ss(window->应收编辑框->text());
        const std::string expected = (core::Decimal::parse(receivable) + core::Decimal(12)).to_amount_text();
        // The bill rows and the fees row.
        if (window->总账列表框->topLevelItemCount() != items + 1 || shown != expected)
            state.SkipWithError(("the window shows " + shown + ", the sums give " + expected).c_str());
        window.reset();
        settle_events();
        pair.end_iteration(state);
    }
    pair.report(state);
}

// ---------------------------------------------------------------- settlement

// Puts the seating back as it was before its settlement (not timed).
void reopen_seating(Database& db) {
    bench::must(db, "update list_xedesk_cate set [STATUS]='O',[SERIALNUM]=?,[PACATEGORY]='' where [CATEGORY]=?;",
                {kSerial, kTable});
    bench::must(db, "update list_booking_desk set [STATUS]='O' where [SERIALNUM]=? and [CATEGORY]=?;",
                {kSerial, kTable});
    bench::must(db, "update list_booking_desk_grd set [STATUS]='O',[CHECKOUT]='N' where [SERIALNUM]=? and [CATEGORY]=?;",
                {kSerial, kTable});
    bench::must(db, "update list_drinks_num set [AMOUNT]=500;");
}

// The same settlement written by hand: the two sums, the table freed, the
// seating, items and joins settled and the stock lowered by the settled
// drinks, in one transaction.
bool settle_by_hand(Database& db) {
    const std::string stamp = "2012-03-05 14:07:09";
    if (!db.begin_transaction()) return false;
    bool ok = true;
    const std::string sum_sql = std::string("select sum([BTOTAL]) from list_booking_desk_grd") + kBillCondition +
                                " and [BILLINGVAR]=?;";
    platform::DbParams dish_params = bill_params(), drink_params = bill_params();
    dish_params.push_back("A");
    drink_params.push_back("B");
    const std::string dishes = fetch_one(db, sum_sql, dish_params);
    const std::string drinks = fetch_one(db, sum_sql, drink_params);
    ok = ok && db.execute("update list_xedesk_cate set [STATUS]='K',[PACATEGORY]='',[SERIALNUM]='',[MODIFIEDER]=?,"
                          "[MODIFIETIME]=? where ([STATUS] in ('O','D') and [CATEGORY]=? and [SERIALNUM]=?) or "
                          "([STATUS]='A' and [SERIALNUM]=? and [PACATEGORY]=?);",
                          {"管理员", DbValue::timestamp(stamp), kTable, kSerial, kSerial, kTable});
    ok = ok && db.execute("update list_booking_desk set [STATUS]='W',[WAITER]=?,[CASHIER]=?,[DISHESCO]=?,"
                          "[BEVERACO]=?,[TOTALCO]=?,[PAIDUP]=?,[MODIFIEDER]=?,[MODIFIETIME]=? where [STATUS] in "
                          "('O','D') and [CATEGORY]=? and [SERIALNUM]=?;",
                          {"员工3", "管理员", DbValue::decimal(dishes), DbValue::decimal(drinks),
                           DbValue::decimal("100"), DbValue::decimal("100"), "管理员", DbValue::timestamp(stamp),
                           kTable, kSerial});
    ok = ok && db.execute("update list_booking_desk_grd set [STATUS]='W',[CHECKOUT]='Y',[MODIFIEDER]=?,"
                          "[MODIFIETIME]=? where [CHECKOUT]='N' and [CATEGORY]=? and [SERIALNUM]=?;",
                          {"管理员", DbValue::timestamp(stamp), kTable, kSerial});
    ok = ok && db.execute("update list_booking_desk_add set [STATUS]='W',[MODIFIEDER]=?,[MODIFIETIME]=? where "
                          "[SERIALNUM]=? and [PACATEGORY]=? and [STATUS]='A';",
                          {"管理员", DbValue::timestamp(stamp), kSerial, kTable});
    ok = ok && db.execute("update list_drinks_num set [AMOUNT]=[AMOUNT]-(select sum(g.[BNUMER]) from "
                          "list_booking_desk_grd g where g.[STATUS]='W' and g.[CHECKOUT]='Y' and "
                          "g.[BILLINGVAR]='B' and g.[CATEGORY]=? and g.[SERIALNUM]=? and "
                          "g.[BNAME]=list_drinks_num.[DRINKNAME] and g.[BTYPE]=list_drinks_num.[CATEGORY]),"
                          "[MODIFIEDER]=?,[MODIFIETIME]=?,[SERIALNUM]=? where exists (select 1 from "
                          "list_booking_desk_grd g where g.[STATUS]='W' and g.[CHECKOUT]='Y' and "
                          "g.[BILLINGVAR]='B' and g.[CATEGORY]=? and g.[SERIALNUM]=? and "
                          "g.[BNAME]=list_drinks_num.[DRINKNAME] and g.[BTYPE]=list_drinks_num.[CATEGORY]);",
                          {kTable, kSerial, "管理员", DbValue::timestamp(stamp), kSerial, kTable, kSerial});
    if (ok) return db.commit();
    db.rollback();
    return false;
}

std::string stock_total(Database& db) { return fetch_one(db, "select sum([AMOUNT]) from list_drinks_num;"); }

void BM_Settlement(benchmark::State& state) {
    Database& db = bench_db();
    const int items = static_cast<int>(state.range(0));
    write_tables(db, 60, 2000);
    write_open_seating(db, items);
    Program program;
    service::SettlementRequest request;
    request.serial = kSerial;
    request.table = kTable;
    request.amounts.waiter = "员工3";
    request.amounts.cashier = "管理员";
    request.amounts.receivable = "100";
    request.amounts.received = "100";
    bench::Pair pair;
    for (auto _ : state) {
        reopen_seating(db);
        // The bill the checkout window showed the cashier: the settlement
        // settles only that bill.
        const auto shown = service::read_bill(db, kSerial, kTable);
        if (!shown || shown->items.size() != static_cast<size_t>(items)) {
            state.SkipWithError("the seating's bill could not be read");
            break;
        }
        request.bill = *shown;
        service::SettlementResult result;
        pair.program([&] { result = service::settle_bill(db, request); });
        const std::string program_stock = stock_total(db);
        reopen_seating(db);
        bool floor_ok = false;
        pair.floor([&] { floor_ok = settle_by_hand(db); });
        const std::string floor_stock = stock_total(db);
        if (result.outcome != service::SettlementOutcome::settled || !floor_ok)
            state.SkipWithError(("a settlement failed (program's outcome " +
                                 std::to_string(static_cast<int>(result.outcome)) + ", floor " +
                                 (floor_ok ? "settled" : "failed") + ")")
                                    .c_str());
        else if (core::Decimal::parse(program_stock) != core::Decimal::parse(floor_stock))
            state.SkipWithError(("stock " + program_stock + " against " + floor_stock).c_str());
        pair.end_iteration(state);
    }
    pair.report(state);
}

// painted:1 stops the clock once the window is drawn; painted:0 when the
// program's own work has returned (the first paint still pending). The two
// till windows take a few milliseconds each: their medians need more
// iterations to stand still between runs.
BENCHMARK(BM_BoardReload)
    ->ArgNames({"tables", "painted"})
    ->ArgsProduct({{500, 5000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK(BM_OpenTableWindow)
    ->ArgNames({"items", "painted"})
    ->ArgsProduct({{200}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(40);
BENCHMARK(BM_CheckoutWindow)
    ->ArgNames({"items", "painted"})
    ->ArgsProduct({{200}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(40);
BENCHMARK(BM_Settlement)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
