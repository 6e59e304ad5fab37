// The database object against the engine of this run (SQLite, PostgreSQL or
// MariaDB): values through bound parameters, field text forms, record set
// navigation, failures, identifier quoting and transactions.
#include <gtest/gtest.h>

#include <QTimer>
#include <functional>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/database.h"
#include "platform/ui.h"
#include "tests/support/test_database.h"

using platform::Database;
using platform::DbParams;
using platform::DbValue;
using platform::FieldValue;

namespace {

// A scratch table with one column of each kind the program stores.
class DatabaseLayerTest : public test::DatabaseTest {
protected:
    // Builds the scratch table anew for each test, so fixed IDs such as 1 or 1001 can be used
    // without clashing with another test's rows.
    void SetUp() override {
        test::DatabaseTest::SetUp();
        // A fatal failure in the base set-up returns only from that function, so it has to be
        // asked for here before db() is used.
        if (HasFatalFailure()) return;
        // An interrupted run may have left the table behind, and the create below would then fail.
        db().execute("DROP TABLE IF EXISTS [dbt_values]");
        // In MariaDB a TIMESTAMP is converted between time zones and covers a narrower span of
        // years, while DATETIME keeps the value as given.
        std::string stamp = engine() == "mariadb" ? "DATETIME" : "TIMESTAMP";
        ASSERT_TRUE(db().execute("CREATE TABLE [dbt_values] ([ID] INTEGER, [NAME] VARCHAR(255), "
                                 "[AMOUNT] DECIMAL(18,4), [D] DATE, [TS] " + stamp +
                                 ", [REAL_VALUE] DOUBLE PRECISION, [NOTE] TEXT)"))
            << db().last_error();
    }
    // Dropped before the base class takes the connection down.
    void TearDown() override {
        db().execute("DROP TABLE IF EXISTS [dbt_values]");
        test::DatabaseTest::TearDown();
    }

    // Fills ID and one other column; the rest stay NULL. The column cannot be ID itself, which the
    // statement would then name twice.
    void insert(int id, const std::string& column, const DbValue& value) {
        ASSERT_TRUE(db().execute("INSERT INTO [dbt_values] ([ID], [" + column + "]) VALUES (?, ?)", {id, value}))
            << db().last_error();
    }
    // Takes an expression rather than a column name, so callers add their own brackets and can
    // also let the engine compute, as in "[AMOUNT] * 3". The alias V gives the result a fixed name
    // on every engine. A missing row is reported and then read as null.
    FieldValue read(int id, const std::string& expression) {
        auto rs = db().query("SELECT " + expression + " AS [V] FROM [dbt_values] WHERE [ID] = ?", {id});
        EXPECT_FALSE(rs->failed()) << db().last_error();
        EXPECT_FALSE(rs->is_after_last()) << "no row " << id;
        return rs->read_field("V");
    }
    // The count passes through a double, which is exact for whole numbers far beyond these tables.
    long long count(const std::string& table) {
        auto rs = db().query("SELECT COUNT(*) AS [N] FROM [" + table + "]");
        EXPECT_FALSE(rs->failed()) << db().last_error();
        return static_cast<long long>(rs->read_field("N").number());
    }
    // Collects the first column in the order of the result. The loop needs no opening move because
    // a fresh record set already stands on its first record; a failed one counts as past its end,
    // so the result is empty.
    std::vector<std::string> column_texts(const std::string& statement, const DbParams& params = {}) {
        std::vector<std::string> out;
        auto rs = db().query(statement, params);
        EXPECT_FALSE(rs->failed()) << db().last_error();
        for (; !rs->is_after_last(); rs->move_next()) out.push_back(rs->read_field(1).text());
        return out;
    }
};

TEST_F(DatabaseLayerTest, ChineseTextRoundTripsThroughParametersLiteralsAndAliases) {
    std::string long_text;
    // Each of these characters takes three bytes in UTF-8, so the text has 4500 bytes. It goes to
    // NOTE, as NAME is declared for 255 characters.
    for (int i = 0; i < 1500; ++i) long_text += "汤";
    const std::vector<std::string> texts = {"宫保鸡丁", "鱼香肉丝（大份）", "", "a'b\"c\\d", "混合 mixed 123"};
    // The position in the vector serves as ID, so row 1 is 鱼香肉丝（大份）, which the last check of this
    // test looks for.
    for (size_t i = 0; i < texts.size(); ++i) insert(static_cast<int>(i), "NAME", DbValue::text(texts[i]));
    insert(100, "NOTE", long_text);
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(read(static_cast<int>(i), "[NAME]").text(), texts[i]) << "row " << i;
    }
    EXPECT_EQ(read(100, "[NOTE]").text(), long_text);

    // Chinese in the statement text: a literal to compare with and an alias.
    auto rs = db().query("SELECT [ID] AS [编号], [NAME] AS [名称] FROM [dbt_values] WHERE [NAME] = '宫保鸡丁'");
    ASSERT_FALSE(rs->failed()) << db().last_error();
    ASSERT_FALSE(rs->is_after_last());
    // ID 0 belongs to the first text, so the literal in the statement matched exactly the row that
    // was written through a parameter.
    EXPECT_EQ(rs->read_field("编号").text(), "0");
    EXPECT_EQ(rs->read_field("名称").text(), "宫保鸡丁");
    EXPECT_EQ(rs->column_name(2), "名称");

    // Equality with a bound Chinese text finds the row.
    EXPECT_EQ(column_texts("SELECT [ID] FROM [dbt_values] WHERE [NAME] = ?", {"鱼香肉丝（大份）"}),
              std::vector<std::string>{"1"});
}

TEST_F(DatabaseLayerTest, NullInEveryColumnKindReadsAsEmptyTextAndZero) {
    const std::vector<std::string> columns = {"NAME", "AMOUNT", "D", "TS", "REAL_VALUE", "NOTE"};
    // Several ways to a NULL meet in one row: the explicit null, the default value, and a date and
    // a stamp whose texts cannot be parsed.
    ASSERT_TRUE(db().execute("INSERT INTO [dbt_values] ([ID], [NAME], [AMOUNT], [D], [TS], [REAL_VALUE], [NOTE]) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?)",
                             {1, DbValue::null(), DbValue::null(), DbValue::date("not a date"),
                              DbValue::timestamp(""), DbValue::null(), DbValue()}))
        << db().last_error();
    for (const std::string& column : columns) {
        FieldValue value = read(1, "[" + column + "]");
        EXPECT_TRUE(value.is_null()) << column;
        EXPECT_EQ(value.text(), "") << column;
        // A null reads as zero and as empty text, so is_null is what tells it from a stored 0 or
        // "".
        EXPECT_EQ(value.number(), 0) << column;
    }
    // An update to NULL through each kind of column.
    insert(2, "NAME", "x");
    // A NULL carries no type of its own, so binding it is tried against each kind of column.
    for (const std::string& column : columns) {
        EXPECT_TRUE(db().execute("UPDATE [dbt_values] SET [" + column + "] = ? WHERE [ID] = ?", {DbValue(), 2}))
            << column << ": " << db().last_error();
    }
}

