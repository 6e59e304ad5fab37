// The till's windows at a restaurant's scale, each shown offscreen and timed
// against its floor, on a database without history and again on one that
// holds years of settled seatings (kHistory seatings with about four items
// each, some with a second table joined):
//
//   BM_BoardRefresh       the main window's 刷新: today's bookings activated
//                         and the table board reloaded (and drawn), against
//                         fetching the bookings and the table rows;
//   BM_BoardPickTable     a table in use picked on the board, its items listed
//                         beside it, against fetching those items;
//   BM_OpenTableWindow    开台点菜 opened on a seating of n items;
//   BM_CheckoutWindow     结账收银 opened on that seating;
//   BM_PaymentWindow      付款 opened for the seating's amount;
//   BM_BookingWindow      预订席桌 opened with the restaurant's bookings;
//   BM_BookingOrderWindow 预订点菜 opened on a booking with pre-ordered items;
//   BM_AddTableWindow     席桌增加 opened on the seating with two joined tables;
//   BM_MemberCard         the member card given at checkout (会员 ticked, the
//                         card number typed) until the member price is shown,
//                         against fetching the member's row;
//   BM_Settlement         the settlement of a seating of n items against the
//                         same updates written by hand (sums, table, seating,
//                         items, stock) in one transaction.
//
// A window's floor is what opening any window of its size with its lists
// costs at the least: a connection opened (on a server, an idle session
// taken as the window's own open takes one), the rows the window lists
// fetched, and a bare dialog of the window's size shown.
//
// Every window case runs with history:0 and with history:<kHistory>; the
// history case also reports vs_empty, its time over the time of the same
// case on the empty history earlier in the run. The cases on the empty
// history are registered first, so that the history is written once.
//
// The windows connect through a program folder whose connection file points
// at the run's database; message boxes, input boxes and the clock (the day
// after the history's last) are the tests' doubles.
#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "bench/bench_support.h"
#include "bench/restaurant_data.h"
#include "bench/settlement_work.h"
#include "core/decimal.h"
#include "core/globals.h"
#include "core/shared_services.h"
#include "service/add_table_window.h"
#include "service/booking_order_window.h"
#include "service/booking_window.h"
#include "service/checkout_window.h"
#include "service/open_table_order_window.h"
#include "service/payment_window.h"
#include "service/settlement.h"
#include "tests/support/test_database.h"
#include "tests/support/ui_doubles.h"
#include "tests/support/window_test.h"

namespace bench {
// bench/till_plans_bench.cpp: the plans of the windows' statements, printed on request.
void register_till_statement_plans();
}  // namespace bench

namespace {

using platform::Database;
using platform::DbValue;

// Settled seatings of the large history: 3 to 5 items each, 400,000 in all.
constexpr int kHistory = 100000;
constexpr int kTables = 60;
constexpr int kMembers = 2000;
constexpr char kSerial[] = "201203050707";
constexpr char kTable[] = "A001";
// The clock's day: the day after the history's last.
constexpr char kToday[] = "2026-12-1";
constexpr char kMemberCard[] = "M00000077";

// A program folder whose lib/Connect.dat reaches the run's database, the
// window seams' doubles and the administrator logged in.
struct Program {
    // Removed from disk when the members are destroyed, which comes after the destructor body has
    // already pointed the program away from it.
    QTemporaryDir dir;
    // Held by pointer so that the doubles start only after the folder and connection file exist,
    // and end first in the destructor.
    std::unique_ptr<test::ScopedUiDoubles> ui;

