// The three business report windows against one SQL aggregate of the same
// figures, at 10,000 and 100,000 settled seatings (about four items each).
//
// Each window is created and shown once, on a program folder whose
// connection file points at the run's database; an iteration sets the date
// range over every seating and times the window's own refresh (the click or
// date change the operator makes) up to the shown window having handled its
// pending events (paint and deferred layout included), that is with its
// totals shown and its first rows listed and painted.
// The floor is the hand-written aggregate of the window's totals through a
// database object of the program on a connection of its own to the same
// database.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "backoffice/detail_query_window.h"
#include "backoffice/drink_stocktake_window.h"
#include "backoffice/profit_loss_window.h"
#include "backoffice/report_support.h"
#include "bench/bench_support.h"
#include "bench/restaurant_data.h"
#include "core/globals.h"
#include "core/shared_services.h"
#include "platform/ui.h"
#include "tests/support/test_database.h"
#include "tests/support/ui_doubles.h"
#include "tests/support/window_test.h"

namespace {

using platform::DbValue;

constexpr int kIterations = 5;
const QDate kFirstDay(2000, 1, 1);
const QDate kLastDay(2026, 11, 30);

// The run's database filled once per size, a program folder pointing at it
// and the administrator logged in.
struct Restaurant {
    std::unique_ptr<platform::Database> db;
    std::unique_ptr<QTemporaryDir> folder;
    int seatings = -1;

    Restaurant() {
        db = bench::connect();
        bench::fresh_schema(*db);
        folder = std::make_unique<QTemporaryDir>();
        const std::string path = folder->path().toStdString() + "/";
        for (const char* sub : {"qcf", "lib", "help", "Repfor", "data"})
            std::filesystem::create_directories(path + sub);
        platform::set_program_folder(path);
        test::write_connection_file_for(path, test::test_connection_text());
    }