TEST_F(DatabaseLayerTest, NumbersReadAsPlainDecimalTexts) {
    struct Case {
        DbValue value;
        std::string column;
        std::string expression;  // read back; "" reads the column itself
        std::string expected;
    };
    // Texts come back without trailing zeros, exponent or minus zero: "16.0000" gives "16" and
    // 1e-7 gives "0.0000001". Unlike a date that cannot be parsed, a decimal made from "" or "abc"
    // is stored as 0, not as NULL.
    const std::vector<Case> cases = {
        {DbValue::decimal("16"), "AMOUNT", "", "16"},
        {DbValue::decimal("16.0000"), "AMOUNT", "", "16"},
        {DbValue::decimal("0.3"), "AMOUNT", "", "0.3"},
        {DbValue::decimal("-2.5"), "AMOUNT", "", "-2.5"},
        {DbValue::decimal("-0"), "AMOUNT", "", "0"},
        {DbValue::decimal(""), "AMOUNT", "", "0"},
        {DbValue::decimal("abc"), "AMOUNT", "", "0"},
        {DbValue::decimal(" 12.50 "), "AMOUNT", "", "12.5"},
        {DbValue::decimal("12345678901.1234"), "AMOUNT", "", "12345678901.1234"},
        {DbValue::text("7.25"), "AMOUNT", "", "7.25"},
        {DbValue::decimal("0.3"), "AMOUNT", "[AMOUNT] * 3", "0.9"},
        {DbValue::decimal("16"), "AMOUNT", "[AMOUNT] + [AMOUNT]", "32"},
        {DbValue::decimal("2.5"), "AMOUNT", "[AMOUNT] - 2.5", "0"},
        {DbValue::decimal("10"), "AMOUNT", "[AMOUNT] * 0.25", "2.5"},
        {DbValue::integer(42), "ID", "", "42"},
        {DbValue::integer(-9000000000LL), "REAL_VALUE", "", "-9000000000"},
        {DbValue::real(0.1), "REAL_VALUE", "", "0.1"},
        {DbValue::real(0.1), "REAL_VALUE", "[REAL_VALUE] * 3", "0.3"},
        {DbValue::real(1e-7), "REAL_VALUE", "", "0.0000001"},
        {DbValue::real(2e15), "REAL_VALUE", "", "2000000000000000"},
    };
    // The counter is raised before use, so the first case is row 1001. The sum after the loop
    // counts on this: rows 1001, 1003 and 1004 hold 16, 0.3 and -2.5, together 13.8.
    int id = 1000;
    for (const Case& c : cases) {
        ++id;
        // The helper writes ID together with another column, so a case for ID itself needs its own
        // insert.
        if (c.column == "ID") {
            ASSERT_TRUE(db().execute("INSERT INTO [dbt_values] ([ID]) VALUES (?)", {c.value})) << db().last_error();
            // Here the value is the key: the row must be read back as 42, and the cases after it
            // go on from 43.
            id = static_cast<int>(c.value.integer_value());
        } else {
            insert(id, c.column, c.value);
        }
        FieldValue value = read(id, c.expression.empty() ? "[" + c.column + "]" : c.expression);
        EXPECT_EQ(value.text(), c.expected) << c.column << " " << c.expression << " #" << id;
        EXPECT_NEAR(value.number(), std::stod(c.expected), 1e-7) << c.column << " " << c.expression;
    }
    // Aggregates over decimal columns.
    EXPECT_EQ(column_texts("SELECT SUM([AMOUNT]) FROM [dbt_values] WHERE [ID] IN (1001, 1003, 1004)"),
              std::vector<std::string>{"13.8"});
    // The bound is strict, so the 7.25 stored by one case is left out. What remains is 16 three
    // times, 12.5, 12345678901.1234 and 10. Rows that filled only REAL_VALUE or ID have a NULL
    // amount and do not match.
    EXPECT_EQ(column_texts("SELECT COUNT(*) FROM [dbt_values] WHERE [AMOUNT] > ?", {DbValue::decimal("7.25")}),
              std::vector<std::string>{"6"});
}

TEST_F(DatabaseLayerTest, DatesGoInAndComeOutUnpaddedAndCompareInCalendarOrder) {
    insert(1, "D", DbValue::date("2012-3-5"));
    insert(2, "D", DbValue::date("2012-10-1"));
    // The time of day is dropped, so this row counts as the plain day 2012-3-15.
    insert(3, "D", DbValue::date("2012-03-15 18:30:00"));
    insert(4, "D", DbValue::date("2011-12-31"));
    EXPECT_EQ(read(1, "[D]").text(), "2012-3-5");
    EXPECT_EQ(read(1, "[D]").kind(), FieldValue::Kind::Date);
    EXPECT_EQ(read(2, "[D]").text(), "2012-10-1");
    EXPECT_EQ(read(3, "[D]").text(), "2012-3-15");

    // Sorted as text, "2012-10-1" would come before "2012-3-5" because '1' is less than '3'; the
    // expected order holds only if the column compares as dates.
    EXPECT_EQ(column_texts("SELECT [D] FROM [dbt_values] ORDER BY [D]"),
              (std::vector<std::string>{"2011-12-31", "2012-3-5", "2012-3-15", "2012-10-1"}));
    struct Range {
        std::string from, to;
        std::vector<std::string> ids;
    };
    // Both ends belong to the range: the first one finds row 1 on its lower bound and row 2 on its
    // upper. A range whose start lies after its end finds nothing and is no error.
    const std::vector<Range> ranges = {
        {"2012-3-5", "2012-10-1", {"1", "2", "3"}},
        {"2012-3-1", "2012-3-31", {"1", "3"}},
        {"2012-3-6", "2012-9-30", {"3"}},
        {"2012-1-1", "2011-1-1", {}},
        {"2011-12-31", "2011-12-31", {"4"}},
    };
    for (const Range& r : ranges) {
        EXPECT_EQ(column_texts("SELECT [ID] FROM [dbt_values] WHERE [D] >= ? AND [D] <= ? ORDER BY [ID]",
                               {DbValue::date(r.from), DbValue::date(r.to)}),
                  r.ids)
            << r.from << " .. " << r.to;
    }
    EXPECT_EQ(column_texts("SELECT [ID] FROM [dbt_values] WHERE [D] = ?", {DbValue::date("2012-03-05")}),
              std::vector<std::string>{"1"});

    insert(5, "TS", DbValue::timestamp("2012-03-05 14:07:09"));
    // Missing seconds become 00. Stamps read back padded to two digits, whereas dates read back
    // without padding.
    insert(6, "TS", DbValue::timestamp("2012-3-5 4:07"));
    EXPECT_EQ(read(5, "[TS]").text(), "2012-03-05 14:07:09");
    EXPECT_EQ(read(6, "[TS]").text(), "2012-03-05 04:07:00");
    EXPECT_EQ(read(6, "[TS]").kind(), FieldValue::Kind::Timestamp);
}

