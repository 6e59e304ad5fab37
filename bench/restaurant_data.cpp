/*
 * Fills an emptied database with invented but repeatable restaurant data: rows and prices are
 * computed from loop indexes, so two runs of one size write the same rows. fill_restaurant opens a
 * transaction and gives each table a RowWriter, which gathers rows and sends them a hundred at a
 * time. Catalogue rows and seating items use the same price formulas, so an item's name and price
 * agree with the dish or drink it refers to. The writers live in an inner block, because their
 * destructors send the last partial batches and that must happen before the commit.
 */
#include "bench/restaurant_data.h"

#include <QDate>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_support.h"
#include "tests/support/test_database.h"

namespace bench {

namespace {

using platform::DbValue;

// Catalogue sizes are also the moduli that pick a seating's items, so each item number has a
// catalogue row. The till benchmarks repeat 60 and 20 as literals when they write an open seating.
constexpr int kDishes = 60;
constexpr int kDrinks = 20;
// The widest row written here has 20 columns, so a full statement binds 2000 values. A larger
// batch or a wider table raises that number.
constexpr int kRowsPerStatement = 100;

// Collects rows and writes them as multi-row INSERT statements.
class RowWriter {
public:
    // The head is the INSERT text up to its column list, and columns must equal the number of
    // columns named there. The database is held by reference and must outlive the writer.
    RowWriter(platform::Database& db, std::string head, int columns)
        : db_(db), head_(std::move(head)), columns_(columns) {}
    // Sends what is left when the row count is no multiple of 100. Without it 60 dishes would
    // never reach the database.
    ~RowWriter() { flush(); }

    // Values are kept in one flat list, row after row. A row must hold exactly as many values as
    // the head has columns, or the later rows bind to the wrong places.
    void add(std::vector<DbValue> row) {
        for (auto& value : row) values_.push_back(std::move(value));
        if (++rows_ == kRowsPerStatement) flush();
    }
    void flush() {
        // After an exact multiple of 100 rows nothing is left, and a statement with no value
        // groups would not be valid SQL.
        if (rows_ == 0) return;
        std::string sql = head_ + " VALUES ";
        std::string one = "(";
        // Three columns and two rows give "(?,?,?),(?,?,?)", matching the flat list of six values.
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

// Turns whole cents into decimal text: 1805 becomes "18.05". Expects cents of zero or more, since
// the remainder of a negative amount carries its own sign.
std::string money(int cents) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d", cents / 100, cents % 100);
    return text;
}

// Gives 3, 4, 5, 3, 4, 5 and so on, an average of 4. Callers add items_per_seating - 4 to move
// that average.
int items_of(int seating) { return 3 + seating % 3; }

}  // namespace

std::string table_name(int index) {
    char text[16];
    std::snprintf(text, sizeof text, "A%03d", index + 1);
    return text;
}

std::string day_text(int days_before) {
    QDate day = QDate(2026, 11, 30).addDays(-days_before);
    return std::to_string(day.year()) + "-" + std::to_string(day.month()) + "-" + std::to_string(day.day());
}

// Repeats the count expression of the item loop in fill_restaurant, and the two must change
// together. Five seatings at the default give 3+4+5+3+4 = 19 rows.
int item_rows_for(const RestaurantSize& size) {
    int rows = 0;
    for (int s = 0; s < size.seatings; ++s) rows += items_of(s) + (size.items_per_seating - 4);
    return rows;
}

void fill_restaurant(platform::Database& db, const RestaurantSize& size) {
    // The tables are emptied before the transaction begins, so rolling back the fill would not
    // bring the old rows back.
    test::clear_tables(db);
    if (!db.begin_transaction()) {
        std::fprintf(stderr, "cannot begin: %s\n", db.last_error().c_str());
        std::exit(1);
    }
    {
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

        RowWriter seatings(db, "INSERT INTO [list_booking_desk] ([SERIALNUM], [CATEGORY], [BODATE], [NOONCAT], "
                               "[BOOTIME], [MANNUM], [LANAME], [PHONE], [WAITER], [AUTOCAN], [STATUS], [YCOSTFEEA], "
                               "[ZCOSTFEEB], [WCOSTFEEC], [MCOSTFEED], [CASHIER], [DISHESCO], [BEVERACO], [TOTALCO], "
                               "[PAIDUP])", 20);
        RowWriter items(db, "INSERT INTO [list_booking_desk_grd] ([SERIALNUM], [CATEGORY], [STATUS], [BODATE], "
                            "[BILLINGVAR], [BILLINGTYPE], [WAITER], [BTYPE], [BNAME], [BPRICE], [BNUMER], [BTOTAL], "
                            "[BREBATE], [BPRICEAD], [CHECKOUT])", 15);
        for (int s = 0; s < size.seatings; ++s) {
            char serial[16];
            std::snprintf(serial, sizeof serial, "%012d", 100000000 + s);
            std::string table = table_name(s % std::max(1, size.tables));
            // Two sittings a day per table, newest first.
            DbValue date = DbValue::date(day_text(s / std::max(1, 2 * size.tables)));
            // With 60 tables, seatings 0 to 59 are lunches and 60 to 119 evenings of the newest
            // day, and 120 is a lunch one day earlier. The max keeps the divisor from being zero
            // when there are no tables.
            bool evening = (s / std::max(1, size.tables)) % 2;
            int dish_cents = 0, drink_cents = 0;
            int count = items_of(s) + (size.items_per_seating - 4);
            for (int i = 0; i < count; ++i) {
                // The last item is the drink. Seating 0 has dish 0 once (18.00), dish 13 twice
                // (75.00) and drink 6 once (14.00), so its totals are 93.00, 14.00 and 107.00.
                bool drink = i == count - 1;
                int which = (s * 7 + i * 13) % (drink ? kDrinks : kDishes);
                int price = drink ? 800 + which * 100 : 1800 + which * 150;
                int quantity = 1 + (s + i) % 2;
                (drink ? drink_cents : dish_cents) += price * quantity;
                items.add({serial, table, "W", date, drink ? "B" : "A", "Y", "张三", drink ? "饮料" : "热菜",
                           (drink ? "酒水" : "菜品") + std::to_string(which), DbValue::decimal(money(price)),
                           DbValue::decimal(std::to_string(quantity)), DbValue::decimal(money(price * quantity)),
                           DbValue::decimal("1"), DbValue::decimal(money(price * quantity)), "Y"});
            }
            int total = dish_cents + drink_cents;
            // Written after the item loop because its totals are summed there, in cents, so no
            // rounding can part them from the item rows.
            seatings.add({serial, table, date, evening ? "晚上" : "中午", evening ? "18:30" : "11:30",
                          std::to_string(2 + s % 6), "", "", "张三", "N", "W", DbValue::decimal("0"),
                          DbValue::decimal("0"), DbValue::decimal("0"), DbValue::decimal("0"), "管理员",
                          DbValue::decimal(money(dish_cents)), DbValue::decimal(money(drink_cents)),
                          DbValue::decimal(money(total)), DbValue::decimal(money(total))});
        }
    }
    // By now each writer has been destroyed and has sent its rest. A writer still alive here would
    // send its last rows after the commit.
    if (!db.commit()) {
        std::fprintf(stderr, "cannot commit: %s\n", db.last_error().c_str());
        std::exit(1);
    }
}

}  // namespace bench