    platform::Database& at(int size) {
        if (size != seatings) {
            bench::fill_restaurant(*db, {60, size, 4, size / 20});
            seatings = size;
            // A server gathers the statistics of such a load by itself soon
            // after it (PostgreSQL's autovacuum, InnoDB's automatic
            // recalculation); the benchmark does not wait for that. SQLite
            // gathers none unless told, and the program does not tell it.
            if (bench::engine() == "postgresql") bench::must(*db, "ANALYZE");
            if (bench::engine() == "mariadb")
                bench::must(*db, "ANALYZE TABLE [list_booking_desk], [list_booking_desk_grd], [list_drinks_buy], "
                                 "[list_drinks_num], [list_drinks]");
        }
        core::init_globals();
        core::current_user_type = "管理员";
        core::current_user_name = "管理员";
        return *db;
    }
};

Restaurant& restaurant() {
    static Restaurant r;
    return r;
}

std::string text_of(const QLineEdit* box) { return box->text().toStdString(); }

std::string two_decimals(const platform::FieldValue& field) {
    return backoffice::format_amount_or_empty(backoffice::amount_of_text(field.text()));
}

// Lets the window handle what its work left pending: the paint, and any
// deferred layout with the paint that follows it.
void settle() {
    QApplication::processEvents();
    QApplication::processEvents();
}

void show(QWidget& window) {
    window.show();
    settle();
}

// Shows a report window with its range set to every day of the data, without
// running the report for it: each iteration runs it.
template <class Window>
void show_over_every_day(Window& window) {
    show(window);
    const QSignalBlocker blocker(window.日期框开始时间);
    window.日期框开始时间->setDate(kFirstDay);
}

void BM_ProfitLoss(benchmark::State& state) {
    platform::Database& db = restaurant().at(static_cast<int>(state.range(0)));
    test::ScopedUiDoubles ui;
    ui.clock.moment = QDateTime(kLastDay, QTime(20, 0));
    backoffice::ProfitLossWindow window;
    show_over_every_day(window);
    const std::string start = window.start_text(), end = window.end_text();
    bench::Pair pair;
    for (auto _ : state) {
        pair.program([&] {
            window.按钮1->click();
            settle();
        });
        std::string sales, purchases;
        pair.floor([&] {
            auto rs = db.query(
                "select (select sum([PAIDUP]) from [list_booking_desk] where [STATUS]=? and [BODATE]>=? and "
                "[BODATE]<=?) as [SALES],(select sum([MONEYSUM]) from [list_drinks_buy] where [HASTORAGE]=? and "
                "[SERIDATE]>=? and [SERIDATE]<=?) as [PURCHASES]",
                {"W", DbValue::date(start), DbValue::date(end), "Y", DbValue::date(start), DbValue::date(end)});
            sales = two_decimals(rs->read_field("SALES"));
            purchases = two_decimals(rs->read_field("PURCHASES"));
        });
        if (sales != text_of(window.销售总额编辑框) || purchases != text_of(window.进货总额编辑框))
            state.SkipWithError(("totals differ: " + text_of(window.销售总额编辑框) + " vs " + sales).c_str());
        if (window.销售统计超级框->topLevelItemCount() == 0) state.SkipWithError("no rows listed");
        pair.end_iteration(state);
    }
    pair.report(state);
}

void BM_DrinkStocktake(benchmark::State& state) {
    platform::Database& db = restaurant().at(static_cast<int>(state.range(0)));
    test::ScopedUiDoubles ui;
    ui.clock.moment = QDateTime(kLastDay, QTime(20, 0));
    backoffice::DrinkStocktakeWindow window;
    show_over_every_day(window);
    const std::string start = window.start_text(), end = window.end_text();
    bench::Pair pair;
    for (auto _ : state) {
        pair.program([&] {
            window.handle_category_changed();
            settle();
        });
        std::string profit, caps;
        pair.floor([&] {
            auto rs = db.query(
                "select sum(n.[AMOUNT]*d.[UNBUY]/d.[UNNUBER]+coalesce(s.[SALEMONEY],0)-coalesce(p.[BUYMONEY],0)) "
                "as [PROFIT],sum(d.[UNGAIZ]*coalesce(s.[SALEAMOUNT],0)) as [CAPS] from [list_drinks_num] n "
                "left join (select [DRINKNAME],sum([MONEYSUM]) as [BUYMONEY] from [list_drinks_buy] "
                "where [HASTORAGE]=? and [SERIDATE]>=? and [SERIDATE]<=? group by [DRINKNAME]) p "
                "on p.[DRINKNAME]=n.[DRINKNAME] "
                "left join (select [BNAME],sum([BNUMER]) as [SALEAMOUNT],sum([BTOTAL]) as [SALEMONEY] "
                "from [list_booking_desk_grd] where [BILLINGVAR]=? and [CHECKOUT]=? and [BODATE]>=? and "
                "[BODATE]<=? group by [BNAME]) s on s.[BNAME]=n.[DRINKNAME] "
                "inner join [list_drinks] d on d.[DRINKNAME]=n.[DRINKNAME]",
                {"Y", DbValue::date(start), DbValue::date(end), "B", "Y", DbValue::date(start),
                 DbValue::date(end)});
            profit = two_decimals(rs->read_field("PROFIT"));
            caps = two_decimals(rs->read_field("CAPS"));
        });
        if (profit != text_of(window.小计金额编辑框) || caps != text_of(window.小计瓶盖编辑框))
            state.SkipWithError(("subtotals differ: " + text_of(window.小计金额编辑框) + " vs " + profit).c_str());
        pair.end_iteration(state);
    }
    pair.report(state);
}

void BM_DetailQuery(benchmark::State& state) {
    platform::Database& db = restaurant().at(static_cast<int>(state.range(0)));
    test::ScopedUiDoubles ui;
    ui.clock.moment = QDateTime(kLastDay, QTime(20, 0));
    backoffice::DetailQueryWindow window;
    show_over_every_day(window);
    const std::string start = window.start_text(), end = window.end_text();
    bench::Pair pair;
    for (auto _ : state) {
        pair.program([&] {
            window.handle_end_date_changed();
            settle();
        });
        std::string first_serial;
        long long rows = 0;
        pair.floor([&] {
            auto rs = db.query(
                "select count([ID]) as [ROWS],sum([BTOTAL]) as [AMOUNT],sum([BPRICEAD]) as [NET],"
                "min([SERIALNUM]) as [FIRST] from [list_booking_desk_grd] where [BNUMER]>? and [BODATE]>=? and "
                "[BODATE]<=?",
                {DbValue::decimal("0"), DbValue::date(start), DbValue::date(end)});
            rows = static_cast<long long>(rs->read_field("ROWS").number());
            first_serial = rs->read_field("FIRST").text();
        });
        const QTreeWidget* list = window.消费菜品超级框;
        if (rows == 0 || list->topLevelItemCount() == 0 || list->topLevelItem(0)->text(0).toStdString() != first_serial)
            state.SkipWithError("the first listed row is not the first item");
        pair.end_iteration(state);
    }
    pair.report(state);
}

// Same-size benchmarks next to each other, so that each size is written once.
BENCHMARK(BM_ProfitLoss)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kIterations);
BENCHMARK(BM_DrinkStocktake)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kIterations);
BENCHMARK(BM_DetailQuery)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kIterations);
BENCHMARK(BM_ProfitLoss)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kIterations);
BENCHMARK(BM_DrinkStocktake)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kIterations);
BENCHMARK(BM_DetailQuery)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kIterations);

}  // namespace