TEST(DbValueTest, DateAndStampTextsParseOrBindAsNull) {
    struct Case {
        std::string text;
        bool stamp;
        DbValue::Kind kind;
        // Year, month, day, hour, minute, second. Cases that end in Null leave it empty, as it is
        // not looked at.
        int parts[6];
    };
    // The calendar is checked, not just the form: 29 February passes in 2012 and fails in 2011. A
    // stamp may leave out its whole time, which gives midnight, or its seconds, but an hour
    // without minutes is refused.
    const std::vector<Case> cases = {
        {"2012-3-5", false, DbValue::Kind::Date, {2012, 3, 5, 0, 0, 0}},
        {"2012-03-05", false, DbValue::Kind::Date, {2012, 3, 5, 0, 0, 0}},
        {"2012-3-5 23:59:59", false, DbValue::Kind::Date, {2012, 3, 5, 0, 0, 0}},
        {"2012/12/31", false, DbValue::Kind::Date, {2012, 12, 31, 0, 0, 0}},
        {"2012-2-29", false, DbValue::Kind::Date, {2012, 2, 29, 0, 0, 0}},
        {"2011-2-29", false, DbValue::Kind::Null, {}},
        {"2012-13-1", false, DbValue::Kind::Null, {}},
        {"", false, DbValue::Kind::Null, {}},
        {"今天", false, DbValue::Kind::Null, {}},
        {"2012-03-05 14:07:09", true, DbValue::Kind::Timestamp, {2012, 3, 5, 14, 7, 9}},
        {"2012-3-5 14:07", true, DbValue::Kind::Timestamp, {2012, 3, 5, 14, 7, 0}},
        {"2012-3-5", true, DbValue::Kind::Timestamp, {2012, 3, 5, 0, 0, 0}},
        {"2012-3-5 25:00", true, DbValue::Kind::Null, {}},
        {"2012-3-5 14", true, DbValue::Kind::Null, {}},
    };
    for (const Case& c : cases) {
        // The flag picks the factory, so the same text "2012-3-5" gives a Date in one case and a
        // Timestamp at 00:00:00 in another.
        DbValue v = c.stamp ? DbValue::timestamp(c.text) : DbValue::date(c.text);
        // Fatal, because the parts compared below mean nothing if the kind is wrong.
        ASSERT_EQ(v.kind(), c.kind) << c.text;
        if (c.kind == DbValue::Kind::Null) continue;
        EXPECT_EQ((std::vector<int>{v.year(), v.month(), v.day(), v.hour(), v.minute(), v.second()}),
                  (std::vector<int>(c.parts, c.parts + 6)))
            << c.text;
    }
}

TEST(FieldValueTest, NumberFormIsLenient) {
    struct Case {
        FieldValue value;
        double expected;
    };
    // The text must be a number from end to end, apart from surrounding blanks and a sign: "12abc"
    // gives 0, not 12. A date gives 0 as well, not its year.
    const std::vector<Case> cases = {
        {{FieldValue::Kind::Decimal, "16.5"}, 16.5}, {{FieldValue::Kind::Text, " -2.5 "}, -2.5},
        {{FieldValue::Kind::Text, "+3"}, 3},         {{FieldValue::Kind::Text, ""}, 0},
        {{FieldValue::Kind::Text, "12abc"}, 0},      {{FieldValue::Kind::Text, "二十"}, 0},
        {{FieldValue::Kind::Date, "2012-3-5"}, 0},   {{}, 0},
    };
    // Exact comparison is sound here because 16.5, -2.5 and 3 have exact binary forms.
    for (const Case& c : cases) EXPECT_EQ(c.value.number(), c.expected) << "'" << c.value.text() << "'";
}

TEST_F(DatabaseLayerTest, RecordSetStreamsForwardAndStartsAgainFromTheFirstRecord) {
    for (int id = 1; id <= 3; ++id) insert(id, "NAME", "菜" + std::to_string(id));

    // The order by ID decides the later steps: a row with ID 0, added halfway through, has to come
    // out first.
    auto rs = db().query("SELECT [ID], [NAME] AS [Dish_Name] FROM [dbt_values] ORDER BY [ID]");
    ASSERT_FALSE(rs->failed()) << db().last_error();
    // A new record set is already on its first record; nobody has to call move_first to begin.
    EXPECT_FALSE(rs->is_before_first());
    EXPECT_FALSE(rs->is_after_last());
    EXPECT_EQ(rs->column_count(), 2);
    EXPECT_EQ(rs->column_name(1), "ID");
    // Any order, repeatedly, by name in any case or by number.
    EXPECT_EQ(rs->read_field("dish_name").text(), "菜1");
    EXPECT_EQ(rs->read_field(1).text(), "1");
    EXPECT_EQ(rs->read_field("DISH_NAME").text(), "菜1");
    EXPECT_EQ(rs->read_field("id").text(), "1");
    // Columns count from 1. An unknown name, the number 0 and a number past the last column all
    // read as null instead of failing.
    EXPECT_TRUE(rs->read_field("NO_SUCH").is_null());
    EXPECT_TRUE(rs->read_field(3).is_null());
    EXPECT_TRUE(rs->read_field(0).is_null());

    rs->move_first();  // already on the first record
    EXPECT_EQ(rs->read_field(1).text(), "1");
    rs->move_next();
    EXPECT_EQ(rs->read_field("Dish_Name").text(), "菜2");
    rs->move_next();
    EXPECT_EQ(rs->read_field(1).text(), "3");
    rs->move_next();
    EXPECT_TRUE(rs->is_after_last());
    // A set with rows that has run past its end does not claim to be before its first record; both
    // hold at once just for an empty, failed or closed set.
    EXPECT_FALSE(rs->is_before_first());
    EXPECT_TRUE(rs->read_field(1).is_null());
    // Moving on from the end stays at the end.
    rs->move_next();
    EXPECT_TRUE(rs->is_after_last());

    // Back to the first record, also seeing rows added meanwhile.
    insert(0, "NAME", "菜0");
    // Going back asks the database again rather than replaying kept rows, which is why the row
    // inserted a moment ago appears.
    rs->move_first();
    EXPECT_FALSE(rs->is_after_last());
    EXPECT_EQ(rs->read_field(1).text(), "0");
    rs->move_next();
    EXPECT_EQ(rs->read_field(1).text(), "1");

    // A closed set behaves like one that has been read to its end.
    rs->close_recordset();
    EXPECT_TRUE(rs->is_after_last());
    EXPECT_TRUE(rs->read_field(1).is_null());

    auto empty = db().query("SELECT [ID] FROM [dbt_values] WHERE [ID] = ?", {-1});
    EXPECT_FALSE(empty->failed());
    EXPECT_TRUE(empty->is_before_first());
    EXPECT_TRUE(empty->is_after_last());
    EXPECT_TRUE(empty->is_empty());
    EXPECT_EQ(empty->read_field("ID").text(), "");
    // Moves on an empty set change nothing, so callers need no check before them.
    empty->move_first();
    empty->move_next();
    EXPECT_TRUE(empty->is_empty());
}

