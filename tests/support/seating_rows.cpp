/*
 * Puts rows straight into the database with parameterised inserts, so that a test can start from
 * tables in use, ordered items and a menu without driving any window. Each helper checks its
 * statement with ASSERT_TRUE, which records the failure but leaves only the function it stands in,
 * so the calling test goes on unless it looks for the failure itself. Amounts come in as text and
 * are bound as decimals.
 */
#include "tests/support/seating_rows.h"

#include <gtest/gtest.h>

namespace test {

namespace {

using platform::DbValue;

// Only nullopt becomes NULL here; an empty string that was given is passed on as text.
DbValue text_or_null(const std::optional<std::string>& text) { return text ? DbValue(*text) : DbValue::null(); }
DbValue decimal_or_null(const std::optional<std::string>& text) {
    return text ? DbValue::decimal(*text) : DbValue::null();
}

}  // namespace

void add_dining_table(platform::Database& db, const DiningTable& table) {
    const std::string sql =
        "insert into [list_xedesk_cate] ([NUMER],[CATEGORY],[DESKINFO],[STATUS],[SERIALNUM],[PACATEGORY]) "
        "values (?,?,?,?,?,?);";
    ASSERT_TRUE(db.execute(sql, {table.number, table.name, text_or_null(table.info), table.status, table.serial,
                                 table.main_table}))
        << "table " << table.name << ": " << db.last_error();
}

// Nothing is worked out here: for 2 portions at 38 the test itself gives the total "76" and the
// discounted amount. These amounts start out empty in the struct, so each has to be set.
void add_seating_item(platform::Database& db, const SeatingItem& item) {
    const std::string sql =
        "insert into [list_booking_desk_grd] ([SERIALNUM],[CATEGORY],[STATUS],[BODATE],[BILLINGVAR],[BILLINGTYPE],"
        "[WAITER],[BTYPE],[BNAME],[BPRICE],[BNUMER],[BTOTAL],[BREBATE],[BPRICEAD],[CHECKOUT]) "
        "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);";
    // The values are bound by position, so their order must stay that of the column list above.
    ASSERT_TRUE(db.execute(sql, {item.serial, item.table, item.status, DbValue::date(item.date), item.kind,
                                 text_or_null(item.billing_type), text_or_null(item.waiter),
                                 text_or_null(item.category), item.name, DbValue::decimal(item.price),
                                 DbValue::decimal(item.quantity), DbValue::decimal(item.total),
                                 decimal_or_null(item.discount), DbValue::decimal(item.discounted), item.checkout}))
        << "item " << item.name << " of " << item.serial << ": " << db.last_error();
}

void add_till_menu(platform::Database& db) {
    // The assertion returns from the lambda only, so the inserts after a refused one are still
    // tried.
    auto exec = [&db](const std::string& sql, const platform::DbParams& params) {
        ASSERT_TRUE(db.execute(sql, params)) << sql << ": " << db.last_error();
    };
    exec("insert into list_maninfo ([NUMER],[MNAME]) values (?,?);", {"201200000009", "张三"});
    for (const char* category : {"热菜", "凉菜"})
        exec("insert into list_dishes_cate ([NUMER],[CATEGORY]) values (?,?);", {"201200000008", category});
    exec("insert into list_drinks_cate ([NUMER],[CATEGORY]) values (?,?);", {"201200000008", "啤酒"});
    exec("insert into list_dishes ([NUMER],[CATEGORY],[DISHESNAME],[UNPRICE],[UNIT]) values (?,?,?,?,?);",
         {"201200000001", "热菜", "红烧肉", DbValue::decimal("38"), "份"});
    exec("insert into list_dishes ([NUMER],[CATEGORY],[DISHESNAME],[UNPRICE],[UNIT]) values (?,?,?,?,?);",
         {"201200000002", "凉菜", "拍黄瓜", DbValue::decimal("12"), "份"});
}

}  // namespace test
