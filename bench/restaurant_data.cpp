/*
 * Every value written here is computed from a row's index, so the same size gives the same rows on
 * each run. fill_restaurant clears the tables and writes catalogue and history in one transaction,
 * while refill_restaurant first asks the database whether the history of that size is there and
 * then rewrites only the rest. Rows pass through RowWriter buffers, which must be gone before the
 * commit. The check relies on the same serial, table and item formulas as write_history, so a
 * change to one has to be made in the other.
 */
#include "bench/restaurant_data.h"

#include <QDate>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_support.h"
#include "tests/support/test_database.h"

namespace bench {

namespace {

using platform::DbValue;

// The history picks dishes and drinks modulo these two counts, so each item names a row of the
// catalogue.
constexpr int kDishes = 60;
constexpr int kDrinks = 20;
// A full statement binds this many rows times the columns: 2,200 values for the 22 columns of the
// members. A larger number must stay within the engines' limits on bound values.
constexpr int kRowsPerStatement = 100;

// Collects rows and writes them as multi-row INSERT statements.
class RowWriter {
public:
    // The column count must equal the number of values in each added row, because flush builds its
    // placeholders from it. The database must outlive the writer.
    RowWriter(platform::Database& db, std::string head, int columns)
        : db_(db), head_(std::move(head)), columns_(columns) {}
    // Writes the last, partly filled batch. A writer therefore has to go out of scope before the
    // commit, as happens when write_catalogue and write_history return.
    ~RowWriter() { flush(); }

    // Values are kept flat, row after row, in the order of the placeholders. With 250 rows, two
    // statements of 100 go out from here and the last 50 rows from the destructor.
    void add(std::vector<DbValue> row) {
        for (auto& value : row) values_.push_back(std::move(value));
        if (++rows_ == kRowsPerStatement) flush();
    }
    void flush() {
        // Without this an empty writer would send a VALUES with no row, which is not valid SQL.
        if (rows_ == 0) return;
        std::string sql = head_ + " VALUES ";
        std::string one = "(";
        for (int c = 0; c < columns_; ++c) one += c ? ",?" : "?";
        one += ")";
        for (int r = 0; r < rows_; ++r) sql += (r ? "," : "") + one;
        must(db_, sql, values_);
        values_.clear();
        rows_ = 0;
    }

private:
    platform::Database& db_;
    std::string head_;
    int columns_;
    int rows_ = 0;
    std::vector<DbValue> values_;
};

// Amounts stay whole cents until they become text, so sums are exact: 1850 gives "18.50" and 5
// gives "0.05". Expects no negative amount.
std::string money(int cents) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d", cents / 100, cents % 100);
    return text;
}

// Cycles through 3, 4 and 5, on average 4; callers shift it by items_per_seating - 4 to reach
// another average.
int items_of(int seating) { return 3 + seating % 3; }

}  // namespace

std::string table_name(int index) {
    char text[16];
    std::snprintf(text, sizeof text, "A%03d", index + 1);
    return text;
}

// Counts back from the last day of the data: 0 gives "2026-11-30" and 29 gives "2026-11-1".
std::string day_text(int days_before) {
    QDate day = QDate(2026, 11, 30).addDays(-days_before);
    return std::to_string(day.year()) + "-" + std::to_string(day.month()) + "-" + std::to_string(day.day());
}

// Must add up what the item loop of write_history writes, since refill_restaurant compares the
// two. Five seatings at the average of 4 give 3+4+5+3+4 = 19 rows.
int item_rows_for(const RestaurantSize& size) {
    int rows = 0;
    for (int s = 0; s < size.seatings; ++s) rows += items_of(s) + (size.items_per_seating - 4);
    return rows;
}