TEST_F(DatabaseLayerTest, TextsAsLongAsOrLongerThanTheirColumnReadInFull) {
    // 255 Chinese characters fill VARCHAR(255) with 765 bytes of UTF-8;
    // SQLite also keeps texts longer than declared.
    std::string full;
    for (int i = 0; i < 255; ++i) full += "鱼";
    std::string longer;
    for (int i = 0; i < 1000; ++i) longer += "长";
    // Row 2 holds the 1000 characters on SQLite, which does not enforce the declared length;
    // elsewhere it repeats the text that just fills the column.
    std::vector<std::string> names = {"短", full, engine() == "sqlite" ? longer : full + "", "尾"};
    for (size_t i = 0; i < names.size(); ++i) insert(static_cast<int>(i), "NAME", names[i]);
    // A row with no name, placed after the long ones: its NULL must read as empty, with nothing
    // left over from the texts before it.
    insert(9, "D", DbValue::date("2012-3-5"));

    auto rs = db().query("SELECT [ID], [NAME], [D] FROM [dbt_values] ORDER BY [ID]");
    std::vector<std::string> read_names;
    for (; !rs->is_after_last(); rs->move_next()) {
        read_names.push_back(rs->read_field("NAME").text());
        // ID is read after NAME although the statement selects it first. The first four names
        // belong to IDs 0 to 3, one less than the number read so far; the fifth belongs to ID 9.
        EXPECT_EQ(rs->read_field("ID").text(), std::to_string(read_names.size() == 5 ? 9 : read_names.size() - 1));
    }
    names.push_back("");
    EXPECT_EQ(read_names, names);
    // The long texts must also read in full after the set has been started again from the first
    // record.
    rs->move_first();
    EXPECT_EQ(rs->read_field("NAME").text(), "短");
    rs->move_next();
    rs->move_next();
    EXPECT_EQ(rs->read_field("NAME").text(), names[2]);
}

TEST_F(DatabaseLayerTest, WritesWhileARecordSetIsOpenOnTheSameAndAnotherConnection) {
    for (int id = 1; id <= 5; ++id) insert(id, "AMOUNT", DbValue::decimal(std::to_string(id)));
    Database other;
    ASSERT_TRUE(other.open(test::test_connection_text())) << other.last_error();

    // This set stays open through the whole loop while a second query and ten updates run beside
    // it.
    auto rs = db().query("SELECT [ID], [AMOUNT] FROM [dbt_values] ORDER BY [ID]");
    auto second = db().query("SELECT COUNT(*) FROM [dbt_values]");
    EXPECT_EQ(second->read_field(1).text(), "5");
    int seen = 0;
    for (; !rs->is_after_last(); rs->move_next()) {
        ++seen;
        // The new amount is worked out from the open set and written to the same row. Amounts 1 to
        // 5 become 10 to 50, so the sum of 150 holds only if each row was read once, with its old
        // value.
        ASSERT_TRUE(db().execute("UPDATE [dbt_values] SET [AMOUNT] = ? WHERE [ID] = ?",
                                 {DbValue::decimal(std::to_string(rs->read_field("AMOUNT").number() * 10)),
                                  rs->read_field("ID").text()}))
            << db().last_error();
        // The row number equals the ID because the IDs start at 1 without gaps. This write must
        // get through too, so the open set may not hold a lock that keeps another connection out.
        ASSERT_TRUE(other.execute("UPDATE [dbt_values] SET [NAME] = ? WHERE [ID] = ?", {"改", seen}))
            << other.last_error();
    }
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(column_texts("SELECT SUM([AMOUNT]) FROM [dbt_values]"), std::vector<std::string>{"150"});
    EXPECT_EQ(column_texts("SELECT COUNT(*) FROM [dbt_values] WHERE [NAME] = ?", {"改"}),
              std::vector<std::string>{"5"});
}

