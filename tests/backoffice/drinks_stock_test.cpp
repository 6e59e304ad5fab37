// The drinks stock rules against the real database: the settlement lowers
// the first row's amount by the quantity sold and writes the result into
// every row of that name and category, exactly and possibly below zero; a
// drink without a stock row changes nothing; stock-in creates the row once
// and adds to it afterwards; a failing read never passes for an empty stock.
#include "backoffice/drinks_stock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/decimal.h"
#include "core/globals.h"
#include "tests/support/test_database.h"
#include "tests/support/window_test.h"

using backoffice::StockChange;
using core::Decimal;
using platform::DbValue;

namespace {

// Unit and serial number have no field here because add_stock gives each row the same ones.
struct StockRow {
    std::string number;
    std::string category;
    std::string name;
    std::string amount;
};

class DrinksStockTest : public test::WindowTest {
protected:
    // A failed ASSERT leaves this helper but not the calling test, so the test runs on with the
    // row missing.
    void add_stock(const StockRow& row) {
        ASSERT_TRUE(db().execute(
            "insert into list_drinks_num ([NUMER],[CATEGORY],[DRINKNAME],[AMOUNT],[UNIT],[SERIALNUM]) "
            "values (?,?,?,?,?,?);",
            {row.number, row.category, row.name, DbValue::decimal(row.amount), "瓶", "201203050000"}))
            << db().last_error();
    }
    // AMOUNT of every stock row in ID order, as exact numbers.
    std::vector<Decimal> amounts() {
        std::vector<Decimal> values;
        auto rs = db().query("select [AMOUNT] from list_drinks_num order by [ID];");
        // Fields are counted from 1. Parsing the text to Decimal lets the tests compare numbers
        // instead of spellings.
        for (; !rs->is_after_last(); rs->move_next()) values.push_back(Decimal::parse(rs->read_field(1).text()));
        return values;
    }
    // The name is pasted into the statement because a column can't be bound as a parameter, so
    // pass literal column names.
    std::vector<std::string> column(const std::string& name) {
        std::vector<std::string> values;
        auto rs = db().query("select [" + name + "] from list_drinks_num order by [ID];");
        for (; !rs->is_after_last(); rs->move_next()) values.push_back(rs->read_field(1).text());
        return values;
    }
};

// Expected amounts take the same way through Decimal::parse as the stored ones in amounts().
std::vector<Decimal> numbers(const std::vector<std::string>& texts) {
    std::vector<Decimal> values;
    for (const auto& t : texts) values.push_back(Decimal::parse(t));
    return values;
}

TEST_F(DrinksStockTest, SettlementLowersEveryRowOfTheKeyByTheFirstRowsAmount) {
    struct Sale {
        std::string category, name, quantity;
    };
    struct Case {
        const char* what;
        std::vector<StockRow> rows;
        std::vector<Sale> sales;
        // Answer of the last sale alone; what earlier sales did shows in the amounts.
        StockChange last_result;
        std::vector<std::string> after;
    };
    // The sales of a case build on each other: three sales of 0.1 take 1 to 0.9, 0.8 and then 0.7,
    // which binary fractions would miss. With two rows of one key, the first holds 10 and 3 are
    // sold, so both rows become 7; the second does not go from its own 4 to 1. A quantity of "0"
    // or "x" leaves the amount at 5 and still answers changed, because a stock row was found.
    const std::vector<Case> cases = {
        {"plain sale", {{"D1", "啤酒", "青岛", "24"}}, {{"啤酒", "青岛", "2"}}, StockChange::changed, {"22"}},
        {"fractions stay exact",
         {{"D1", "啤酒", "青岛", "1"}},
         {{"啤酒", "青岛", "0.1"}, {"啤酒", "青岛", "0.1"}, {"啤酒", "青岛", "0.1"}},
         StockChange::changed,
         {"0.7"}},
        {"sold beyond the stock", {{"D1", "啤酒", "青岛", "1"}}, {{"啤酒", "青岛", "3.5"}}, StockChange::changed, {"-2.5"}},
        {"quantity zero keeps the amount", {{"D1", "啤酒", "青岛", "5"}}, {{"啤酒", "青岛", "0"}}, StockChange::changed,
         {"5"}},
        {"unparsable quantity counts zero", {{"D1", "啤酒", "青岛", "5"}}, {{"啤酒", "青岛", "x"}},
         StockChange::changed, {"5"}},
        {"no stock row", {{"D1", "啤酒", "雪花", "5"}}, {{"啤酒", "青岛", "2"}}, StockChange::no_stock_row, {"5"}},
        {"same name in another category", {{"D1", "饮料", "青岛", "5"}}, {{"啤酒", "青岛", "2"}},
         StockChange::no_stock_row, {"5"}},
        {"two rows of one key take the first amount",
         {{"D1", "啤酒", "青岛", "10"}, {"D9", "啤酒", "青岛", "4"}, {"D2", "啤酒", "雪花", "8"}},
         {{"啤酒", "青岛", "3"}},
         StockChange::changed,
         {"7", "7", "8"}},
    };
    for (const auto& c : cases) {
        // Emptying the table first makes the rows of this case the whole result, so amounts() also
        // shows a row too many or too few.
        ASSERT_TRUE(db().execute("delete from list_drinks_num;"));
        for (const auto& row : c.rows) add_stock(row);
        // No case expects failed, so a result that was never assigned can't pass.
        StockChange result = StockChange::failed;
        for (const auto& sale : c.sales)
            result = backoffice::lower_drink_stock(db(), sale.category, sale.name, sale.quantity, "201203051234");
        EXPECT_EQ(result, c.last_result) << c.what;
        EXPECT_EQ(amounts(), numbers(c.after)) << c.what;
    }
}

TEST_F(DrinksStockTest, SettlementStampsOperatorTimeAndSerialOfTheLoweredRowsOnly) {
    log_in_as("管理员", "收银一");
    add_stock({"D1", "啤酒", "青岛", "24"});
    add_stock({"D2", "啤酒", "雪花", "8"});
    // Quantity 0 leaves the amount alone, yet the row is stamped all the same. The check is an
    // ASSERT because the stamps mean nothing if no row was changed.
    ASSERT_EQ(backoffice::lower_drink_stock(db(), "啤酒", "青岛", "0", "201203057709"), StockChange::changed);
    // The second argument of log_in_as is the one stamped. The other row reads as empty text,
    // since add_stock leaves this column out.
    EXPECT_EQ(column("MODIFIEDER"), (std::vector<std::string>{"收银一", ""}));
    EXPECT_EQ(column("MODIFIETIME"), (std::vector<std::string>{"2012-03-05 14:07:09", ""}));
    // The lowered row takes the serial passed in, and the other keeps the one add_stock wrote.
    EXPECT_EQ(column("SERIALNUM"), (std::vector<std::string>{"201203057709", "201203050000"}));
}

TEST_F(DrinksStockTest, StockInCreatesTheRowOnceAndAddsToItAfterwards) {
    struct Case {
        const char* what;
        backoffice::StockInLine line;
        std::vector<std::string> amounts_after;
    };
    // Applied one after the other on an empty stock.
    const std::vector<Case> cases = {
        {"first stock-in creates the row", {"D1", "啤酒", "青岛", "24", "瓶", "201203050001"}, {"24"}},
        {"the next adds to it", {"D1", "啤酒", "青岛", "12.5", "瓶", "201203050002"}, {"36.5"}},
        {"another number is another row", {"D7", "啤酒", "青岛", "6", "瓶", "201203050003"}, {"36.5", "6"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(backoffice::raise_drink_stock(db(), c.line), StockChange::changed) << c.what;
        EXPECT_EQ(amounts(), numbers(c.amounts_after)) << c.what;
    }
    EXPECT_EQ(column("UNIT"), (std::vector<std::string>{"瓶", "瓶"}));
    // The first row carries the serial of the second stock-in, so adding to a row replaces its
    // serial.
    EXPECT_EQ(column("SERIALNUM"), (std::vector<std::string>{"201203050002", "201203050003"}));
    EXPECT_EQ(column("CREATER"), (std::vector<std::string>{"管理员", "管理员"}));
}

TEST_F(DrinksStockTest, AFailingStatementIsReportedAndNeverTakenForAnEmptyStock) {
    add_stock({"D1", "啤酒", "青岛", "24"});
    {
        // The table is away until this block ends, and the reads below need it back.
        test::TableOutOfReach away(db(), "list_drinks_num");
        // No value means the read failed; a read that worked answers with a value, whose found
        // flag tells whether there is a row.
        EXPECT_FALSE(backoffice::read_drink_stock(db(), "啤酒", "青岛").has_value());
        EXPECT_EQ(backoffice::lower_drink_stock(db(), "啤酒", "青岛", "2", "201203051234"), StockChange::failed);
        EXPECT_EQ(backoffice::raise_drink_stock(db(), {"D1", "啤酒", "青岛", "2", "瓶", "201203051234"}),
                  StockChange::failed);
    }
    // Still 24: neither failed call left a partial change behind.
    EXPECT_EQ(amounts(), numbers({"24"}));
    const auto reading = backoffice::read_drink_stock(db(), "啤酒", "青岛");
    ASSERT_TRUE(reading.has_value());
    EXPECT_TRUE(reading->found);
    EXPECT_EQ(reading->amount, Decimal(24));
}

}  // namespace