    Program() {
        std::string folder = dir.path().toStdString() + "/";
        for (const char* sub : {"qcf", "lib", "help", "Repfor", "data"})
            std::filesystem::create_directories(folder + sub);
        platform::set_program_folder(folder);
        test::write_connection_file_for(folder, test::test_connection_text());
        ui = std::make_unique<test::ScopedUiDoubles>();
        ui->clock.moment = QDateTime(QDate(2026, 12, 1), QTime(14, 7, 9));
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

// The first call connects and builds the schema; later calls return the same connection. The
// schema is thus made once per process, while each benchmark replaces the rows through
// write_tables.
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
    // The limit ends the loop when events keep producing new ones, as a repeating zero timer
    // would. Without it such a window would hang the benchmark.
    for (int round = 0; round < 10000; ++round) {
        QCoreApplication::sendPostedEvents();
        // The dispatcher is asked directly because its processEvents tells whether anything was
        // handled, which the QCoreApplication function of that name does not. Without the waiting
        // flag it returns at once when nothing is pending.
        if (!QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents)) break;
    }
}

// Reads every column of every record: the floor of a list fill.
int fetch_all(Database& db, const std::string& sql, const platform::DbParams& params = {}) {
    auto rs = db.query(sql, params);
    // A failed query gives -1, which can never equal a table count, so the board benchmark reports
    // it as an error.
    if (rs->failed()) return -1;
    int rows = 0;
    const int columns = rs->column_count();
    size_t bytes = 0;
    for (; !rs->is_after_last(); rs->move_next()) {
        // Fields are numbered from 1. Each is turned into text because a list needs the text too;
        // the summed sizes go to DoNotOptimize so that the compiler cannot drop the reading.
        for (int c = 1; c <= columns; ++c) bytes += rs->read_field(c).text().size();
        ++rows;
    }
    rs->close_recordset();
    benchmark::DoNotOptimize(bytes);
    return rows;
}

// Returns the first field of the first record. It is used for sums without grouping, which give
// exactly one row even when nothing matches, so it does not test for the end.
std::string fetch_one(Database& db, const std::string& sql, const platform::DbParams& params = {}) {
    auto rs = db.query(sql, params);
    std::string value = rs->read_field(1).text();
    rs->close_recordset();
    return value;
}

// ---------------------------------------------------------------- floors

// A window's floor as it stands when the clock stops; dropped afterwards.
struct FloorWindow {
    Database db;
    QDialog dialog;
    int rows = 0;
};

// Opens the connection, fetches, and shows a bare dialog of that size.
template <class Fetch>
std::unique_ptr<FloorWindow> open_floor_window(int width, int height, bool painted, Fetch&& fetch) {
    auto floor = std::make_unique<FloorWindow>();
    if (!floor->db.open(test::test_connection_text())) {
        floor->rows = -1;
        return floor;
    }
    floor->rows = fetch(floor->db);
    floor->dialog.setFixedSize(width, height);
    floor->dialog.show();
    if (painted) settle_events();
    return floor;
}

// ---------------------------------------------------------------- against the empty history

std::map<std::string, double>& empty_history_ms() {
    static std::map<std::string, double> times;
    return times;
}

// Reports the counters and, for the case on the history, its time over the
// same case's time on the empty history (when that ran earlier).
void report(benchmark::State& state, const bench::Pair& pair, const std::string& name, int history) {
    pair.report(state);
    const double ms = state.counters["program_ms"];
    if (history == 0) {
        empty_history_ms()[name] = ms;
        return;
    }
    const auto empty = empty_history_ms().find(name);
    if (empty != empty_history_ms().end() && empty->second > 0) {
        state.counters["empty_ms"] = empty->second;
        state.counters["vs_empty"] = ms / empty->second;
    }
}

// ---------------------------------------------------------------- data

// The restaurant of that many tables over that history: the history's
// seatings were held at the first kTables tables; members with their cards.
void write_restaurant(Database& db, int tables, int history_seatings) {
    bench::RestaurantSize size{tables, history_seatings, 4, 0};
    size.history_tables = kTables;
    size.joined_every = 10;
    size.members = kMembers;
    bench::refill_restaurant(db, size);
    bench::gather_statistics(db);
}

// A restaurant of that many tables; every fourth table booked, in use or
// joined in turn, so that all four pictures are drawn.
void write_tables(Database& db, int tables, int history_seatings) {
    write_restaurant(db, tables, history_seatings);
    bench::must(db, "update list_xedesk_cate set [STATUS]='D' where [ID]%4=1;");
    bench::must(db, "update list_xedesk_cate set [STATUS]='O' where [ID]%4=2;");
    bench::must(db, "update list_xedesk_cate set [STATUS]='A' where [ID]%4=3;");
}

// The waiter list of ten and the catalogues' categories.
void write_staff_and_categories(Database& db) {
    for (int m = 0; m < 10; ++m)
        bench::must(db, "insert into list_maninfo ([NUMER],[MNAME]) values (?,?);",
                    {std::to_string(3000 + m), "员工" + std::to_string(m)});
    for (const char* category : {"凉菜", "热菜"})
        bench::must(db, "insert into list_dishes_cate ([NUMER],[CATEGORY]) values (?,?);", {"1", category});
    bench::must(db, "insert into list_drinks_cate ([NUMER],[CATEGORY]) values (?,?);", {"1", "饮料"});
}

// That many items of a seating, one in four a drink.
void write_items(Database& db, const std::string& serial, const std::string& table, const std::string& date,
                 const char* status, int items) {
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
                    {status, serial, table, DbValue::date(date), drink ? "B" : "A", "Y", "员工3",
                     drink ? "饮料" : "热菜", (drink ? "酒水" : "菜品") + std::to_string(which), DbValue::decimal(price),
                     DbValue::decimal(quantity), DbValue::decimal(total.to_plain_text()), DbValue::decimal("0.9"),
                     DbValue::decimal(discounted.to_plain_text()), "N", std::to_string(1000 + which)});
    }
}