namespace {

// Settled seatings' serials: "000100000000", "000100000001", ...; the
// program's own serials begin with the year.
constexpr char kHistoryFirst[] = "0001";
// The end is exclusive and compared as text, so the range holds the history serials and leaves out
// one such as "201203050808".
constexpr char kHistoryEnd[] = "0002";

// Padding to 12 digits makes text order the same as number order; seating 42 becomes
// "000100000042".
std::string history_serial(int seating) {
    char serial[16];
    std::snprintf(serial, sizeof serial, "%012d", 100000000 + seating);
    return serial;
}

// Never below 1, because write_history divides by it. With 60 tables, a setting of 20 gives 20,
// while 0 and 80 both give 60.
int history_tables_of(const RestaurantSize& size) {
    return std::max(1, size.history_tables > 0 ? std::min(size.history_tables, std::max(1, size.tables)) : size.tables);
}

// Rounds up because seating 0 is joined too: 10 seatings with every 4th joined are 0, 4 and 8, and
// (10+3)/4 = 3.
int joins_for(const RestaurantSize& size) {
    return size.joined_every > 0 ? (size.seatings + size.joined_every - 1) / size.joined_every : 0;
}

void begin(platform::Database& db) {
    if (!db.begin_transaction()) {
        std::fprintf(stderr, "cannot begin: %s\n", db.last_error().c_str());
        std::exit(1);
    }
}

void commit(platform::Database& db) {
    if (!db.commit()) {
        std::fprintf(stderr, "cannot commit: %s\n", db.last_error().c_str());
        std::exit(1);
    }
}

// Everything but the settled seatings: dining tables, catalogues, stock,
// purchases and members.
void write_catalogue(platform::Database& db, const RestaurantSize& size) {
    RowWriter tables(db, "INSERT INTO [list_xedesk_cate] ([NUMER], [CATEGORY], [DESKINFO], [STATUS], [SERIALNUM], "
                         "[PACATEGORY], [REMARK])", 7);
    for (int t = 0; t < size.tables; ++t) {
        tables.add({std::to_string(100 + t), table_name(t), t % 2 ? "大厅四人台" : "包间十人台", "K", "", "", ""});
    }
    RowWriter dishes(db, "INSERT INTO [list_dishes] ([NUMER], [CATEGORY], [DISHESNAME], [UNPRICE], [UNIT])", 5);
    for (int d = 0; d < kDishes; ++d) {
        dishes.add({std::to_string(1000 + d), d % 2 ? "热菜" : "凉菜", "菜品" + std::to_string(d),
                    DbValue::decimal(money(1800 + d * 150)), "份"});
    }
    RowWriter drinks(db, "INSERT INTO [list_drinks] ([NUMER], [CATEGORY], [DRINKNAME], [UNBUY], [BIGUNIT], "
                         "[UNNUBER], [UNIT], [UNGAIZ], [UNSALES], [UNZEBUY])", 10);
    // Stock rows repeat the number and name of their drink, as the stocktake joins the two tables
    // by name.
    RowWriter stock(db, "INSERT INTO [list_drinks_num] ([NUMER], [CATEGORY], [DRINKNAME], [AMOUNT], [UNIT])", 5);
    for (int d = 0; d < kDrinks; ++d) {
        std::string name = "酒水" + std::to_string(d);
        drinks.add({std::to_string(2000 + d), "饮料", name, DbValue::decimal("48"), "箱", DbValue::decimal("24"),
                    "瓶", DbValue::decimal("2"), DbValue::decimal(money(800 + d * 100)), DbValue::decimal("5")});
        stock.add({std::to_string(2000 + d), "饮料", name, DbValue::decimal("500"), "瓶"});
    }
    RowWriter purchases(db, "INSERT INTO [list_drinks_buy] ([SERIALNUM], [SERIDATE], [CATEGORY], [NUMER], "
                            "[DRINKNAME], [AMOUNT], [UNIT], [MONEYSUM], [HASTORAGE])", 9);
    for (int p = 0; p < size.purchases; ++p) {
        int d = p % kDrinks;
        char serial[16];
        std::snprintf(serial, sizeof serial, "%012d", 500000000 + p / 5);
        purchases.add({serial, DbValue::date(day_text(p / 5 % 1000)), "饮料", std::to_string(2000 + d),
                       "酒水" + std::to_string(d), DbValue::decimal("24"), "瓶", DbValue::decimal("48"), "Y"});
    }

    RowWriter members(db, "INSERT INTO [list_member] ([NUMER], [MEMNAME], [CATEGORY], [CARDNUM], [INDATE], [TODATE], "
                          "[MEMPASS], [MSTATUS], [MGRADE], [CONSUNUME], [EXCHNUME], [TOTPOINT], [STOVAAMO], "
                          "[TOTACONSU], [MDISCOUN], [MSPENDIN], [MCABACK], [MECENABLE], [HAVETODA], [AUTOUPAD], "
                          "[MEMPOINT], [APOINTER])", 22);
    for (int m = 0; m < size.members; ++m) {
        char number[16], card[16];
        std::snprintf(number, sizeof number, "%08d", 30000000 + m);
        std::snprintf(card, sizeof card, "M%08d", m + 1);
        // Joining dates run from 700 days before the last day up to 1 day before it, then repeat.
        members.add({number, "会员" + std::to_string(m + 1), "普通会员", card, DbValue::date(day_text(700 - m % 700)),
                     DbValue::date("2030-12-31"), "", "正常", "普通", DbValue::decimal(std::to_string(m % 40)),
                     DbValue::decimal("0"), DbValue::decimal(std::to_string(m % 900)),
                     DbValue::decimal(money(50000 + m % 100 * 100)), DbValue::decimal(money(m % 500 * 1000)),
                     DbValue::decimal("0.9"), DbValue::decimal("0"), DbValue::decimal("0"), "Y", "N", "N",
                     DbValue::decimal(std::to_string(m % 900)), DbValue::decimal("0")});
    }
}

// The settled seatings with their items and joined tables.
void write_history(platform::Database& db, const RestaurantSize& size) {
    const int history_tables = history_tables_of(size);
    RowWriter seatings(db, "INSERT INTO [list_booking_desk] ([SERIALNUM], [CATEGORY], [BODATE], [NOONCAT], "
                           "[BOOTIME], [MANNUM], [LANAME], [PHONE], [WAITER], [AUTOCAN], [STATUS], [YCOSTFEEA], "
                           "[ZCOSTFEEB], [WCOSTFEEC], [MCOSTFEED], [CASHIER], [DISHESCO], [BEVERACO], [TOTALCO], "
                           "[PAIDUP])", 20);
    RowWriter items(db, "INSERT INTO [list_booking_desk_grd] ([SERIALNUM], [CATEGORY], [STATUS], [BODATE], "
                        "[BILLINGVAR], [BILLINGTYPE], [WAITER], [BTYPE], [BNAME], [BPRICE], [BNUMER], [BTOTAL], "
                        "[BREBATE], [BPRICEAD], [CHECKOUT])", 15);
    RowWriter joins(db, "INSERT INTO [list_booking_desk_add] ([SERIALNUM], [PACATEGORY], [SOCATEGORY], [STATUS], "
                        "[BODATE], [NOONCAT])", 6);
    for (int s = 0; s < size.seatings; ++s) {
        const std::string serial = history_serial(s);
        std::string table = table_name(s % history_tables);
        // Two sittings a day per table, newest first.
        DbValue date = DbValue::date(day_text(s / (2 * history_tables)));
        // With 60 tables, seatings 0 to 59 are the noon of the last day, 60 to 119 its evening,
        // and 120 starts the day before.
        bool evening = (s / history_tables) % 2;
        // The second table is the next one, wrapping round after the last history table. joins_for
        // has to predict the number of these rows.
        if (size.joined_every > 0 && s % size.joined_every == 0)
            joins.add({serial, table, table_name((s + 1) % history_tables), "W", date, evening ? "晚上" : "中午"});
        int dish_cents = 0, drink_cents = 0;
        int count = items_of(s) + (size.items_per_seating - 4);
        for (int i = 0; i < count; ++i) {
            // The last item is the drink, so a seating has one drink however many dishes it has.
            bool drink = i == count - 1;
            // Spreads the choice without random numbers. Seating 2, item 1 gives 14+13 = 27, so
            // dish 27 at 1800+27*150 = 5850 cents, twice, 117.00 in all.
            int which = (s * 7 + i * 13) % (drink ? kDrinks : kDishes);
            // Repeats the price formulas of write_catalogue; change both together, or items and
            // catalogue disagree.
            int price = drink ? 800 + which * 100 : 1800 + which * 150;
            int quantity = 1 + (s + i) % 2;
            (drink ? drink_cents : dish_cents) += price * quantity;
            items.add({serial, table, "W", date, drink ? "B" : "A", "Y", "张三", drink ? "饮料" : "热菜",
                       (drink ? "酒水" : "菜品") + std::to_string(which), DbValue::decimal(money(price)),
                       DbValue::decimal(std::to_string(quantity)), DbValue::decimal(money(price * quantity)),
                       DbValue::decimal("1"), DbValue::decimal(money(price * quantity)), "Y"});
        }
        // Fees are zero and the discount is 1, so the amount paid equals the sum of the seating's
        // items.
        int total = dish_cents + drink_cents;
        seatings.add({serial, table, date, evening ? "晚上" : "中午", evening ? "18:30" : "11:30",
                      std::to_string(2 + s % 6), "", "", "张三", "N", "W", DbValue::decimal("0"),
                      DbValue::decimal("0"), DbValue::decimal("0"), DbValue::decimal("0"), "管理员",
                      DbValue::decimal(money(dish_cents)), DbValue::decimal(money(drink_cents)),
                      DbValue::decimal(money(total)), DbValue::decimal(money(total))});
    }
}

}  // namespace