TEST_F(DatabaseLayerTest, AffectedRowsCountMatchedRows) {
    for (int id = 1; id <= 3; ++id) insert(id, "NAME", "同");
    struct Case {
        std::string statement;
        DbParams params;
        long long expected;
    };
    // The second case repeats the first, so it changes no value and still expects 2; MariaDB by
    // default would count changed rows and say 0. The cases build on one another: row 3 can be
    // deleted once, and the next attempt reports 0.
    const std::vector<Case> cases = {
        {"UPDATE [dbt_values] SET [NAME] = ? WHERE [ID] <= ?", {"新", 2}, 2},
        {"UPDATE [dbt_values] SET [NAME] = ? WHERE [ID] <= ?", {"新", 2}, 2},  // values unchanged
        {"UPDATE [dbt_values] SET [NAME] = ? WHERE [ID] = ?", {"新", 99}, 0},
        {"DELETE FROM [dbt_values] WHERE [ID] = ?", {3}, 1},
        {"DELETE FROM [dbt_values] WHERE [ID] = ?", {3}, 0},
        {"INSERT INTO [dbt_values] ([ID]) VALUES (?)", {7}, 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(db().execute(c.statement, c.params)) << db().last_error();
        // Asked for right after its own statement, since the count belongs to the statement that
        // ran last.
        EXPECT_EQ(db().affected_rows(), c.expected) << c.statement;
    }
}

TEST_F(DatabaseLayerTest, EveryConnectionWithTheSameTextCountsMatchedRows) {
    // Later connections with a text already connected once take a shorter
    // road to the server: they count rows as the first one does.
    for (int id = 1; id <= 3; ++id) insert(id, "NAME", "同");
    // The fixture has already connected with this text, so all three rounds are later connections.
    for (int round = 0; round < 3; ++round) {
        platform::Database other;
        ASSERT_TRUE(other.open(test::test_connection_text())) << other.last_error();
        // The rows already hold 同, so an answer of 2 can come only from counting matches.
        ASSERT_TRUE(other.execute("UPDATE [dbt_values] SET [NAME] = ? WHERE [ID] <= ?", {"同", 2}))
            << other.last_error();
        EXPECT_EQ(other.affected_rows(), 2) << round;
    }
}

TEST_F(DatabaseLayerTest, FailedStatementGivesEmptyFailedRecordSetAndFalse) {
    // A failed query still hands back an object, which answers like an empty set; callers may read
    // from it and move in it without a check.
    auto rs = db().query("SELECT [NOPE] FROM [no_such_table] WHERE [X] = ?", {1});
    EXPECT_TRUE(rs->failed());
    EXPECT_TRUE(rs->is_empty());
    EXPECT_TRUE(rs->is_before_first());
    EXPECT_TRUE(rs->is_after_last());
    EXPECT_EQ(rs->read_field("NOPE").text(), "");
    EXPECT_EQ(rs->read_field(1).number(), 0);
    rs->move_first();
    rs->move_next();
    EXPECT_TRUE(rs->is_after_last());
    // The moves above must not have wiped out the message of the failed query.
    EXPECT_FALSE(db().last_error().empty());

    EXPECT_TRUE(db().execute("INSERT INTO [dbt_values] ([ID]) VALUES (?)", {1}));
    // A statement that succeeds clears the message, so an old error cannot be taken for a new one.
    EXPECT_EQ(db().last_error(), "");

    EXPECT_FALSE(db().execute("UPDATE [no_such_table] SET [X] = ?", {1}));
    EXPECT_FALSE(db().last_error().empty());
    EXPECT_FALSE(db().execute("this is no statement"));
    EXPECT_FALSE(db().last_error().empty());
    // A wrong value for a decimal column fails only the statement.
    if (engine() != "sqlite") {
        // Left out on SQLite, which stores a text in a decimal column as it is instead of refusing
        // it.
        EXPECT_FALSE(db().execute("INSERT INTO [dbt_values] ([ID], [AMOUNT]) VALUES (?, ?)", {2, "abc"}));
    }
    // The connection goes on working after the failures, and the table holds just the one row
    // whose insert succeeded.
    auto after = db().query("SELECT [ID] FROM [dbt_values]");
    EXPECT_FALSE(after->failed());
    EXPECT_EQ(after->read_field(1).text(), "1");
    EXPECT_EQ(db().last_error(), "");

    // A database object that was never opened reports failure from both calls, and query() still
    // returns a usable, failed set.
    Database closed;
    EXPECT_FALSE(closed.execute("SELECT 1"));
    EXPECT_TRUE(closed.query("SELECT 1")->failed());
    EXPECT_FALSE(closed.open("DRIVER={No Such Driver};SERVER=nowhere;"));
    EXPECT_FALSE(closed.is_open());
    EXPECT_FALSE(closed.last_error().empty());
}

TEST(DatabaseOpenTest, WrongPasswordOrUnknownDriverFailsWithADiagnostic) {
    std::vector<std::string> texts = {"DRIVER={No Such Driver};SERVER=127.0.0.1;"};
    std::string text = test::test_connection_text();
    size_t password = text.find("PWD=");
    // SQLite has no password to get wrong, so there just the unknown driver is tried.
    if (test::test_engine() != "sqlite" && password != std::string::npos) {
        // Replaces the value between "PWD=" and the next ';' and keeps the rest:
        // "UID=a;PWD=b;X=c;" becomes "UID=a;PWD=wrong;X=c;". It needs a ';' after the password.
        texts.push_back(text.substr(0, password) + "PWD=wrong" + text.substr(text.find(';', password)));
    }
    for (const std::string& t : texts) {
        Database db;
        EXPECT_FALSE(db.open(t)) << t;
        EXPECT_FALSE(db.is_open());
        EXPECT_FALSE(db.last_error().empty()) << t;
    }
    // The unchanged text opens right afterwards, so the failures above were due to what was
    // altered in it.
    Database db;
    ASSERT_TRUE(db.open(text)) << db.last_error();
    EXPECT_EQ(db.last_error(), "");
}

TEST_F(DatabaseLayerTest, ValuesWithQuotesAndStatementTextAreStoredLiterally) {
    // Each value would change the meaning of a statement if it were pasted in: a closing quote
    // with a second command, a bracketed name, a parameter mark, a backslash before a quote,
    // wildcards.
    const std::vector<std::string> values = {"'; drop table list_dishes; --", "[DISHESNAME]", "?", "O'Brien's",
                                             "\\'; --", "%_"};
    for (const std::string& v : values) {
        ASSERT_TRUE(db().execute("INSERT INTO [list_dishes] ([NUMER], [DISHESNAME]) VALUES (?, ?)", {"x", v}))
            << db().last_error();
    }
    // As many rows as values means that the table is still there and that each insert added one
    // row.
    EXPECT_EQ(count("list_dishes"), static_cast<long long>(values.size()));
    for (const std::string& v : values) {
        // Each value must match itself and nothing else; "%_" would find other rows if it were
        // treated as a pattern.
        EXPECT_EQ(column_texts("SELECT [DISHESNAME] FROM [list_dishes] WHERE [DISHESNAME] = ?", {v}),
                  std::vector<std::string>{v});
    }
}

TEST_F(DatabaseLayerTest, BracketsBecomeTheDriversQuotesOutsideLiteralsOnly) {
    insert(1, "NAME", "n");
    // Brackets inside literals have to reach the server unchanged, also after a doubled quote,
    // which does not end its literal.
    auto rs = db().query("SELECT '[x]' AS [V], 'it''s [y]' AS [W], [NAME] FROM [dbt_values] WHERE [NAME] <> '[z]'");
    ASSERT_FALSE(rs->failed()) << db().last_error();
    EXPECT_EQ(rs->read_field("V").text(), "[x]");
    EXPECT_EQ(rs->read_field("W").text(), "it's [y]");
    EXPECT_EQ(rs->read_field("NAME").text(), "n");

    // MariaDB quotes identifiers with backticks, the other two engines with double quotes.
    std::string q = engine() == "mariadb" ? "`" : "\"";
    struct Case {
        std::string in, out;
    };
    // Inside brackets "]]" stands for one "]", so [a]]b] names a]b. A quote character inside a
    // name is doubled. A literal or bracket that is never closed is passed on as written, for the
    // server to judge.
    const std::vector<Case> cases = {
        {"SELECT [A] FROM [t]", "SELECT " + q + "A" + q + " FROM " + q + "t" + q},
        {"SELECT '[x]', [a] FROM [t] WHERE [b] = 'it''s [y]'",
         "SELECT '[x]', " + q + "a" + q + " FROM " + q + "t" + q + " WHERE " + q + "b" + q + " = 'it''s [y]'"},
        {"SELECT '' || [a]", "SELECT '' || " + q + "a" + q},
        {"SELECT [编号]", "SELECT " + q + "编号" + q},
        {"SELECT [a" + q + "b]", "SELECT " + q + "a" + q + q + "b" + q},
        {"SELECT [a]]b]", "SELECT " + q + "a]b" + q},
        {"SELECT 'open [x", "SELECT 'open [x"},
        {"SELECT [unclosed", "SELECT [unclosed"},
    };
    for (const Case& c : cases) EXPECT_EQ(db().translate_identifiers(c.in), c.out) << c.in;
}

TEST_F(DatabaseLayerTest, TransactionsCommitOrRollBack) {
    EXPECT_FALSE(db().in_transaction());
    ASSERT_TRUE(db().begin_transaction()) << db().last_error();
    EXPECT_TRUE(db().in_transaction());
    insert(1, "NAME", "回滚");
    insert(2, "NAME", "回滚");
    // The connection sees its own uncommitted rows, so the zero after the rollback shows that they
    // were taken back, not that they never arrived.
    EXPECT_EQ(count("dbt_values"), 2);
    ASSERT_TRUE(db().rollback()) << db().last_error();
    EXPECT_FALSE(db().in_transaction());
    EXPECT_EQ(count("dbt_values"), 0);

    ASSERT_TRUE(db().begin_transaction());
    insert(3, "NAME", "提交");
    ASSERT_TRUE(db().commit()) << db().last_error();
    // Autocommit is back: a write outside a transaction survives a reconnect.
    insert(4, "NAME", "自动");
    // A new connection shows only what was committed: row 3 by the commit and row 4 by itself.
    // Rows 1 and 2 stay gone.
    db().close();
    ASSERT_TRUE(db().open(test::test_connection_text()));
    EXPECT_EQ(column_texts("SELECT [ID] FROM [dbt_values] ORDER BY [ID]"), (std::vector<std::string>{"3", "4"}));
    // With no transaction open, both calls report false instead of passing as done.
    EXPECT_FALSE(db().commit());
    EXPECT_FALSE(db().rollback());
}

// Two writes that lock two rows in opposite orders at once: the server
// chooses one as the victim of the deadlock, and the shared transaction
// helper runs that one again once the other has committed, so both report
// success and both counted. SQLite admits one writer at a time (its write
// transactions queue up at their begin), so no deadlock can arise there.
TEST_F(DatabaseLayerTest, AWriteThatMeetsADeadlockIsRunAgainAndSucceeds) {
    if (engine() == "sqlite") GTEST_SKIP() << "SQLite admits one writer at a time: no deadlock to meet";
    insert(1, "AMOUNT", DbValue::decimal("0"));
    insert(2, "AMOUNT", DbValue::decimal("0"));
    // Each desk has its own connection, because locks conflict between connections and not within
    // one.
    Database desks[2];
    for (Database& desk : desks) ASSERT_TRUE(desk.open(test::test_connection_text())) << desk.last_error();
    // Makes the deadlock certain instead of a matter of timing: neither desk asks for its second
    // row before both hold their first. It counts down once, so a repeated run must not wait on it
    // again.
    std::latch both_hold_one(2);
    // Each thread touches just its own element, and the totals are read after the join, so no lock
    // is needed.
    int attempts[2] = {0, 0};
    bool done[2] = {false, false};
    auto add_one = [](Database& desk, int id) {
        return desk.execute("UPDATE [dbt_values] SET [AMOUNT]=[AMOUNT]+1 WHERE [ID]=?", {id});
    };
    auto write = [&](int i) {
        done[i] = platform::in_one_transaction(desks[i], true, false, [&] {
            ++attempts[i];
            // Desk 0 takes row 1 and then row 2, desk 1 row 2 and then row 1. This crossing is
            // what creates the deadlock.
            if (!add_one(desks[i], i == 0 ? 1 : 2)) return false;
            // The first run waits until the other desk holds its first row.
            if (attempts[i] == 1) both_hold_one.arrive_and_wait();
            // On the first run this row is held by the other desk, so the call blocks until the
            // server picks its victim.
            return add_one(desks[i], i == 0 ? 2 : 1);
        });
    };
    // The counter may already stand above zero from earlier tests, so only the difference is
    // compared.
    const long long reruns_before = platform::transaction_reruns();
    std::thread other([&] { write(1); });
    write(0);
    // Both writes must have ended before their results are read.
    other.join();
    EXPECT_TRUE(done[0]);
    EXPECT_TRUE(done[1]);
    // One run for the desk that gets through and two for the victim.
    EXPECT_EQ(attempts[0] + attempts[1], 3) << "one of the two writes runs a second time";
    EXPECT_EQ(platform::transaction_reruns() - reruns_before, 1) << "and is counted";
    // Each row gains 1 from each desk. If the victim's first update had survived its failed run,
    // one row would show 3.
    EXPECT_EQ(column_texts("SELECT [AMOUNT] FROM [dbt_values] ORDER BY [ID]"), (std::vector<std::string>{"2", "2"}));
}

// A write that meets a deadlock or serialization failure at every run
// (raised by the server with SQLSTATE 40001, as a victim receives it) is run
// transaction_attempts times, then reported failed once, with nothing of it
// written. A failure of any other kind is reported at once.
TEST_F(DatabaseLayerTest, AWriteThatKeepsMeetingConflictsIsReportedOnce) {
    if (engine() == "sqlite") GTEST_SKIP() << "SQLite raises no serialization failures";
    // Both statements raise SQLSTATE 40001 without a second connection, each in its own engine's
    // procedural syntax; MariaDB also sets error number 1213, the one it gives for a deadlock.
    const std::string conflict =
        engine() == "postgresql"
            ? "DO $$ BEGIN RAISE EXCEPTION 'conflict' USING ERRCODE = '40001'; END $$"
            : "BEGIN NOT ATOMIC SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'conflict'; END";
    // First without the helper, to show the signs it goes by: the SQLSTATE, the conflict flag and
    // the refused commit.
    ASSERT_TRUE(db().begin_transaction());
    EXPECT_FALSE(db().execute(conflict));
    EXPECT_EQ(db().last_sqlstate(), "40001") << db().last_error();
    EXPECT_TRUE(db().transaction_conflicted());
    EXPECT_FALSE(db().commit()) << "a transaction that met a conflict is never committed";
    // Ends this transaction so that the cases below can begin their own.
    db().rollback();

    struct Case {
        const char* name;
        std::string failing_statement;
        int expected_attempts;
    };
    // The first case uses up the whole allowance of runs; the second fails for a reason that
    // running again cannot cure and gets one.
    const Case cases[] = {{"conflict every time", conflict, platform::transaction_attempts},
                          {"ordinary failure", "INSERT INTO [no_such_table] ([ID]) VALUES (1)", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int attempts = 0;
        int reported = 0;
        const long long reruns_before = platform::transaction_reruns();
        const bool done = platform::in_one_transaction(db(), true, false, [&] {
            ++attempts;
            // The row carries the number of the run as its ID, so a row that outlived any rollback
            // would show in the count below.
            if (!db().execute("INSERT INTO [dbt_values] ([ID], [NAME]) VALUES (?, ?)", {attempts, "未提交"}))
                return false;
            const bool written = db().execute(c.failing_statement);
            // After a conflict the steps go on as if nothing had happened (as
            // a step that tolerates a failed statement would): the
            // transaction is rolled back and run again all the same.
            return c.expected_attempts > 1 || written;
        });
        if (!done) ++reported;
        EXPECT_EQ(reported, 1);
        EXPECT_EQ(attempts, c.expected_attempts);
        // The first run is not a rerun: the ordinary failure adds 0, and the repeated conflict one
        // less than its attempts.
        EXPECT_EQ(platform::transaction_reruns() - reruns_before, c.expected_attempts - 1);
        EXPECT_EQ(count("dbt_values"), 0);
        db().execute("DELETE FROM [dbt_values]");
    }
}

// The observer of written statements hears, on its own thread only, every
// statement that execute() ran successfully inside a transaction, as it was
// given: not queries, not failed statements, not writes outside a
// transaction, not another thread's.
TEST_F(DatabaseLayerTest, TheWrittenStatementObserverHearsTheWritesOfTransactionsOnItsThread) {
    std::vector<std::string> heard;
    // The callback refers to a local vector, so it has to be removed before this test ends.
    platform::observe_written_statements_on_this_thread(
        [&](const std::string& statement) { heard.push_back(statement); });
    const std::string outside = "INSERT INTO [dbt_values] ([ID]) VALUES (1)";
    const std::string inside = "UPDATE [dbt_values] SET [AMOUNT]=3 WHERE [ID]=1";
    // Also creates the row that the later updates hit; being outside a transaction, it must not be
    // heard.
    ASSERT_TRUE(db().execute(outside)) << db().last_error();
    ASSERT_TRUE(db().begin_transaction());
    EXPECT_TRUE(db().execute(inside)) << db().last_error();
    EXPECT_FALSE(db().query("SELECT [ID] FROM [dbt_values]")->failed());
    // Placed last before the rollback because in PostgreSQL a failed statement makes the
    // transaction refuse further ones.
    EXPECT_FALSE(db().execute("INSERT INTO [no_such_table] ([ID]) VALUES (1)"));
    // The update was heard although it is undone here: the observer reports statements that ran,
    // not ones that were committed.
    EXPECT_TRUE(db().rollback());
    Database other;
    ASSERT_TRUE(other.open(test::test_connection_text())) << other.last_error();
    // Started after the rollback, which has released the lock on row 1; otherwise this update of
    // the same row would wait.
    std::thread([&] {
        ASSERT_TRUE(other.begin_transaction());
        EXPECT_TRUE(other.execute(inside)) << other.last_error();
        EXPECT_TRUE(other.rollback());
    }).join();
    platform::observe_written_statements_on_this_thread(nullptr);
    // The same write once more, now with the observer removed.
    ASSERT_TRUE(db().begin_transaction());
    EXPECT_TRUE(db().execute(inside)) << db().last_error();
    EXPECT_TRUE(db().rollback());
    // The update ran three times inside a transaction, and one entry is expected: the run on this
    // thread while the observer was set.
    EXPECT_EQ(heard, std::vector<std::string>{inside});
}

// A handler started by pending window events would run its statements on
// another connection against the locks this transaction holds: the events
// wait until the transaction has ended (by commit, rollback or closing).
TEST_F(DatabaseLayerTest, WindowEventsWaitWhileATransactionIsOpen) {
    struct Case {
        const char* name;
        std::function<void(platform::Database&)> end;
    };
    const Case cases[] = {{"commit", [](platform::Database& db) { EXPECT_TRUE(db.commit()); }},
                          {"rollback", [](platform::Database& db) { EXPECT_TRUE(db.rollback()); }},
                          {"close", [](platform::Database& db) { db.close(); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The close case leaves the connection shut, so a case after it has to open it again.
        if (!db().is_open()) {
            ASSERT_TRUE(db().open(test::test_connection_text())) << db().last_error();
        }
        bool ran = false;
        // Due at once, so it would fire at the next round of event processing; that it does not is
        // the effect of the open transaction.
        QTimer::singleShot(0, [&ran] { ran = true; });
        ASSERT_TRUE(db().begin_transaction()) << db().last_error();
        insert(1, "NAME", "x");
        platform::process_events();
        EXPECT_FALSE(ran);
        c.end(db());
        platform::process_events();
        // The event was held back and not lost: the first round after the end delivers it.
        EXPECT_TRUE(ran);
    }
}

TEST_F(DatabaseLayerTest, ClosingTheConnectionReleasesItsRecordSets) {
    insert(1, "NAME", "x");
    // Kept alive across the close, to show that a record set whose connection has gone can still
    // be called.
    auto rs = db().query("SELECT [NAME] FROM [dbt_values]");
    ASSERT_EQ(rs->read_field(1).text(), "x");
    db().close();
    EXPECT_FALSE(db().is_open());
    EXPECT_TRUE(rs->is_after_last());
    EXPECT_TRUE(rs->read_field(1).is_null());
    // move_first would normally ask the database again; with the connection closed, both moves
    // have to come back without harm.
    rs->move_first();
    rs->move_next();
    // Destroyed after its connection was closed and before the object is opened again, so
    // releasing it must not depend on the old connection.
    rs.reset();
    ASSERT_TRUE(db().open(test::test_connection_text())) << db().last_error();
    EXPECT_FALSE(db().dbms_name().empty());
}

// Many rows in one call through parameter arrays: every kind, NULLs in
// every column, texts the statement or a driver could mistake, and texts
// longer than a bound buffer's usual size all arrive as single inserts would
// store them.
TEST_F(DatabaseLayerTest, ParameterSetsStoreEveryRowAsSingleInsertsWould) {
    const std::string statement =
        "INSERT INTO [dbt_values] ([ID], [NAME], [AMOUNT], [D], [TS], [REAL_VALUE], [NOTE]) VALUES (?,?,?,?,?,?,?)";
    struct Case {
        const char* what;
        std::vector<DbParams> rows;
    };
    // 5003 bytes in UTF-8. The Chinese character at the end shows whether the last bytes arrived
    // and were read as one character.
    const std::string long_text = std::string(5000, 'x') + "尾";
    // A column of NULLs gives no value from which to take a type for the array, and NOTE with a
    // text in one row and an integer in the next gives two. Both must still store what single
    // inserts do.
    const std::vector<Case> cases = {
        {"every kind and NULLs",
         {{1, "菜品 'a' \"b\" [c] ?", DbValue::decimal("-12.3456"), DbValue::date("2012-3-5"),
           DbValue::timestamp("2012-03-05 14:07:09"), DbValue::real(2.5), "\t\\\r\n换行"},
          {2, DbValue(), DbValue(), DbValue(), DbValue(), DbValue(), DbValue()},
          {3, "", DbValue::decimal("7"), DbValue::date("2026-12-31"), DbValue::timestamp("2026-12-31 23:59:59"),
           DbValue::real(-0.125), long_text}}},
        {"a column of NULLs only",
         {{1, DbValue(), DbValue::decimal("1.5"), DbValue(), DbValue(), DbValue(), DbValue()},
          {2, DbValue(), DbValue::decimal("100"), DbValue(), DbValue(), DbValue(), DbValue()}}},
        {"a column of two kinds",
         {{1, "x", DbValue::decimal("1"), DbValue(), DbValue(), DbValue(), "n"},
          {2, "y", DbValue::decimal("2"), DbValue(), DbValue(), DbValue(), DbValue::integer(5)}}},
        {"one row", {{9, "一", DbValue::decimal("0.3"), DbValue(), DbValue(), DbValue(), DbValue()}}},
    };
    const char* read_back = "SELECT [ID], [NAME], [AMOUNT], [D], [TS], [REAL_VALUE], [NOTE] FROM [dbt_values] ORDER BY [ID]";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db().execute("DELETE FROM [dbt_values]"));
        // The rows go in one at a time first; what is read back then is the standard for the
        // array, so no engine's own text forms need to be written down here.
        for (const auto& row : c.rows) ASSERT_TRUE(db().execute(statement, row)) << db().last_error();
        std::vector<std::string> expected;
        // Kind and text are compared together, because a NULL and an empty text both read as ""
        // and differ only in kind.
        auto single = db().query(read_back);
        for (; !single->is_after_last(); single->move_next())
            for (int i = 1; i <= 7; ++i)
                expected.push_back(std::to_string(static_cast<int>(single->read_field(i).kind())) + ":" +
                                   single->read_field(i).text());
        // Releases the set before its table is emptied and filled again.
        single.reset();
        ASSERT_TRUE(db().execute("DELETE FROM [dbt_values]"));
        DbParams values;
        // The sets lie one after another in a single flat list: three rows of seven values make
        // 21, with row 2 starting at index 7.
        for (const auto& row : c.rows) values.insert(values.end(), row.begin(), row.end());
        // The 7 says how many values make up one set and has to equal the number of parameter
        // marks.
        ASSERT_TRUE(db().execute_sets(statement, 7, values)) << db().last_error();
        std::vector<std::string> actual;
        auto sets = db().query(read_back);
        for (; !sets->is_after_last(); sets->move_next())
            for (int i = 1; i <= 7; ++i)
                actual.push_back(std::to_string(static_cast<int>(sets->read_field(i).kind())) + ":" +
                                 sets->read_field(i).text());
        EXPECT_EQ(actual, expected);
        // Two empty results would also be equal; the size shows that all rows were really read.
        EXPECT_EQ(actual.size(), c.rows.size() * 7);
    }
}

// A set that fails in the middle of an array is reported, and inside a
// transaction nothing of the array stays.
TEST_F(DatabaseLayerTest, AFailedParameterSetIsReportedAndRollsBackWithItsTransaction) {
    db().execute("DROP TABLE IF EXISTS [dbt_keys]");
    // The primary key is what lets one set in the middle fail.
    ASSERT_TRUE(db().execute("CREATE TABLE [dbt_keys] ([K] INTEGER NOT NULL PRIMARY KEY, [V] VARCHAR(20))"))
        << db().last_error();
    DbParams values;
    // The fourth set repeats key 2, so valid sets stand both before and after the one that fails.
    for (int k : {1, 2, 3, 2, 5, 6}) {
        values.push_back(k);
        values.push_back("值" + std::to_string(k));
    }
    ASSERT_TRUE(db().begin_transaction()) << db().last_error();
    // Twelve values in sets of two make six rows. The call has to report failure although some of
    // the sets are valid in themselves.
    EXPECT_FALSE(db().execute_sets("INSERT INTO [dbt_keys] ([K], [V]) VALUES (?,?)", 2, values));
    EXPECT_FALSE(db().last_error().empty());
    ASSERT_TRUE(db().rollback()) << db().last_error();
    EXPECT_EQ(count("dbt_keys"), 0);
    // Twelve values also divide evenly by 3, but the statement has two marks, so the call must be
    // refused.
    EXPECT_FALSE(db().execute_sets("INSERT INTO [dbt_keys] ([K], [V]) VALUES (?,?)", 3, values));
    // The fixture drops only its own table, so this one is removed here.
    db().execute("DROP TABLE IF EXISTS [dbt_keys]");
}

// Every SQLite connection syncs each commit to the disk (synchronous=FULL),
// whatever the connection text or the driver's default says, and keeps the
// rollback journal (a backup copies the database file alone).
TEST(DatabaseOpenTest, SqliteConnectionsSyncEveryCommitAndKeepTheRollbackJournal) {
    if (test::test_engine() != "sqlite") GTEST_SKIP() << "a setting of the embedded database";
    const std::string text = test::test_connection_text();
    const size_t sync = text.find("SyncPragma=");
    ASSERT_NE(sync, std::string::npos) << text;
    // Cuts the setting out from its name up to and including the next ';', so
    // "A=1;SyncPragma=FULL;B=2;" leaves "A=1;B=2;". The cases can then add their own value at the
    // end.
    const std::string without = text.substr(0, sync) + text.substr(text.find(';', sync) + 1);
    struct Case {
        const char* what;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"the driver's default (NORMAL)", without},
        {"NORMAL asked for", without + "SyncPragma=NORMAL;"},
        {"OFF asked for", without + "SyncPragma=OFF;"},
    };
    for (const Case& c : cases) {
        Database db;
        ASSERT_TRUE(db.open(c.text)) << c.what << ": " << db.last_error();
        auto synchronous = db.query("PRAGMA synchronous;");
        ASSERT_FALSE(synchronous->failed()) << db.last_error();
        // In SQLite 2 stands for FULL; 1 would be NORMAL and 0 OFF.
        EXPECT_EQ(synchronous->read_field(1).text(), "2") << c.what;
        synchronous.reset();
        auto journal = db.query("PRAGMA journal_mode;");
        ASSERT_FALSE(journal->failed()) << db.last_error();
        // "delete" is SQLite's rollback journal, removed at the end of each transaction. In "wal"
        // mode, committed data can still sit in a separate file.
        EXPECT_EQ(journal->read_field(1).text(), "delete") << c.what;
    }
}

}  // namespace