// The open seating on A001 with that many items; a waiter list of ten.
void write_open_seating(Database& db, int items) {
    bench::must(db, "update list_xedesk_cate set [STATUS]='O',[SERIALNUM]=? where [CATEGORY]=?;", {kSerial, kTable});
    bench::must(db,
                "insert into list_booking_desk ([SERIALNUM],[CATEGORY],[BODATE],[NOONCAT],[BOOTIME],[MANNUM],"
                "[LANAME],[PHONE],[WAITER],[AUTOCAN],[CMINUTE],[REMARK],[STATUS],[YCOSTFEEA],[ZCOSTFEEB],"
                "[WCOSTFEEC],[MCOSTFEED]) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);",
                {kSerial, kTable, DbValue::date(kToday), "晚上", "14:7", "8", "默认", "默认", "员工3", "N", "10",
                 "默认", "O", DbValue::decimal("10"), DbValue::decimal("2"), DbValue::decimal("0"),
                 DbValue::decimal("0")});
    write_staff_and_categories(db);
    write_items(db, kSerial, kTable, kToday, "O", items);
}

// Two more tables joined to the open seating on A001.
void join_two_tables(Database& db) {
    for (const char* joined : {"A002", "A003"}) {
        bench::must(db, "update list_xedesk_cate set [STATUS]='A',[SERIALNUM]=?,[PACATEGORY]=? where [CATEGORY]=?;",
                    {kSerial, kTable, joined});
        bench::must(db,
                    "insert into list_booking_desk_add ([SERIALNUM],[PACATEGORY],[SOCATEGORY],[STATUS],[BODATE],"
                    "[NOONCAT]) values (?,?,?,?,?,?);",
                    {kSerial, kTable, joined, "A", DbValue::date(kToday), "晚上"});
    }
}

// Reservations of the coming days: twelve, on tables A041 to A052, each with
// ten pre-ordered items.
constexpr int kBookings = 12;

std::string booking_serial(int booking) { return "20261201" + std::to_string(1000 + booking); }
std::string booking_table(int booking) { return bench::table_name(40 + booking); }
std::string booking_date(int booking) { return "2026-12-" + std::to_string(2 + booking % 3); }

void write_bookings(Database& db) {
    for (int b = 0; b < kBookings; ++b) {
        bench::must(db,
                    "insert into list_booking_desk ([SERIALNUM],[CATEGORY],[BODATE],[NOONCAT],[BOOTIME],[MANNUM],"
                    "[LANAME],[PHONE],[WAITER],[AUTOCAN],[CMINUTE],[REMARK],[STATUS],[YCOSTFEEA],[ZCOSTFEEB],"
                    "[WCOSTFEEC],[MCOSTFEED]) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);",
                    {booking_serial(b), booking_table(b), DbValue::date(booking_date(b)), b % 2 ? "晚上" : "中午",
                     b % 2 ? "18:30" : "11:30", "6", "王", "1380000" + std::to_string(1000 + b), "员工1", "N", "10",
                     "", "D", DbValue::decimal("0"), DbValue::decimal("0"), DbValue::decimal("0"),
                     DbValue::decimal("0")});
        write_items(db, booking_serial(b), booking_table(b), booking_date(b), "D", 10);
    }
}