void fill_restaurant(platform::Database& db, const RestaurantSize& size) {
    test::clear_tables(db);
    begin(db);
    write_catalogue(db, size);
    write_history(db, size);
    commit(db);
}

void refill_restaurant(platform::Database& db, const RestaurantSize& size) {
    const DbValue first = kHistoryFirst, end = kHistoryEnd;
    const std::string history = " where [SERIALNUM]>=? and [SERIALNUM]<?";
    // The seating of the last history table tells at how many tables the
    // history was held.
    const int last_table = std::min(size.seatings, history_tables_of(size)) - 1;
    // The counts are the same however many tables held the history, so the table of one seating is
    // read too. For 60 history tables that is seating 59 at "A060"; a history held at 20 would
    // show "A020". The max turns a missing row into a null instead of no row.
    auto rs = db.query("select (select count(*) from [list_booking_desk]" + history +
                           "), (select count(*) from [list_booking_desk_grd]" + history +
                           "), (select count(*) from [list_booking_desk_add]" + history +
                           "), (select max([CATEGORY]) from [list_booking_desk] where [SERIALNUM]=?)",
                       {first, end, first, end, first, end, history_serial(std::max(0, last_table))});
    // A failed query counts as no match and leads to a full fill. Without seatings there is no
    // table name to compare.
    const bool same = !rs->failed() && rs->read_field(1).number() == size.seatings &&
                      rs->read_field(2).number() == item_rows_for(size) &&
                      rs->read_field(3).number() == joins_for(size) &&
                      (size.seatings == 0 || rs->read_field(4).text() == table_name(last_table));
    rs->close_recordset();
    if (!same) {
        fill_restaurant(db, size);
        return;
    }
    begin(db);
    // Removes seatings outside the history range, such as those a benchmark opened. NULL needs its
    // own test, as it satisfies neither comparison.
    for (const char* table : {"list_booking_desk", "list_booking_desk_grd", "list_booking_desk_add"})
        must(db, std::string("DELETE FROM [") + table + "] WHERE [SERIALNUM] IS NULL OR [SERIALNUM]<? OR [SERIALNUM]>=?",
             {first, end});
    // The three history tables are skipped here, since a delete without a condition would take the
    // kept history with it.
    for (const std::string& table : test::program_tables()) {
        if (table != "list_booking_desk" && table != "list_booking_desk_grd" && table != "list_booking_desk_add")
            must(db, "DELETE FROM [" + table + "]");
    }
    // Deletes and new rows share one transaction, so a run that ends halfway leaves the former
    // rows in place.
    write_catalogue(db, size);
    commit(db);
}

// Call it outside a transaction, because PostgreSQL refuses VACUUM inside one.
void gather_statistics(platform::Database& db) {
    // VACUUM as well: autovacuum has long passed over the rows of a real
    // restaurant's past, and would otherwise start on them while the
    // benchmarks run.
    if (engine() == "postgresql") must(db, "VACUUM ANALYZE");
    if (engine() == "mariadb") {
        std::string tables;
        for (const std::string& table : test::program_tables()) tables += (tables.empty() ? "[" : ", [") + table + "]";
        must(db, "ANALYZE TABLE " + tables);
    }
}

}  // namespace bench
