#include <gtest/gtest.h>

#include <QComboBox>
#include <QTreeWidget>

#include "core/shared_services.h"
#include "core/user_rights.h"
#include "tests/support/window_test.h"

namespace {

using platform::DbValue;

TEST(RecordNumbers, HourIsNotPartOfTheNumber) {
    const QDate day(2012, 3, 5);
    // The number is year, month, day, minute and second, so 14:07:09 and 15:07:09 on one day both
    // end in 0709. Equal numbers within a day are therefore possible, and the number alone does
    // not identify a record.
    EXPECT_EQ(core::make_serial_number_at(QDateTime(day, QTime(14, 7, 9))), "201203050709");
    EXPECT_EQ(core::make_serial_number_at(QDateTime(day, QTime(15, 7, 9))), "201203050709");
    EXPECT_EQ(core::make_serial_number_at(QDateTime(QDate(2012, 12, 1), QTime(9, 5, 3)), "X"), "X201212010503");
}

TEST(DateTexts, DatesUnpaddedStampsPadded) {
    struct Case {
        QDateTime moment;
        std::string date, stamp;
    };
    const Case cases[] = {
        {QDateTime(QDate(2012, 3, 5), QTime(14, 7, 9)), "2012-3-5", "2012-03-05 14:07:09"},
        {QDateTime(QDate(2012, 12, 1), QTime(9, 5, 3)), "2012-12-1", "2012-12-01 09:05:03"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::format_shifted_date(c.moment, 0), c.date);
        EXPECT_EQ(core::format_datetime(c.moment), c.stamp);
    }
    // 2012 is a leap year: two days after 28 February passes the 29th and lands on 1 March.
    EXPECT_EQ(core::format_shifted_date(QDateTime(QDate(2012, 2, 28), QTime(1, 0)), 2), "2012-3-1");
}

TEST(LenientNumbers, TextsConvertAndFormat) {
    struct Case {
        std::string text;
        double value;
    };
    // A leading number is read and what follows it is dropped, so "7元" gives 7. Text without one
    // gives 0, and so does "nan", which the C library would otherwise accept as a number.
    const Case cases[] = {{"", 0}, {"abc", 0}, {"12.5", 12.5}, {" 3", 3}, {"-2", -2}, {"7元", 7}, {"nan", 0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(core::text_to_number(c.text), c.value) << c.text;
    EXPECT_EQ(core::format_amount(0), "0.00");
    EXPECT_EQ(core::format_amount(1234.5), "1234.50");
    // The double nearest 2.675 lies slightly below it, so formatting its binary value directly to
    // two places would give 2.67.
    EXPECT_EQ(core::format_amount(2.675), "2.68");
    // A negative amount that rounds to zero must lose its sign too, not come out as "-0.00".
    EXPECT_EQ(core::format_amount(-0.001), "0.00");
    EXPECT_TRUE(core::is_zero(0.00000009));
    EXPECT_FALSE(core::is_zero(0.0000002));
}

TEST(ComboSelection, BlankTextChangesNothingOthersMatchExactly) {
    QComboBox combo;
    combo.addItems({"a", " x", "b"});
    // Starting on the last item makes an unwanted reset to no selection or to the first item
    // visible.
    combo.setCurrentIndex(2);
    EXPECT_EQ(core::select_combo_item_by_text(&combo, "   "), -1);
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(core::select_combo_item_by_text(&combo, "x"), -1);
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(core::select_combo_item_by_text(&combo, " x"), 1);
    EXPECT_EQ(combo.currentIndex(), 1);
}

class SharedServices : public test::WindowTest {
protected:
    void add_dish(const std::string& name, const std::string& price) {
        // A failed assertion here leaves only this helper, not the calling test. Dishes share one
        // NUMER, so tests tell them apart by name.
        ASSERT_TRUE(core::insert_row(db(), "list_dishes",
                                     {{"NUMER", "1"}, {"DISHESNAME", name}, {"UNPRICE", DbValue::decimal(price)},
                                      {"CATEGORY", "热菜"}}))
            << db().last_error();
    }
};

TEST_F(SharedServices, StatementsInsertUpdateReadAndDelete) {
    add_dish("宫保鸡丁", "28");
    add_dish("麻婆豆腐", "12.5");
    EXPECT_TRUE(core::rows_exist(db(), "list_dishes", "[DISHESNAME]=?", {"宫保鸡丁"}));
    EXPECT_FALSE(core::rows_exist(db(), "list_dishes", "[DISHESNAME]=?", {"鱼香肉丝"}));
    EXPECT_EQ(core::read_field_value(db(), "list_dishes", "UNPRICE", "[DISHESNAME]=?", {"麻婆豆腐"}), "12.5");
    EXPECT_EQ(core::read_field_value(db(), "list_dishes", "UNPRICE", "[DISHESNAME]=?", {"无"}), "");
    ASSERT_TRUE(core::update_rows(db(), "list_dishes", {{"UNPRICE", DbValue::decimal("30")}}, "[DISHESNAME]=?",
                                  {"宫保鸡丁"}));
    EXPECT_EQ(core::read_field_value(db(), "list_dishes", "UNPRICE", "[DISHESNAME]=?", {"宫保鸡丁"}), "30");
    ASSERT_TRUE(core::delete_rows(db(), "list_dishes", "[DISHESNAME]=?", {"宫保鸡丁"}));
    EXPECT_FALSE(core::rows_exist(db(), "list_dishes", "[DISHESNAME]=?", {"宫保鸡丁"}));
    // Without a condition the whole table is emptied, here the remaining 麻婆豆腐 row.
    ASSERT_TRUE(core::delete_rows(db(), "list_dishes"));
    EXPECT_FALSE(core::rows_exist(db(), "list_dishes", "1=1"));
    EXPECT_FALSE(core::insert_row(db(), "list_no_such_table", {{"X", "1"}}));
}

TEST_F(SharedServices, GridFillMatchesColumnsByTitleAndSums) {
    add_dish("宫保鸡丁", "28");
    add_dish("麻婆豆腐", "12.5");
    QTreeWidget grid;
    // The repeated title shows that one query column fills both grid columns, while a lookup by
    // title returns the first. The old row must be gone after the fill.
    grid.setHeaderLabels({"菜名", "单价", "菜名"});
    grid.addTopLevelItem(new QTreeWidgetItem(QStringList{"old"}));
    core::fill_grid_from_query(db(), &grid,
                               "select [ID],[DISHESNAME] as [菜名],[UNPRICE] as [单价] from list_dishes order by [ID]",
                               {});
    ASSERT_EQ(grid.topLevelItemCount(), 2);
    EXPECT_EQ(grid.topLevelItem(0)->text(0), QStringLiteral("宫保鸡丁"));
    EXPECT_EQ(grid.topLevelItem(0)->text(2), QStringLiteral("宫保鸡丁"));
    EXPECT_GT(core::grid_row_id(&grid, 0), 0);
    EXPECT_EQ(core::find_grid_column(&grid, "菜名"), 0);
    EXPECT_EQ(core::find_grid_column(&grid, "无"), -1);
    EXPECT_DOUBLE_EQ(core::sum_grid_column(&grid, 1), 40.5);

    core::fill_grid_from_query(db(), &grid, "select [ID],[DISHESNAME] as [菜名] from list_dishes where 1=0", {});
    EXPECT_EQ(grid.topLevelItemCount(), 0);
    EXPECT_DOUBLE_EQ(core::sum_grid_column(&grid, 1), 0);
}

TEST_F(SharedServices, ComboFillCarriesIds) {
    add_dish("宫保鸡丁", "28");
    QComboBox combo;
    combo.addItem("old");
    core::fill_combo_from_query(db(), &combo, "select [ID],[DISHESNAME] as [名称] from list_dishes", {}, "名称");
    ASSERT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("宫保鸡丁"));
    EXPECT_GT(core::combo_item_id(&combo, 0), 0);
    core::fill_combo_from_query(db(), &combo, "select [ID],[DISHESNAME] as [名称] from list_dishes where 1=0", {},
                                "名称");
    EXPECT_EQ(combo.count(), 0);
}

TEST_F(SharedServices, RightsCheck) {
    // The right's number is a zero-based position in the five flags: in NNNYN position 3 holds Y
    // and passes, 2 is refused, and 7 lies past the end and is refused.
    add_user_type("收银员", "NNNYN");
    add_user_type("小写", "yyyyy");
    // Only an exact capital Y grants a right, so a flag stored with a trailing space is refused
    // like a lowercase one.
    ASSERT_TRUE(db().execute("insert into list_user_type ([CATEGORY],[UVIELY],[UEDGE],[UFIND],[UDATAOS],[UMAUSER]) "
                             "values ('带空格','Y ','Y ','Y ','Y ','Y ');"));
    struct Case {
        std::string type;
        int right;
        bool passes;
    };
    // 管理员 passes even for right 9, beyond the five flags, whereas 已删除, a type given no row here,
    // is refused.
    const Case cases[] = {
        {"管理员", 0, true},  {"管理员", 4, true},  {"收银员", 3, true}, {"收银员", 2, false},
        {"收银员", 7, false}, {"小写", 0, false},   {"带空格", 1, false}, {"已删除", 3, false},
        {"管理员", 9, true},
    };
    for (const auto& c : cases) {
        // Messages pile up across cases, so they are cleared for the count below to belong to this
        // case alone.
        ui.dialogs.clear();
        EXPECT_EQ(core::check_user_right(db(), c.type, c.right), c.passes) << c.type << " " << c.right;
        if (c.passes) {
            EXPECT_TRUE(ui.dialogs.messages.empty());
        } else {
            ASSERT_EQ(ui.dialogs.messages.size(), 1u);
            EXPECT_EQ(ui.dialogs.messages[0].text, "无操作权限！");
            EXPECT_EQ(ui.dialogs.messages[0].title, "Mirvane餐饮");
        }
    }
}

// Row IDs as a restore may leave them: read exactly from their text, and
// refused beyond the range of long long rather than taken for another row.
TEST(RowIds, ReadExactlyAndRefusedBeyondTheRange) {
    using Kind = platform::FieldValue::Kind;
    struct Case {
        Kind kind;
        const char* text;
        std::optional<long long> id;
    };
    const Case cases[] = {
        {Kind::Integer, "9223372036854775807", 9223372036854775807LL},
        {Kind::Integer, "-9223372036854775808", -9223372036854775807LL - 1},
        {Kind::Integer, "9007199254740993", 9007199254740993LL},
        {Kind::Integer, "9223372036854775808", std::nullopt},
        {Kind::Integer, "-9223372036854775809", std::nullopt},
        {Kind::Decimal, "99999999999999999999", std::nullopt},
        {Kind::Decimal, "12.9", 12},
        {Kind::Decimal, "-12.9", -12},
        {Kind::Double, "1e3", 1000},
        {Kind::Double, "9.3e18", std::nullopt},
        {Kind::Double, "-1e300", std::nullopt},
        {Kind::Text, "abc", 0},
        {Kind::Text, "", 0},
        {Kind::Text, " 42 ", 42},
        {Kind::Null, "", 0},
    };
    for (const Case& c : cases) {
        const platform::FieldValue field(c.kind, c.text);
        EXPECT_EQ(core::row_id_of(field), c.id) << c.text;
        EXPECT_EQ(core::row_id_data(field).isValid(), c.id.has_value()) << c.text;
    }
}

}  // namespace