// The restaurant as the till windows meet it during service: 60 tables in
// all four states, the open seating of that many items on A001 with two
// joined tables, and the reservations of the coming days.
void write_service(Database& db, int items, int history_seatings) {
    write_tables(db, kTables, history_seatings);
    write_open_seating(db, items);
    join_two_tables(db);
    write_bookings(db);
}

// The rows the window lists that every ordering window lists: waiters and
// both catalogues with their categories.
int ordering_lists_floor(Database& db) {
    int rows = 0;
    rows += fetch_all(db, "select [ID],[MNAME] from list_maninfo order by [MNAME];");
    rows += fetch_all(db, "select [ID],[CATEGORY] from list_dishes_cate order by [CATEGORY];");
    rows += fetch_all(db, "select [ID],[DISHESNAME],[UNPRICE],[UNIT] from list_dishes order by [DISHESNAME];");
    rows += fetch_all(db, "select [ID],[CATEGORY] from list_drinks_cate order by [CATEGORY];");
    rows += fetch_all(db,
                      "select [ID],[DRINKNAME],[UNSALES],[UNGAIZ],[UNNUBER],[UNIT],[UNBUY],[BIGUNIT] from "
                      "list_drinks order by [DRINKNAME];");
    return rows;
}

// A seating's row and its two consumption lists.
int seating_floor(Database& db, const std::string& serial, const std::string& table) {
    int rows = fetch_all(db,
                         "select [ID],[SERIALNUM],[CATEGORY],[WAITER],[YCOSTFEEA],[ZCOSTFEEB],[WCOSTFEEC],[MCOSTFEED],"
                         "[BODATE],[STATUS] from list_booking_desk where [CATEGORY]=? and [SERIALNUM]=?;",
                         {table, serial});
    for (const char* kind : {"A", "B"})
        rows += fetch_all(db,
                          "select [ID],[SERIALNUM],[CATEGORY],[BODATE],[BILLINGVAR],[BILLINGTYPE],[WAITER],[BTYPE],"
                          "[BNAME],[BPRICE],[BNUMER],[BTOTAL],[BREBATE],[BPRICEAD] from list_booking_desk_grd "
                          "where [BILLINGVAR]=? and [BILLINGTYPE]=? and [CATEGORY]=? and [SERIALNUM]=? and "
                          "[BNUMER]>? order by [SERIALNUM],[ID];",
                          {kind, "Y", table, serial, DbValue::decimal("0")});
    return rows;
}

// Today's bookings as the activation reads them.
int bookings_floor(Database& db) {
    return fetch_all(db,
                     "select [ID],[AUTOCAN],[CMINUTE],[SERIALNUM],[CATEGORY],[BODATE],[NOONCAT] from "
                     "list_booking_desk where [STATUS]=? order by [SERIALNUM];",
                     {"D"});
}

// One window opened and shown per iteration, against its floor. make
// creates the window (its opening runs in the constructor); check gives the
// error text when the window does not show what it should.
template <class Window, class Make, class Check, class Fetch>
void time_window(benchmark::State& state, const std::string& name, int history, bool painted, int width,
                 int height, Make&& make, Check&& check, Fetch&& fetch) {
    bench::Pair pair;
    for (auto _ : state) {
        std::unique_ptr<Window> window;
        pair.program([&] {
            window = make();
            window->show();
            if (painted) settle_events();
        });
        settle_events();
        const std::string wrong = check(*window);
        window.reset();
        settle_events();
        std::unique_ptr<FloorWindow> floor;
        pair.floor([&] { floor = open_floor_window(width, height, painted, fetch); });
        const int floor_rows = floor->rows;
        floor.reset();
        settle_events();
        if (!wrong.empty())
            state.SkipWithError(wrong.c_str());
        else if (floor_rows < 0)
            state.SkipWithError("the floor's fetch failed");
        pair.end_iteration(state);
    }
    report(state, pair, name, history);
}

std::string args_name(const char* window, std::initializer_list<std::pair<const char*, long long>> args) {
    std::string name = window;
    for (const auto& [arg, value] : args) name += std::string("/") + arg + ":" + std::to_string(value);
    return name;
}

// ---------------------------------------------------------------- board

