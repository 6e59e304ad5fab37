// What syncing every commit to the disk costs the till on the embedded
// SQLite database: the program opens every SQLite connection with
// synchronous=FULL; before, the driver's default NORMAL was in force. Each
// benchmark runs the same work on two connections to the same database file
// in the same iterations:
//
//   program  the connection as the program opens it (synchronous=FULL);
//   floor    the same connection set back to synchronous=NORMAL.
//
// so that the table's ratio is FULL / NORMAL.
//
//   BM_SqliteFullSync/settlement  the settlement of a seating of 20 items
//                                 (service::settle_bill);
//   BM_SqliteFullSync/order       one dish ordered on a live seating
//                                 (service::place_table_order).
//
// The database file lies in the run's temporary folder: the cost is that of
// its disk. Registered on SQLite only.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "bench/restaurant_data.h"
#include "bench/settlement_work.h"
#include "core/globals.h"
#include "service/seating_rules.h"
#include "service/settlement.h"

namespace {

using platform::Database;
using platform::DbValue;

constexpr char kSerial[] = "201203050808";
constexpr char kTable[] = "A001";
constexpr int kItems = 20;

std::string synchronous_of(Database& db) {
    auto rs = db.query("PRAGMA synchronous;");
    const std::string value = rs->read_field(1).text();
    rs->close_recordset();
    return value;
}

// Both connections to the run's database, with a restaurant of 60 tables,
// 2,000 settled seatings and the open seating on A001.
struct Connections {
    std::unique_ptr<Database> full = bench::connect();
    std::unique_ptr<Database> normal = bench::connect();

    Connections() {
        bench::fresh_schema(*full);
        bench::fill_restaurant(*full, bench::RestaurantSize{60, 2000, 4, 0});
        bench::must(*full, "update list_xedesk_cate set [STATUS]='O',[SERIALNUM]=? where [CATEGORY]=?;",
                    {kSerial, kTable});
        bench::must(*full,
                    "insert into list_booking_desk ([SERIALNUM],[CATEGORY],[BODATE],[NOONCAT],[BOOTIME],[MANNUM],"
                    "[WAITER],[STATUS],[YCOSTFEEA],[ZCOSTFEEB],[WCOSTFEEC],[MCOSTFEED]) values "
                    "(?,?,?,?,?,?,?,?,?,?,?,?);",
                    {kSerial, kTable, DbValue::date("2012-3-5"), "晚上", "14:7", "8", "员工3", "O",
                     DbValue::decimal("10"), DbValue::decimal("2"), DbValue::decimal("0"), DbValue::decimal("0")});
        for (int i = 0; i < kItems; ++i) {
            const bool drink = i % 4 == 3;
            bench::must(*full,
                        "insert into list_booking_desk_grd ([STATUS],[SERIALNUM],[CATEGORY],[BODATE],[BILLINGVAR],"
                        "[BILLINGTYPE],[WAITER],[BTYPE],[BNAME],[BPRICE],[BNUMER],[BTOTAL],[BREBATE],[BPRICEAD],"
                        "[CHECKOUT],[REMARK]) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);",
                        {"O", kSerial, kTable, DbValue::date("2012-3-5"), drink ? "B" : "A", "Y", "员工3",
                         drink ? "饮料" : "热菜", (drink ? "酒水" : "菜品") + std::to_string(i), DbValue::decimal("18.5"),
                         DbValue::decimal("2"), DbValue::decimal("37"), DbValue::decimal("0.9"),
                         DbValue::decimal("33.3"), "N", std::to_string(1000 + i)});
        }
        bench::must(*normal, "PRAGMA synchronous=NORMAL;");
        core::current_user_name = "管理员";
    }

    // FULL on the program's connection and NORMAL on the other, as measured.
    bool as_meant() { return synchronous_of(*full) == "2" && synchronous_of(*normal) == "1"; }
};

Connections& connections() {
    static Connections c;
    return c;
}

void BM_SqliteFullSyncSettlement(benchmark::State& state) {
    Connections& c = connections();
    if (!c.as_meant()) {
        state.SkipWithError("the connections do not run with synchronous FULL and NORMAL");
        return;
    }
    bench::Pair pair;
    for (auto _ : state) {
        // The seating is put back untimed before each settlement.
        bench::reopen_seating(*c.full, kSerial, kTable);
        const auto full_bill = service::read_bill(*c.full, kSerial, kTable);
        bool full_ok = false, normal_ok = false;
        service::SettlementRequest request = bench::settlement_request(kSerial, kTable);
        if (full_bill) request.bill = *full_bill;
        pair.program([&] {
            full_ok = service::settle_bill(*c.full, request).outcome == service::SettlementOutcome::settled;
        });
        bench::reopen_seating(*c.normal, kSerial, kTable);
        const auto normal_bill = service::read_bill(*c.normal, kSerial, kTable);
        if (normal_bill) request.bill = *normal_bill;
        pair.floor([&] {
            normal_ok = service::settle_bill(*c.normal, request).outcome == service::SettlementOutcome::settled;
        });
        if (!full_bill || !normal_bill || !full_ok || !normal_ok) {
            state.SkipWithError("a settlement failed");
            break;
        }
        pair.end_iteration(state);
    }
    pair.report(state);
    state.SetLabel("FULL / NORMAL");
}

service::OrderItem ordered_dish(int n) {
    service::OrderItem item;
    item.serial = kSerial;
    item.table = kTable;
    item.date = "2012-3-5";
    item.kind = "A";
    item.waiter = "员工3";
    item.category = "热菜";
    item.name = "菜品" + std::to_string(n % 60);
    item.price = "18.5";
    item.quantity = "1";
    item.total = "18.5";
    item.discount = "1";
    item.discounted = "18.5";
    item.catalogue_number = std::to_string(1000 + n % 60);
    return item;
}

void BM_SqliteFullSyncOrder(benchmark::State& state) {
    Connections& c = connections();
    if (!c.as_meant()) {
        state.SkipWithError("the connections do not run with synchronous FULL and NORMAL");
        return;
    }
    bench::reopen_seating(*c.full, kSerial, kTable);
    bench::Pair pair;
    int n = 0;
    for (auto _ : state) {
        service::Claim full = service::Claim::failed, normal = service::Claim::failed;
        const service::OrderItem first = ordered_dish(n++), second = ordered_dish(n++);
        pair.program([&] { full = service::place_table_order(*c.full, first, false); });
        pair.floor([&] { normal = service::place_table_order(*c.normal, second, false); });
        if (full != service::Claim::done || normal != service::Claim::done) {
            state.SkipWithError("an order failed");
            break;
        }
        pair.end_iteration(state);
    }
    pair.report(state);
    state.SetLabel("FULL / NORMAL");
}

// Only where the run's database is SQLite.
const bool registered = [] {
    if (bench::engine() != "sqlite") return false;
    benchmark::RegisterBenchmark("BM_SqliteFullSync/settlement", BM_SqliteFullSyncSettlement)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(30);
    benchmark::RegisterBenchmark("BM_SqliteFullSync/order", BM_SqliteFullSyncOrder)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(30);
    return true;
}();

}  // namespace