void BM_BoardRefresh(benchmark::State& state) {
    Database& db = bench_db();
    const int tables = static_cast<int>(state.range(0));
    const bool painted = state.range(1) != 0;
    const int history = static_cast<int>(state.range(2));
    write_tables(db, tables, history);
    write_bookings(db);
    Program program;
    app::MainWindow window;
    window.set_window_opener([](const std::string&, QWidget*) { return true; });
    settle_events();
    Database& own = window.database();
    const std::string floor_sql = "select [ID],[STATUS],[CATEGORY],[DESKINFO] from list_xedesk_cate order by [ID];";
    bench::Pair pair;
    for (auto _ : state) {
        int floor_rows = 0, floor_bookings = 0;
        pair.program([&] {
            window.刷新按钮->click();
            if (painted) settle_events();
        });
        settle_events();
        pair.floor([&] {
            floor_bookings = bookings_floor(own);
            floor_rows = fetch_all(own, floor_sql);
        });
        if (window.超级图表框->count() != tables || floor_rows != tables || floor_bookings != kBookings)
            state.SkipWithError("wrong table count");
        pair.end_iteration(state);
    }
    report(state, pair, args_name("BM_BoardRefresh", {{"tables", tables}, {"painted", painted}}), history);
}

void BM_BoardPickTable(benchmark::State& state) {
    Database& db = bench_db();
    const int items = static_cast<int>(state.range(0));
    const int history = static_cast<int>(state.range(1));
    write_service(db, items, history);
    Program program;
    app::MainWindow window;
    window.set_window_opener([](const std::string&, QWidget*) { return true; });
    settle_events();
    QListWidgetItem* in_use = nullptr;
    QListWidgetItem* free_table = nullptr;
    for (int i = 0; i < window.超级图表框->count(); ++i) {
        QListWidgetItem* item = window.超级图表框->item(i);
        if (item->text().startsWith(QStringLiteral("A001"))) in_use = item;
        if (item->text().startsWith(QStringLiteral("A060"))) free_table = item;
    }
    if (!in_use || !free_table) {
        state.SkipWithError("the board lacks A001 or A060");
        return;
    }
    Database& own = window.database();
    bench::Pair pair;
    for (auto _ : state) {
        window.超级图表框->setCurrentItem(free_table);
        settle_events();
        pair.program([&] {
            window.超级图表框->setCurrentItem(in_use);
            settle_events();
        });
        int floor_rows = 0;
        pair.floor([&] {
            floor_rows = fetch_all(own,
                                   "select [ID],[SERIALNUM],[BODATE],[CATEGORY],[WAITER],[BTYPE],[BNAME],[BPRICE],"
                                   "[BNUMER],[BTOTAL],[BREBATE],[BPRICEAD],[CHECKOUT] from list_booking_desk_grd "
                                   "where [SERIALNUM]=? and [CATEGORY]=? order by [SERIALNUM],[ID];",
                                   {kSerial, kTable});
        });
        if (window.消费菜品超级框->topLevelItemCount() != items || floor_rows != items)
            state.SkipWithError("the table's items are not all listed");
        pair.end_iteration(state);
    }
    report(state, pair, args_name("BM_BoardPickTable", {{"items", items}}), history);
}

// ---------------------------------------------------------------- windows

void BM_OpenTableWindow(benchmark::State& state) {
    Database& db = bench_db();
    const int items = static_cast<int>(state.range(0));
    const bool painted = state.range(1) != 0;
    const int history = static_cast<int>(state.range(2));
    write_service(db, items, history);
    Program program;
    time_window<service::OpenTableOrderWindow>(
        state, args_name("BM_OpenTableWindow", {{"items", items}, {"painted", painted}}), history, painted, 1020,
        516,
        [] {
            core::current_table = kTable;
            return std::make_unique<service::OpenTableOrderWindow>();
        },
        [&](service::OpenTableOrderWindow& window) {
            core::current_table.clear();
            const int listed =
                window.消费菜品超级列表框->topLevelItemCount() + window.消费酒水超级列表框->topLevelItemCount();
            return listed == items ? std::string() : std::string("the seating's items are not all listed");
        },
        [](Database& own) {
            int rows = bookings_floor(own) + ordering_lists_floor(own);
            rows += fetch_all(own, "select [ID],[CATEGORY] from list_xedesk_cate where [STATUS]=? order by [ID];", {"K"});
            rows += fetch_all(own,
                              "select [ID],[CATEGORY] from list_xedesk_cate where [STATUS] in (?,?) order by [ID];",
                              {"D", "O"});
            return rows + seating_floor(own, kSerial, kTable);
        });
}

void hand_over_seating() {
    // Fills the globals that name the seating to check out, with the waiter and fees
    // write_open_seating stored. It runs before each window is created, so each iteration starts
    // from the same values with checkout_done at 0.
    core::seating_serial = kSerial;
    core::seating_table = kTable;
    core::seating_waiter = "员工3";
    core::room_fee = "10";
    core::napkin_fee = "2";
    core::condiment_fee = "0";
    core::takeaway_amount = "0";
    core::checkout_done = 0;
}

// Starts with a space because it is appended to a table name. The four placeholders are filled by
// bill_params in this order, and settle_by_hand adds a fifth at the end of both.
const char* const kBillCondition = " where [CHECKOUT]=? and [CATEGORY]=? and [SERIALNUM]=? and [BNUMER]>?";

platform::DbParams bill_params() { return {"N", kTable, kSerial, DbValue::integer(0)}; }

// The checkout's bill: waiters, the bill's rows, its two sums and joins.
int checkout_floor(Database& own) {
    int rows = fetch_all(own, "select [ID],[MNAME] from list_maninfo order by [MNAME];");
    rows += fetch_all(own,
                      std::string("select [ID],[SERIALNUM],[CATEGORY],[BTYPE],[BNAME],[BPRICE],"
                                  "[BNUMER],[BTOTAL],[BPRICEAD] from list_booking_desk_grd") +
                          kBillCondition + " order by [SERIALNUM],[ID];",
                      bill_params());
    fetch_one(own,
              std::string("select sum([BTOTAL]),sum([BPRICEAD]) from list_booking_desk_grd") + kBillCondition + ";",
              bill_params());
    rows += fetch_all(own,
                      "select [ID] from list_booking_desk_add where [SERIALNUM]=? and [PACATEGORY]=? and [STATUS]=? "
                      "order by [ID];",
                      {kSerial, kTable, "A"});
    return rows;
}

std::string receivable_of_seating(Database& db) {
    const std::string discounted = fetch_one(
        db, std::string("select sum([BPRICEAD]) from list_booking_desk_grd") + kBillCondition + ";", bill_params());
    return (core::Decimal::parse(discounted) + core::Decimal(12)).to_amount_text();
}

void BM_CheckoutWindow(benchmark::State& state) {
    Database& db = bench_db();
    const int items = static_cast<int>(state.range(0));
    const bool painted = state.range(1) != 0;
    const int history = static_cast<int>(state.range(2));
    write_service(db, items, history);
    Program program;
    const std::string expected = receivable_of_seating(db);
    time_window<service::CheckoutWindow>(
        state, args_name("BM_CheckoutWindow", {{"items", items}, {"painted", painted}}), history, painted, 466, 350,
        [] {
            hand_over_seating();
            return std::make_unique<service::CheckoutWindow>();
        },
        [&](service::CheckoutWindow& window) {
            const std::string shown = platform::ss(window.应收编辑框->text());
            // The bill rows and the fees row.
            if (window.总账列表框->topLevelItemCount() != items + 1 || shown != expected)
                return "the window shows " + shown + ", the sums give " + expected;
            return std::string();
        },
        checkout_floor);
}

void BM_PaymentWindow(benchmark::State& state) {
    Database& db = bench_db();
    const int history = static_cast<int>(state.range(0));
    write_service(db, 200, history);
    Program program;
    const std::string due = receivable_of_seating(db);
    time_window<service::PaymentWindow>(
        state, "BM_PaymentWindow", history, true, 382, 238,
        [&] {
            hand_over_seating();
            core::amount_due = due;
            return std::make_unique<service::PaymentWindow>();
        },
        [&](service::PaymentWindow& window) {
            return window.销售付款编辑框1->text().endsWith(platform::qs(due))
                       ? std::string()
                       : "the window asks for " + platform::ss(window.销售付款编辑框1->text()) + ", not " + due;
        },
        [](Database&) { return 0; });
}

void BM_BookingWindow(benchmark::State& state) {
    Database& db = bench_db();
    const int history = static_cast<int>(state.range(0));
    write_service(db, 200, history);
    Program program;
    time_window<service::BookingWindow>(
        state, "BM_BookingWindow", history, true, 830, 500,
        [] {
            core::current_table.clear();
            return std::make_unique<service::BookingWindow>();
        },
        [](service::BookingWindow& window) {
            return window.预订席桌超级框->topLevelItemCount() == kBookings && window.房桌组合框->count() == kTables
                       ? std::string()
                       : std::string("the bookings or tables are not all listed");
        },
        [](Database& own) {
            return fetch_all(own, "select [ID],[CATEGORY] from list_xedesk_cate order by [ID];") +
                   fetch_all(own,
                             "select [ID],[AUTOCAN],[CMINUTE],[SERIALNUM],[CATEGORY],[BODATE],[NOONCAT],[BOOTIME],"
                             "[MANNUM],[LANAME],[PHONE] from list_booking_desk where [STATUS]=? order by [SERIALNUM];",
                             {"D"});
        });
}

void BM_BookingOrderWindow(benchmark::State& state) {
    Database& db = bench_db();
    const int history = static_cast<int>(state.range(0));
    write_service(db, 200, history);
    Program program;
    time_window<service::BookingOrderWindow>(
        state, "BM_BookingOrderWindow", history, true, 908, 516,
        [] {
            core::hand_over_seating(booking_serial(0), booking_table(0), booking_date(0), "中午");
            return std::make_unique<service::BookingOrderWindow>();
        },
        [](service::BookingOrderWindow& window) {
            core::clear_seating_hand_over();
            const int listed =
                window.消费菜品超级列表框->topLevelItemCount() + window.消费酒水超级列表框->topLevelItemCount();
            return listed == 10 ? std::string() : std::string("the booking's items are not all listed");
        },
        [](Database& own) {
            return bookings_floor(own) + ordering_lists_floor(own) +
                   seating_floor(own, booking_serial(0), booking_table(0));
        });
}

void BM_AddTableWindow(benchmark::State& state) {
    Database& db = bench_db();
    const int history = static_cast<int>(state.range(0));
    write_service(db, 200, history);
    Program program;
    time_window<service::AddTableWindow>(
        state, "BM_AddTableWindow", history, true, 356, 290,
        [] {
            core::hand_over_seating(kSerial, kTable, kToday, "晚上");
            return std::make_unique<service::AddTableWindow>();
        },
        [](service::AddTableWindow& window) {
            core::clear_seating_hand_over();
            return window.房桌超级框->topLevelItemCount() == 2 && window.房桌组合框->count() == kTables - 1
                       ? std::string()
                       : std::string("the joined or the other tables are not all listed");
        },
        [](Database& own) {
            return fetch_all(own,
                             "select [ID],[SOCATEGORY] from list_booking_desk_add where [SERIALNUM]=? and "
                             "[PACATEGORY]=? and [STATUS]=? order by [ID]",
                             {kSerial, kTable, "A"}) +
                   fetch_all(own, "select [ID],[CATEGORY] from list_xedesk_cate where [CATEGORY]<>? order by [ID]",
                             {kTable});
        });
}

void BM_MemberCard(benchmark::State& state) {
    Database& db = bench_db();
    const int history = static_cast<int>(state.range(0));
    write_service(db, 200, history);
    Program program;
    hand_over_seating();
    service::CheckoutWindow window;
    window.show();
    settle_events();
    Database& own = window.database();
    const std::string receivable = platform::ss(window.应收编辑框->text());
    bench::Pair pair;
    for (auto _ : state) {
        program.ui->dialogs.text_answers.push_back(std::string(kMemberCard));
        pair.program([&] {
            window.会员选择框->click();
            settle_events();
        });
        const bool taken = window.会员选择框->isChecked() && core::member_card_number == kMemberCard &&
                           platform::ss(window.实收编辑框->text()) != receivable;
        int floor_rows = 0;
        pair.floor([&] {
            floor_rows = fetch_all(own,
                                   "select [ID],[CARDNUM],[NUMER],[TODATE],[MEMPASS],[MSTATUS],[MDISCOUN],"
                                   "[MECENABLE],[HAVETODA],[STOVAAMO] from list_member where [CARDNUM]=? "
                                   "order by [ID];",
                                   {kMemberCard});
        });
        // Untick: the card is dropped again.
        window.会员选择框->click();
        settle_events();
        if (!taken || floor_rows != 1) state.SkipWithError("the member card was not taken");
        pair.end_iteration(state);
    }
    report(state, pair, "BM_MemberCard", history);
}

// ---------------------------------------------------------------- settlement

// Puts the seating and the drinks' stock back as they were before its
// settlement (not timed).
void reopen_seating(Database& db) {
    bench::reopen_seating(db, kSerial, kTable);
    bench::must(db, "update list_drinks_num set [AMOUNT]=500;");
}

// The same settlement written by hand: the two sums, the table freed, the
// seating, items and joins settled and the stock lowered by the settled
// drinks, in one transaction.
bool settle_by_hand(Database& db) {
    const std::string stamp = "2012-03-05 14:07:09";
    if (!db.begin_transaction()) return false;
    // Once a statement fails the flag stays false, the && skips the remaining statements, and the
    // transaction is rolled back.
    bool ok = true;
    const std::string sum_sql = std::string("select sum([BTOTAL]) from list_booking_desk_grd") + kBillCondition +
                                " and [BILLINGVAR]=?;";
    platform::DbParams dish_params = bill_params(), drink_params = bill_params();
    dish_params.push_back("A");
    drink_params.push_back("B");
    // The sums must be read before the items are updated: they select rows with CHECKOUT 'N', and
    // the update below turns those into 'Y'.
    const std::string dishes = fetch_one(db, sum_sql, dish_params);
    const std::string drinks = fetch_one(db, sum_sql, drink_params);
    // Frees the seating's own table and the tables joined to it. The joined ones are in state 'A',
    // carry the same serial and name the main table in PACATEGORY.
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
    // Must follow the item update, because it counts rows already marked 'W' and 'Y'. The inner
    // sum joins several rows of one drink. The exists clause leaves out drinks the seating did not
    // have, whose sum would be null and would wipe their stock amount.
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

// One number for the whole stock, enough to compare the two settlements. With 200 items 67 units
// are sold, so 10000 falls to 9933.
std::string stock_total(Database& db) { return fetch_one(db, "select sum([AMOUNT]) from list_drinks_num;"); }

void BM_Settlement(benchmark::State& state) {
    Database& db = bench_db();
    const int items = static_cast<int>(state.range(0));
    write_tables(db, 60, 2000);
    write_open_seating(db, items);
    Program program;
    service::SettlementRequest request = bench::settlement_request(kSerial, kTable);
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
// program's own work has returned (the first paint still pending). The till
// windows take a few milliseconds each: their medians need more iterations
// to stand still between runs. Every window case runs on the empty history
// first and on the large one after, so that the history is written once.
void register_window_cases(int history) {
    auto window_case = [](const char* name, void (*function)(benchmark::State&)) {
        return benchmark::RegisterBenchmark(name, function)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(40);
    };
    window_case("BM_BoardRefresh", BM_BoardRefresh)
        ->ArgNames({"tables", "painted", "history"})
        ->ArgsProduct({{500, 5000}, {1, 0}, {history}})
        ->Iterations(10);
    window_case("BM_BoardPickTable", BM_BoardPickTable)->ArgNames({"items", "history"})->Args({200, history});
    window_case("BM_OpenTableWindow", BM_OpenTableWindow)
        ->ArgNames({"items", "painted", "history"})
        ->ArgsProduct({{200}, {1, 0}, {history}});
    window_case("BM_CheckoutWindow", BM_CheckoutWindow)
        ->ArgNames({"items", "painted", "history"})
        ->ArgsProduct({{200}, {1, 0}, {history}});
    window_case("BM_PaymentWindow", BM_PaymentWindow)->ArgNames({"history"})->Arg(history);
    window_case("BM_BookingWindow", BM_BookingWindow)->ArgNames({"history"})->Arg(history);
    window_case("BM_BookingOrderWindow", BM_BookingOrderWindow)->ArgNames({"history"})->Arg(history);
    window_case("BM_AddTableWindow", BM_AddTableWindow)->ArgNames({"history"})->Arg(history);
    window_case("BM_MemberCard", BM_MemberCard)->ArgNames({"history"})->Arg(history);
}

const bool window_cases_registered = [] {
    register_window_cases(0);
    register_window_cases(kHistory);
    bench::register_till_statement_plans();
    return true;
}();

BENCHMARK(BM_Settlement)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
