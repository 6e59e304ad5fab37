// The seating and table status model against the real database: the meal
// period rule, the conflict check, and every status transition of the four
// service tables with its guard (a row that another workstation changed in
// the meantime stays as that workstation left it).
#include "service/seating_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/globals.h"
#include "tests/support/seating_rows.h"
#include "tests/support/window_test.h"

using platform::Database;
using platform::DbValue;

namespace {

// The rows are brace-initialised by position: name, status, serial, main table. In the cases below
// status K is a free table with no serial, D a booked one, O one in use and A one joined to
// another table. The main table is filled in for A rows and empty for the others. The defaulted
// comparison covers all four fields, so EXPECT_EQ on two vectors checks whole rows in order.
struct TableRow {
    std::string name;
    std::string status;
    std::string serial;
    std::string main_table;
    bool operator==(const TableRow&) const = default;
};

// GoogleTest picks this operator up through argument-dependent lookup and prints rows as text;
// without it a failed comparison would show raw bytes. A booked table prints as 1号桌
// D/201203050701/ with nothing after the last slash, because it has no main table.
std::ostream& operator<<(std::ostream& out, const TableRow& r) {
    return out << r.name << " " << r.status << "/" << r.serial << "/" << r.main_table;
}

// Holds just the columns that show whether a transition hit the right seating. In the cases below
// D is booked, O is open, T is cancelled or left, and W is settled. Other columns, such as the
// waiter or the amounts, are read one at a time with field().
struct SeatingRow {
    std::string serial;
    std::string table;
    std::string status;
    bool operator==(const SeatingRow&) const = default;
};

// Prints a seating as serial@table status, for example 201203050701@1号桌 O, so a failed vector
// comparison can be read directly.
std::ostream& operator<<(std::ostream& out, const SeatingRow& r) {
    return out << r.serial << "@" << r.table << " " << r.status;
}

// The database handle and the fake user interface come from the base fixture. The helpers here
// insert rows directly and read them back as text, which lets a test start from a state the
// service functions would refuse to produce. Several tests compare the full content of a table, so
// they depend on finding only the rows they added themselves.
class SeatingModelTest : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        // A fatal assertion inside the base SetUp ends only that function, not this one. Without
        // this check the override would carry on and use members the base may not have set up.
        if (HasFatalFailure()) return;
        // The clock stands still at an evening time, which matches the default date and period of
        // the helpers below. The single-digit month, day, minute and second make padded and
        // unpadded text differ: this moment is 2012-3-5 as a sitting date but 2012-03-05 18:07:09
        // as a stamp.
        ui.clock.moment = QDateTime(QDate(2012, 3, 5), QTime(18, 7, 9));
    }

    void add_table(const TableRow& row) {
        test::add_dining_table(db(), {row.name, row.status, row.serial, row.main_table});
    }
    std::vector<TableRow> tables() {
        std::vector<TableRow> rows;
        // Sorting by ID returns the rows in the order they were inserted, so expected lists can be
        // written in the order of the add_table calls. Without the sort the database could return
        // them in another order and the vector comparison would fail.
        auto rs = db().query("select [CATEGORY],[STATUS],[SERIALNUM],[PACATEGORY] from list_xedesk_cate order by [ID];");
        for (; !rs->is_after_last(); rs->move_next())
            rows.push_back({rs->read_field("CATEGORY").text(), rs->read_field("STATUS").text(),
                            rs->read_field("SERIALNUM").text(), rs->read_field("PACATEGORY").text()});
        return rows;
    }

    // Date and period default to the sitting of the fixture's clock, so a test that names neither
    // gets a seating for this evening. The waiter is the same for each row added here, which later
    // lets a test detect a transition that wrote its own waiter into the wrong row.
    long long add_seating(const SeatingRow& row, const std::string& date = "2012-3-5",
                          const std::string& period = "晚上") {
        // EXPECT is needed here because the ASSERT macros return without a value and so do not
        // compile in a function that returns one. The date is bound as a date value, the other
        // columns as plain text.
        EXPECT_TRUE(db().execute(
            "insert into list_booking_desk ([SERIALNUM],[CATEGORY],[STATUS],[BODATE],[NOONCAT],[WAITER]) "
            "values (?,?,?,?,?,?);",
            {row.serial, row.table, row.status, DbValue::date(date), period, "张三"}))
            << db().last_error();
        return last_id("list_booking_desk");
    }
    std::vector<SeatingRow> seatings() {
        std::vector<SeatingRow> rows;
        auto rs = db().query("select [SERIALNUM],[CATEGORY],[STATUS] from list_booking_desk order by [ID];");
        for (; !rs->is_after_last(); rs->move_next())
            rows.push_back({rs->read_field("SERIALNUM").text(), rs->read_field("CATEGORY").text(),
                            rs->read_field("STATUS").text()});
        return rows;
    }

    // The seating's own table goes to PACATEGORY and the table added to it to SOCATEGORY. Both are
    // plain strings next to each other, so swapping them compiles but makes the join stand for the
    // opposite table.
    long long add_join(const std::string& serial, const std::string& main_table, const std::string& joined,
                       const std::string& status, const std::string& date = "2012-3-5",
                       const std::string& period = "晚上") {
        EXPECT_TRUE(db().execute(
            "insert into list_booking_desk_add ([SERIALNUM],[PACATEGORY],[SOCATEGORY],[STATUS],[BODATE],[NOONCAT]) "
            "values (?,?,?,?,?,?);",
            {serial, main_table, joined, status, DbValue::date(date), period}))
            << db().last_error();
        return last_id("list_booking_desk_add");
    }

    // Price, total and discounted amount are fixed to fit the default quantity: 2 at 10 gives 20.
    // They do not follow the quantity argument, so a test that passes another quantity should look
    // at BNUMER rather than at the totals. The kind is left to the support helper's default, which
    // the return test below addresses as A.
    long long add_item(const std::string& serial, const std::string& table, const std::string& status,
                       const std::string& quantity = "2", const std::string& checkout = "N") {
        test::add_seating_item(db(), {.serial = serial,
                                      .table = table,
                                      .status = status,
                                      .category = "热菜",
                                      .name = "鱼香肉丝",
                                      .price = "10",
                                      .quantity = quantity,
                                      .total = "20",
                                      .discount = "1",
                                      .discounted = "20",
                                      .checkout = checkout});
        return last_id("list_booking_desk_grd");
    }

    // Relies on IDs growing with each insert and on nothing else inserting in between, so it must
    // be called straight after the insert it belongs to. The table name is joined into the text
    // because an SQL placeholder can stand for a value but not for a name.
    long long last_id(const std::string& table) {
        auto rs = db().query("select max([ID]) as [N] from " + table + ";");
        return static_cast<long long>(rs->read_field("N").number());
    }
    // One field of a row by ID, as text.
    std::string field(const std::string& table, long long id, const std::string& column) {
        // The column is read by position, counted from 1, since its name varies with the argument.
        // The row has to exist: the result is read without first checking that one was found.
        auto rs = db().query("select [" + column + "] from " + table + " where [ID]=?;", {DbValue::integer(id)});
        return rs->read_field(1).text();
    }
    // Two calls for the same table give parallel lists, because both are sorted by ID: element 0
    // of the statuses and element 0 of the serials belong to the same row. The transition tests
    // use this to check several columns of all rows.
    std::vector<std::string> column(const std::string& table, const std::string& name) {
        std::vector<std::string> values;
        auto rs = db().query("select [" + name + "] from " + table + " order by [ID];");
        for (; !rs->is_after_last(); rs->move_next()) values.push_back(rs->read_field(1).text());
        return values;
    }
};

// ---------------------------------------------------------------- meal period and text forms

TEST_F(SeatingModelTest, MealPeriodTurnsToEveningAtOnePm) {
    struct Case {
        QTime time;
        std::string period;
    };
    // The cases close in on the boundary from both sides: 12:59:59 still counts as noon and 13:00
    // is already evening. Midnight and nine in the morning count as noon too, so there are two
    // periods and no separate morning.
    const std::vector<Case> cases = {
        {QTime(0, 0), "中午"},   {QTime(9, 0), "中午"},   {QTime(12, 0), "中午"},
        {QTime(12, 59, 59), "中午"}, {QTime(13, 0), "晚上"}, {QTime(23, 59), "晚上"},
    };
    for (const auto& c : cases) {
        // The first function takes no argument and reads the clock, so the clock must be moved
        // before the call. The second gets only the hour, 12 for 12:59:59, and has to give the
        // same answer; a rule that looked at minutes would break that agreement.
        ui.clock.moment = QDateTime(QDate(2012, 3, 5), c.time);
        EXPECT_EQ(service::current_meal_period(), c.period) << c.time.toString().toStdString();
        EXPECT_EQ(service::meal_period_at_hour(c.time.hour()), c.period) << c.time.hour();
    }
}

TEST_F(SeatingModelTest, BookedTimeAndTodayAreUnpadded) {
    struct Case {
        QDateTime moment;
        std::string time, today;
    };
    // Values below ten show the missing zero: 9:05 becomes 9:5 and midnight becomes 0:0. The
    // second case has two digits throughout and so comes out the same in padded form. The exact
    // form matters because a sitting is matched by its text, as the next test shows.
    const std::vector<Case> cases = {
        {QDateTime(QDate(2012, 3, 5), QTime(9, 5)), "9:5", "2012-3-5"},
        {QDateTime(QDate(2012, 11, 25), QTime(18, 30)), "18:30", "2012-11-25"},
        {QDateTime(QDate(2013, 1, 1), QTime(0, 0)), "0:0", "2013-1-1"},
    };
    for (const auto& c : cases) {
        // today_text reads the clock while booked_time_text formats the moment it is given, so the
        // clock is set to the same moment to check both in one pass.
        ui.clock.moment = c.moment;
        EXPECT_EQ(service::booked_time_text(c.moment), c.time);
        EXPECT_EQ(service::today_text(), c.today);
    }
}

TEST_F(SeatingModelTest, CurrentSittingNeedsTodayAndTheCurrentPeriod) {
    // One minute before the change of period, so the noon sitting is current and the evening
    // sitting of the same day is not yet.
    ui.clock.moment = QDateTime(QDate(2012, 3, 5), QTime(12, 59));
    EXPECT_TRUE(service::is_current_sitting("2012-3-5", "中午"));
    EXPECT_FALSE(service::is_current_sitting("2012-3-5", "晚上"));
    EXPECT_FALSE(service::is_current_sitting("2012-3-6", "中午"));
    // Same day and period as the first check, yet refused: the date is compared as text and has to
    // be in the unpadded form that today_text returns. A caller passing a zero-padded date would
    // find no sitting current.
    EXPECT_FALSE(service::is_current_sitting("2012-03-05", "中午"));
}

// ---------------------------------------------------------------- conflict check

TEST_F(SeatingModelTest, TableIsTakenByALiveSeatingOrAnActiveJoinAtThatSitting) {
    // The stored rows stay at one sitting while the checked date and period vary, so each false
    // result can be traced to a single difference. Seatings in D or O and joins in A block the
    // table; T and W release it in both tables. For example, a D row for the evening of 2012-3-5
    // blocks neither noon that day nor the evening of 2012-3-6.
    struct Case {
        const char* what;
        std::string seating_status;  // "" = no seating row
        std::string join_status;     // "" = no join row
        std::string date, period;    // checked sitting
        bool taken;
    };
    // The rows stand at 2012-3-5 晚上 on table 8号桌 (as main table or as the
    // joined table of 1号桌).
    const std::vector<Case> cases = {
        {"booked main table", "D", "", "2012-3-5", "晚上", true},
        {"open main table", "O", "", "2012-3-5", "晚上", true},
        {"cancelled seating", "T", "", "2012-3-5", "晚上", false},
        {"settled seating", "W", "", "2012-3-5", "晚上", false},
        {"booked, other date", "D", "", "2012-3-6", "晚上", false},
        {"booked, other period", "D", "", "2012-3-5", "中午", false},
        {"active join", "", "A", "2012-3-5", "晚上", true},
        {"removed join", "", "T", "2012-3-5", "晚上", false},
        {"settled join", "", "W", "2012-3-5", "晚上", false},
        {"active join, other date", "", "A", "2012-3-4", "晚上", false},
        {"active join, other period", "", "A", "2012-3-5", "中午", false},
        {"nothing", "", "", "2012-3-5", "晚上", false},
    };
    for (const auto& c : cases) {
        // Both tables are emptied on each pass, since a live row left from an earlier case would
        // make a later case report the table as taken. ASSERT stops the test if that fails,
        // because the remaining cases would then mean nothing.
        ASSERT_TRUE(db().execute("delete from list_booking_desk;"));
        ASSERT_TRUE(db().execute("delete from list_booking_desk_add;"));
        if (!c.seating_status.empty()) add_seating({"201203050701", "8号桌", c.seating_status});
        // The checked table is the joined one here, with 1号桌 as its main table. No seating row
        // exists for it, so a positive answer can come only from the join.
        if (!c.join_status.empty()) add_join("201203050702", "1号桌", "8号桌", c.join_status);
        EXPECT_EQ(service::is_table_taken(db(), "8号桌", c.date, c.period), c.taken) << c.what;
        // A table with no rows has to stay free in each case. This catches a check that matches on
        // date and period but forgets the table name.
        EXPECT_FALSE(service::is_table_taken(db(), "9号桌", c.date, c.period)) << c.what;
    }
}

TEST_F(SeatingModelTest, LiveStatusOfTheDiningTableIsNotConsulted) {
    // The table is in use right now, but the dining table row carries neither date nor period and
    // so cannot answer for a given sitting. Only seatings and joins count, and there are none, so
    // the table is not taken.
    add_table({"8号桌", "O", "201203050799", ""});
    EXPECT_FALSE(service::is_table_taken(db(), "8号桌", "2012-3-5", "晚上"));
}

TEST_F(SeatingModelTest, TakenMessageNamesTableDateAndPeriod) {
    EXPECT_EQ(service::table_taken_message("8号桌", "2012-3-5", "晚上"),
              "您好，席桌[8号桌]在2012-3-5晚上不为空置状态，请核对后再继续，谢谢！");
    service::show_table_taken(nullptr, "预订席桌", "8号桌", "2012-3-5", "晚上");
    // ASSERT is needed because the lines below dereference the pointer. If no dialog was recorded
    // the test ends here instead of crashing.
    ASSERT_NE(ui.dialogs.last(), nullptr);
    EXPECT_EQ(ui.dialogs.last()->title, "预订席桌");
    EXPECT_EQ(ui.dialogs.last()->text, "您好，席桌[8号桌]在2012-3-5晚上不为空置状态，请核对后再继续，谢谢！");
    EXPECT_EQ(ui.dialogs.last()->icon, platform::MessageIcon::Information);
    EXPECT_EQ(ui.dialogs.last()->buttons, platform::MessageButtons::Ok);
}

// ---------------------------------------------------------------- dining tables

TEST_F(SeatingModelTest, DiningTableTransitionsAndTheirGuards) {
    // The step lambdas below capture this and the next string by reference. That holds because
    // they run inside this test, while both strings still exist.
    const std::string S = "201203050701";   // the seating acted on
    const std::string X = "201203050799";   // another workstation's seating
    using Step = std::function<bool(Database&)>;
    // Each case loads the rows in before, runs one step and compares the whole table with after. A
    // true result means that a row met the guard, not that its text changed: a later order on an
    // open table returns true with identical rows before and after.
    struct Case {
        const char* what;
        std::vector<TableRow> before;
        Step step;
        bool took_effect;
        std::vector<TableRow> after;
    };
    // Joined tables are matched by serial and main table together. In the settling case 2号桌
    // (serial S, main 1号桌) is freed, while 6号桌 with the same serial but main 9号桌 stays. Settling
    // accepts a main table in D or O, cancelling only one in D. An edited booking gives its joined
    // tables a new serial and main table, a table change only a new main table. take_free_table
    // needs a K row and refuses an empty status or A as the new one.
    const std::vector<Case> cases = {
        {"booking marks a free table",
         {{"1号桌", "K", "", ""}, {"2号桌", "K", "", ""}},
         [&](Database& d) { return service::mark_table_booked(d, "1号桌", S); },
         true,
         {{"1号桌", "D", S, ""}, {"2号桌", "K", "", ""}}},
        {"booking leaves a table in use",
         {{"1号桌", "O", X, ""}},
         [&](Database& d) { return service::mark_table_booked(d, "1号桌", S); },
         false,
         {{"1号桌", "O", X, ""}}},
        {"booking leaves a joined table",
         {{"1号桌", "A", X, "5号桌"}},
         [&](Database& d) { return service::mark_table_booked(d, "1号桌", S); },
         false,
         {{"1号桌", "A", X, "5号桌"}}},
        {"join window joins a free table",
         {{"2号桌", "K", "", ""}},
         [&](Database& d) { return service::join_table_to(d, "2号桌", S, "1号桌"); },
         true,
         {{"2号桌", "A", S, "1号桌"}}},
        {"join window leaves a booked table",
         {{"2号桌", "D", X, ""}},
         [&](Database& d) { return service::join_table_to(d, "2号桌", S, "1号桌"); },
         false,
         {{"2号桌", "D", X, ""}}},
        {"order opens a free table",
         {{"1号桌", "K", "", ""}},
         [&](Database& d) { return service::mark_table_in_use(d, "1号桌", S); },
         true,
         {{"1号桌", "O", S, ""}}},
        {"order opens the seating's booked table",
         {{"1号桌", "D", S, ""}},
         [&](Database& d) { return service::mark_table_in_use(d, "1号桌", S); },
         true,
         {{"1号桌", "O", S, ""}}},
        {"later order on the seating's open table",
         {{"1号桌", "O", S, ""}},
         [&](Database& d) { return service::mark_table_in_use(d, "1号桌", S); },
         true,
         {{"1号桌", "O", S, ""}}},
        {"order never takes another seating's booked table",
         {{"1号桌", "D", X, ""}},
         [&](Database& d) { return service::mark_table_in_use(d, "1号桌", S); },
         false,
         {{"1号桌", "D", X, ""}}},
        {"order never takes another seating's open table",
         {{"1号桌", "O", X, ""}},
         [&](Database& d) { return service::mark_table_in_use(d, "1号桌", S); },
         false,
         {{"1号桌", "O", X, ""}}},
        {"order never takes a joined table",
         {{"1号桌", "A", S, "5号桌"}},
         [&](Database& d) { return service::mark_table_in_use(d, "1号桌", S); },
         false,
         {{"1号桌", "A", S, "5号桌"}}},
        {"settling frees the main table and its joined tables only",
         {{"1号桌", "O", S, ""}, {"2号桌", "A", S, "1号桌"}, {"3号桌", "A", X, "4号桌"}, {"4号桌", "O", X, ""},
          {"6号桌", "A", S, "9号桌"}},
         [&](Database& d) { return service::free_seating_tables(d, S, "1号桌"); },
         true,
         {{"1号桌", "K", "", ""}, {"2号桌", "K", "", ""}, {"3号桌", "A", X, "4号桌"}, {"4号桌", "O", X, ""},
          {"6号桌", "A", S, "9号桌"}}},
        {"leaving frees a booked main table",
         {{"1号桌", "D", S, ""}},
         [&](Database& d) { return service::free_seating_tables(d, S, "1号桌"); },
         true,
         {{"1号桌", "K", "", ""}}},
        {"settling leaves the table another seating took meanwhile",
         {{"1号桌", "O", X, ""}},
         [&](Database& d) { return service::free_seating_tables(d, S, "1号桌"); },
         false,
         {{"1号桌", "O", X, ""}}},
        {"cancelling frees the booked main table and its joined tables",
         {{"1号桌", "D", S, ""}, {"2号桌", "A", S, "1号桌"}, {"3号桌", "A", X, "4号桌"}},
         [&](Database& d) { return service::free_booking_tables(d, S, "1号桌"); },
         true,
         {{"1号桌", "K", "", ""}, {"2号桌", "K", "", ""}, {"3号桌", "A", X, "4号桌"}}},
        {"cancelling leaves a main table in use",
         {{"1号桌", "O", S, ""}},
         [&](Database& d) { return service::free_booking_tables(d, S, "1号桌"); },
         false,
         {{"1号桌", "O", S, ""}}},
        {"edited booking frees its old booked table",
         {{"1号桌", "D", S, ""}},
         [&](Database& d) { return service::free_booked_table(d, "1号桌", S); },
         true,
         {{"1号桌", "K", "", ""}}},
        {"edited booking leaves its old table once opened",
         {{"1号桌", "O", S, ""}},
         [&](Database& d) { return service::free_booked_table(d, "1号桌", S); },
         false,
         {{"1号桌", "O", S, ""}}},
        {"joined tables follow an edited booking",
         {{"2号桌", "A", S, "1号桌"}, {"3号桌", "A", X, "1号桌"}},
         [&](Database& d) { return service::repoint_joined_tables(d, S, "1号桌", "201203050702", "5号桌"); },
         true,
         {{"2号桌", "A", "201203050702", "5号桌"}, {"3号桌", "A", X, "1号桌"}}},
        {"deleting a join frees the table joined to this seating",
         {{"2号桌", "A", S, "1号桌"}},
         [&](Database& d) { return service::free_joined_table(d, "2号桌", S, "1号桌"); },
         true,
         {{"2号桌", "K", "", ""}}},
        {"deleting a join leaves a table joined to another seating",
         {{"2号桌", "A", X, "4号桌"}},
         [&](Database& d) { return service::free_joined_table(d, "2号桌", S, "1号桌"); },
         false,
         {{"2号桌", "A", X, "4号桌"}}},
        {"table change frees the old open table",
         {{"1号桌", "O", S, ""}},
         [&](Database& d) { return service::free_table(d, "1号桌", S); },
         true,
         {{"1号桌", "K", "", ""}}},
        {"table change frees the old booked table",
         {{"1号桌", "D", S, ""}},
         [&](Database& d) { return service::free_table(d, "1号桌", S); },
         true,
         {{"1号桌", "K", "", ""}}},
        {"table change leaves a table another seating holds",
         {{"1号桌", "O", X, ""}},
         [&](Database& d) { return service::free_table(d, "1号桌", S); },
         false,
         {{"1号桌", "O", X, ""}}},
        {"joined tables follow a table change",
         {{"2号桌", "A", S, "1号桌"}, {"3号桌", "A", S, "1号桌"}, {"4号桌", "A", X, "1号桌"}},
         [&](Database& d) { return service::move_joined_tables_to(d, S, "1号桌", "5号桌"); },
         true,
         {{"2号桌", "A", S, "5号桌"}, {"3号桌", "A", S, "5号桌"}, {"4号桌", "A", X, "1号桌"}}},
        {"new table of a change takes the old status O",
         {{"5号桌", "K", "", ""}},
         [&](Database& d) { return service::take_free_table(d, "5号桌", S, "O"); },
         true,
         {{"5号桌", "O", S, ""}}},
        {"new table of a change takes the old status D",
         {{"5号桌", "K", "", ""}},
         [&](Database& d) { return service::take_free_table(d, "5号桌", S, "D"); },
         true,
         {{"5号桌", "D", S, ""}}},
        {"new table is never given an empty status",
         {{"5号桌", "K", "", ""}},
         [&](Database& d) { return service::take_free_table(d, "5号桌", S, ""); },
         false,
         {{"5号桌", "K", "", ""}}},
        {"new table is never given the joined status",
         {{"5号桌", "K", "", ""}},
         [&](Database& d) { return service::take_free_table(d, "5号桌", S, "A"); },
         false,
         {{"5号桌", "K", "", ""}}},
        {"new table taken meanwhile stays with its seating",
         {{"5号桌", "O", X, ""}},
         [&](Database& d) { return service::take_free_table(d, "5号桌", S, "O"); },
         false,
         {{"5号桌", "O", X, ""}}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(db().execute("delete from list_xedesk_cate;"));
        for (const auto& row : c.before) add_table(row);
        // The database error is added to the message so that a failed statement can be told apart
        // from a guard that refused; both may show up as false.
        EXPECT_EQ(c.step(db()), c.took_effect) << c.what << ": " << db().last_error();
        // The whole table is compared, not just the row acted on, so a statement that also touches
        // a bystander row fails the case even if its return value is right.
        EXPECT_EQ(tables(), c.after) << c.what;
    }
}

TEST_F(SeatingModelTest, MarkedJoinedTablesOfABookingAreItsActiveJoinsAtItsSitting) {
    const std::string S = "201203050701";
    // The main table is already booked for this seating. The function tested here deals with the
    // joined tables only, and this row has to come out unchanged.
    add_table({"1号桌", "D", S, ""});
    add_table({"2号桌", "K", "", ""});   // active join
    add_table({"3号桌", "K", "", ""});   // removed join
    add_table({"4号桌", "O", "201203050799", ""});  // active join, taken meanwhile
    add_table({"5号桌", "K", "", ""});   // active join of another date
    add_table({"6号桌", "K", "", ""});   // joined to another seating
    add_join(S, "1号桌", "2号桌", "A");
    add_join(S, "1号桌", "3号桌", "T");
    add_join(S, "1号桌", "4号桌", "A");
    // Same serial and main table as the active joins above, but another date. Serial and table
    // alone would match it, so it proves that the sitting is part of the condition.
    add_join(S, "1号桌", "5号桌", "A", "2012-3-6");
    add_join("201203050702", "7号桌", "6号桌", "A");

    // Two conditions meet here: the join row must be active for this serial, main table, date and
    // period, and the dining table itself must still be free. Only 2号桌 passes both. 4号桌 has an
    // active join but is in use by another seating, so it keeps that seating's serial.
    EXPECT_TRUE(service::mark_joined_tables_of_booking(db(), S, "1号桌", "2012-3-5", "晚上"));
    const std::vector<TableRow> expected = {
        {"1号桌", "D", S, ""},       {"2号桌", "A", S, "1号桌"}, {"3号桌", "K", "", ""},
        {"4号桌", "O", "201203050799", ""}, {"5号桌", "K", "", ""},  {"6号桌", "K", "", ""},
    };
    EXPECT_EQ(tables(), expected);
    // A repeated call finds nothing left to mark: 2号桌 is now A instead of K, and 4号桌 is still
    // occupied. It returns false and leaves the rows alone, so false does not have to mean that
    // the first marking failed.
    EXPECT_FALSE(service::mark_joined_tables_of_booking(db(), S, "1号桌", "2012-3-5", "晚上"));
    EXPECT_EQ(tables(), expected);
}

TEST_F(SeatingModelTest, HeldStatusIsThatOfATableHoldingTheSerial) {
    const std::string S = "201203050701";
    struct Case {
        TableRow row;
        std::string held;
    };
    // Only O and D count as holding the table. A joined table gives an empty text even though it
    // carries the serial, as does a table of another seating or a free one. The result suits
    // take_free_table, which accepts O and D and refuses an empty status, so a table that is not
    // held passes no status on.
    const std::vector<Case> cases = {
        {{"1号桌", "O", S, ""}, "O"},
        {{"1号桌", "D", S, ""}, "D"},
        {{"1号桌", "O", "201203050799", ""}, ""},
        {{"1号桌", "A", S, "5号桌"}, ""},
        {{"1号桌", "K", "", ""}, ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(db().execute("delete from list_xedesk_cate;"));
        add_table(c.row);
        EXPECT_EQ(service::held_table_status(db(), "1号桌", S), c.held) << c.row;
    }
}

TEST_F(SeatingModelTest, TransitionsStampOperatorAndTime) {
    // The operator is a global that the service reads when it writes a row. Each test that checks
    // a stamp sets it first instead of counting on a value left from elsewhere.
    core::current_user_name = "收银员甲";
    add_table({"1号桌", "K", "", ""});
    ASSERT_TRUE(service::mark_table_booked(db(), "1号桌", "201203050701"));
    EXPECT_EQ(column("list_xedesk_cate", "MODIFIEDER"), std::vector<std::string>{"收银员甲"});
    // The time stamp is zero-padded and includes seconds, unlike the sitting dates and booked
    // times, which are not padded. The two forms must not be mixed when texts are compared.
    EXPECT_EQ(column("list_xedesk_cate", "MODIFIETIME"), std::vector<std::string>{"2012-03-05 18:07:09"});
}

// ---------------------------------------------------------------- seatings

TEST_F(SeatingModelTest, SeatingTransitionsAndTheirGuards) {
    const std::string S = "201203050701";
    using Step = std::function<bool(Database&, long long id)>;
    // The step receives the row ID because cancelling a listed booking checks it along with serial
    // and table. The other transitions find the seating by serial and table alone and ignore the
    // argument.
    struct Case {
        const char* what;
        std::string before;  // status of the seating S at 1号桌
        Step step;
        bool took_effect;
        SeatingRow after;
    };
    // Filled by position: waiter, cashier, dishes, beverages, total, amount paid. Here 20 and 5
    // give the total of 25, and 30 is the amount handed over.
    service::SettlementAmounts amounts{"张三", "收银员", "20", "5", "25", "30"};
    // T and W act as final states: no step below leads out of them. Opening, leaving and settling
    // accept both D and O, so a booking can be settled without having been opened. Cancelling
    // accepts only D, which keeps a booking that was opened in the meantime. Setting the waiter
    // for a pre-order leaves the status at D.
    const std::vector<Case> cases = {
        {"order opens a booking", "D",
         [&](Database& d, long long) { return service::mark_seating_open(d, S, "1号桌", "李四"); }, true,
         {S, "1号桌", "O"}},
        {"later order on an open seating", "O",
         [&](Database& d, long long) { return service::mark_seating_open(d, S, "1号桌", "李四"); }, true,
         {S, "1号桌", "O"}},
        {"order never revives a left seating", "T",
         [&](Database& d, long long) { return service::mark_seating_open(d, S, "1号桌", "李四"); }, false,
         {S, "1号桌", "T"}},
        {"order never revives a settled seating", "W",
         [&](Database& d, long long) { return service::mark_seating_open(d, S, "1号桌", "李四"); }, false,
         {S, "1号桌", "W"}},
        {"pre-order sets the waiter of a booking", "D",
         [&](Database& d, long long) { return service::set_seating_waiter(d, S, "1号桌", "李四"); }, true,
         {S, "1号桌", "D"}},
        {"pre-order leaves a cancelled booking", "T",
         [&](Database& d, long long) { return service::set_seating_waiter(d, S, "1号桌", "李四"); }, false,
         {S, "1号桌", "T"}},
        {"cancelling the listed booking", "D",
         [&](Database& d, long long id) { return service::cancel_booking_seating(d, S, "1号桌", id); }, true,
         {S, "1号桌", "T"}},
        {"cancelling another row's ID changes nothing", "D",
         [&](Database& d, long long id) { return service::cancel_booking_seating(d, S, "1号桌", id + 1); }, false,
         {S, "1号桌", "D"}},
        {"cancelling leaves a booking opened meanwhile", "O",
         [&](Database& d, long long id) { return service::cancel_booking_seating(d, S, "1号桌", id); }, false,
         {S, "1号桌", "O"}},
        {"leaving a booking", "D",
         [&](Database& d, long long) { return service::leave_seating(d, S, "1号桌"); }, true, {S, "1号桌", "T"}},
        {"leaving an open seating", "O",
         [&](Database& d, long long) { return service::leave_seating(d, S, "1号桌"); }, true, {S, "1号桌", "T"}},
        {"leaving leaves a seating settled meanwhile", "W",
         [&](Database& d, long long) { return service::leave_seating(d, S, "1号桌"); }, false, {S, "1号桌", "W"}},
        {"settling an open seating", "O",
         [&](Database& d, long long) { return service::settle_seating(d, S, "1号桌", amounts); }, true,
         {S, "1号桌", "W"}},
        {"settling a booked seating", "D",
         [&](Database& d, long long) { return service::settle_seating(d, S, "1号桌", amounts); }, true,
         {S, "1号桌", "W"}},
        {"settling leaves a seating left meanwhile", "T",
         [&](Database& d, long long) { return service::settle_seating(d, S, "1号桌", amounts); }, false,
         {S, "1号桌", "T"}},
        {"table change moves an open seating", "O",
         [&](Database& d, long long) { return service::move_seating_to_table(d, S, "1号桌", "5号桌"); }, true,
         {S, "5号桌", "O"}},
        {"table change leaves a settled seating", "W",
         [&](Database& d, long long) { return service::move_seating_to_table(d, S, "1号桌", "5号桌"); }, false,
         {S, "1号桌", "W"}},
        {"fees of an open seating", "O",
         [&](Database& d, long long) { return service::save_seating_fees(d, S, "1号桌", "10", "2", "1", "0"); },
         true, {S, "1号桌", "O"}},
        {"fees leave a settled seating", "W",
         [&](Database& d, long long) { return service::save_seating_fees(d, S, "1号桌", "10", "2", "1", "0"); },
         false, {S, "1号桌", "W"}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(db().execute("delete from list_booking_desk;"));
        // A second open seating at the same table but with another serial. A statement that
        // matched on the table name alone would change this row as well.
        const long long other = add_seating({"201203050799", "1号桌", "O"});
        // This row is inserted last and so has the highest ID. In the case that passes id + 1 no
        // row has that ID, and the correct serial and table must not be enough to cancel the
        // booking.
        const long long id = add_seating({S, "1号桌", c.before});
        EXPECT_EQ(c.step(db(), id), c.took_effect) << c.what << ": " << db().last_error();
        const std::vector<SeatingRow> expected = {{"201203050799", "1号桌", "O"}, c.after};
        EXPECT_EQ(seatings(), expected) << c.what;
        // Status and table alone would not reveal a step that opened the wrong row, since this
        // seating is already O. Its waiter would, because the steps that write a waiter use a
        // different name from the one add_seating stores.
        EXPECT_EQ(field("list_booking_desk", other, "WAITER"), "张三") << c.what;
    }
}

TEST_F(SeatingModelTest, SettlementWritesWaiterCashierAndTotals) {
    const long long id = add_seating({"201203050701", "1号桌", "O"});
    // All six values are strings set by position, so a swapped pair would compile; different
    // values per column make it visible. The amounts come back without trailing zeros, and the
    // amount paid is stored as given, 30 against a total of 25.5, not reduced to the total.
    ASSERT_TRUE(service::settle_seating(db(), "201203050701", "1号桌", {"李四", "收银员", "20", "5.5", "25.5", "30"}));
    EXPECT_EQ(field("list_booking_desk", id, "WAITER"), "李四");
    EXPECT_EQ(field("list_booking_desk", id, "CASHIER"), "收银员");
    EXPECT_EQ(field("list_booking_desk", id, "DISHESCO"), "20");
    EXPECT_EQ(field("list_booking_desk", id, "BEVERACO"), "5.5");
    EXPECT_EQ(field("list_booking_desk", id, "TOTALCO"), "25.5");
    EXPECT_EQ(field("list_booking_desk", id, "PAIDUP"), "30");
}

TEST_F(SeatingModelTest, FeesAreStoredAsNumbers) {
    const long long id = add_seating({"201203050701", "1号桌", "O"});
    // The four fees go by position to YCOSTFEEA, ZCOSTFEEB, WCOSTFEEC and MCOSTFEED. Four
    // different values expose a mix-up, and the fractions 5.5 and 12.25 show that nothing is
    // rounded to whole numbers.
    ASSERT_TRUE(service::save_seating_fees(db(), "201203050701", "1号桌", "5.5", "2", "0", "12.25"));
    EXPECT_EQ(field("list_booking_desk", id, "YCOSTFEEA"), "5.5");
    EXPECT_EQ(field("list_booking_desk", id, "ZCOSTFEEB"), "2");
    EXPECT_EQ(field("list_booking_desk", id, "WCOSTFEEC"), "0");
    EXPECT_EQ(field("list_booking_desk", id, "MCOSTFEED"), "12.25");
}

TEST_F(SeatingModelTest, NewBookingAndItsEdit) {
    core::current_user_name = "前台";
    // Set by position in the order of the first columns checked below, from serial to phone, then
    // AUTOCAN, CMINUTE and REMARK. Status, operator and creation time are not part of the
    // structure; the insert adds D, the global user name and the clock's time itself.
    service::BookingDetails booking{"201203050701", "1号桌", "2012-3-6", "晚上", "18:30", "6",
                                    "王",           "13800000000", "Y", "15", "靠窗"};
    ASSERT_TRUE(service::insert_booking(db(), booking)) << db().last_error();
    const long long id = last_id("list_booking_desk");
    struct Check {
        std::string column, value;
    };
    const std::vector<Check> inserted = {
        {"SERIALNUM", "201203050701"}, {"CATEGORY", "1号桌"}, {"BODATE", "2012-3-6"}, {"NOONCAT", "晚上"},
        {"BOOTIME", "18:30"}, {"MANNUM", "6"}, {"LANAME", "王"}, {"PHONE", "13800000000"}, {"STATUS", "D"},
        {"AUTOCAN", "Y"}, {"CMINUTE", "15"}, {"REMARK", "靠窗"}, {"CREATER", "前台"},
        {"CREATETIME", "2012-03-05 18:07:09"},
    };
    for (const auto& c : inserted) EXPECT_EQ(field("list_booking_desk", id, c.column), c.value) << c.column;

    // Every field differs from the first booking, serial and table included, so a column left out
    // of the update would keep its old value and fail the check. The empty remark checks that a
    // text can also be cleared.
    service::BookingDetails edited{"201203050702", "3号桌", "2012-3-7", "中午", "11:5", "4",
                                   "李",           "13900000000", "N", "10", ""};
    // The row is addressed by its old serial, old table and ID together. This call and the next
    // each get one of these wrong and are refused; the third call has the same new values and
    // correct keys and succeeds, so the refusals come from the keys.
    EXPECT_FALSE(service::update_booking(db(), "201203050701", "1号桌", id + 1, edited));
    EXPECT_FALSE(service::update_booking(db(), "201203050701", "2号桌", id, edited));
    ASSERT_TRUE(service::update_booking(db(), "201203050701", "1号桌", id, edited)) << db().last_error();
    const std::vector<Check> updated = {
        {"SERIALNUM", "201203050702"}, {"CATEGORY", "3号桌"}, {"BODATE", "2012-3-7"}, {"NOONCAT", "中午"},
        {"BOOTIME", "11:5"}, {"MANNUM", "4"}, {"LANAME", "李"}, {"PHONE", "13900000000"}, {"STATUS", "D"},
        {"AUTOCAN", "N"}, {"CMINUTE", "10"}, {"REMARK", ""}, {"MODIFIEDER", "前台"},
    };
    for (const auto& c : updated) EXPECT_EQ(field("list_booking_desk", id, c.column), c.value) << c.column;

    // A booking opened at the table meanwhile is no longer edited.
    ASSERT_TRUE(service::mark_seating_open(db(), "201203050702", "3号桌", "张三"));
    // The keys are the ones the row has had since the edit, so only the status O set just above
    // can cause the refusal. Without that guard a late edit would move an opened seating to
    // another table.
    EXPECT_FALSE(service::update_booking(db(), "201203050702", "3号桌", id, booking));
    EXPECT_EQ(field("list_booking_desk", id, "CATEGORY"), "3号桌");
}

TEST_F(SeatingModelTest, WalkInSeatingTakesTheDefaultsAndTheClock) {
    core::current_user_name = "前台";
    // The sitting date is passed in, but the period and the booked time come from the clock. Five
    // past nine yields 中午 and the unpadded 9:5, while the creation stamp of the same moment is
    // padded.
    ui.clock.moment = QDateTime(QDate(2012, 3, 5), QTime(9, 5, 0));
    ASSERT_TRUE(service::insert_walk_in_seating(db(), "201203050701", "1号桌", "2012-3-5", "张三")) << db().last_error();
    const long long id = last_id("list_booking_desk");
    struct Check {
        std::string column, value;
    };
    // A walk-in starts as O without passing through D. Only serial, table, date and waiter come
    // from the caller; the number of people, name, phone, AUTOCAN, CMINUTE and remark are fixed
    // defaults, so they say nothing about the actual guests.
    const std::vector<Check> checks = {
        {"SERIALNUM", "201203050701"}, {"CATEGORY", "1号桌"}, {"BODATE", "2012-3-5"}, {"NOONCAT", "中午"},
        {"BOOTIME", "9:5"}, {"MANNUM", "8"}, {"LANAME", "默认"}, {"PHONE", "默认"}, {"WAITER", "张三"},
        {"STATUS", "O"}, {"AUTOCAN", "N"}, {"CMINUTE", "10"}, {"REMARK", "默认"}, {"CREATER", "前台"},
        {"CREATETIME", "2012-03-05 09:05:00"},
    };
    for (const auto& c : checks) EXPECT_EQ(field("list_booking_desk", id, c.column), c.value) << c.column;

    // One o'clock sharp is the first evening moment, so the same call now stores the other period
    // without any change in its arguments.
    ui.clock.moment = QDateTime(QDate(2012, 3, 5), QTime(13, 0, 0));
    ASSERT_TRUE(service::insert_walk_in_seating(db(), "201203050702", "2号桌", "2012-3-5", "张三"));
    EXPECT_EQ(field("list_booking_desk", last_id("list_booking_desk"), "NOONCAT"), "晚上");
}

// ---------------------------------------------------------------- joined tables

TEST_F(SeatingModelTest, JoinTransitionsAndTheirGuards) {
    const std::string S = "201203050701";
    using Step = std::function<bool(Database&, long long first_id)>;
    // Leaving and settling touch only joins in A, so removed and settled ones keep their status. A
    // table change also takes removed joins along but leaves settled ones: the first three rows
    // get 5号桌 as main table and the W row stays at 1号桌. Deleting a single join needs serial, main
    // table, joined table and ID to agree.
    struct Case {
        const char* what;
        Step step;
        bool took_effect;
        std::vector<std::string> statuses;  // of the five join rows below
        std::vector<std::string> mains;
    };
    // Rows: S 1号桌->2号桌 A; S 1号桌->3号桌 A; S 1号桌->4号桌 T; S 1号桌->6号桌 W;
    // another seating 7号桌->8号桌 A.
    const std::vector<Case> cases = {
        {"deleting one listed join",
         [&](Database& d, long long id) { return service::cancel_join(d, S, "1号桌", "2号桌", id); }, true,
         {"T", "A", "T", "W", "A"}, {"1号桌", "1号桌", "1号桌", "1号桌", "7号桌"}},
        {"deleting a join by another row's ID",
         [&](Database& d, long long id) { return service::cancel_join(d, S, "1号桌", "2号桌", id + 1); }, false,
         {"A", "A", "T", "W", "A"}, {"1号桌", "1号桌", "1号桌", "1号桌", "7号桌"}},
        {"deleting a join already removed",
         [&](Database& d, long long id) { return service::cancel_join(d, S, "1号桌", "4号桌", id + 2); }, false,
         {"A", "A", "T", "W", "A"}, {"1号桌", "1号桌", "1号桌", "1号桌", "7号桌"}},
        {"leaving cancels the seating's active joins",
         [&](Database& d, long long) { return service::cancel_joins_of_seating(d, S, "1号桌"); }, true,
         {"T", "T", "T", "W", "A"}, {"1号桌", "1号桌", "1号桌", "1号桌", "7号桌"}},
        {"settling settles the seating's active joins",
         [&](Database& d, long long) { return service::settle_joins(d, S, "1号桌"); }, true,
         {"W", "W", "T", "W", "A"}, {"1号桌", "1号桌", "1号桌", "1号桌", "7号桌"}},
        {"table change moves active and removed joins",
         [&](Database& d, long long) { return service::move_joins_to_table(d, S, "1号桌", "5号桌"); }, true,
         {"A", "A", "T", "W", "A"}, {"5号桌", "5号桌", "5号桌", "1号桌", "7号桌"}},
        {"nothing to settle for an unknown seating",
         [&](Database& d, long long) { return service::settle_joins(d, "201203050700", "1号桌"); }, false,
         {"A", "A", "T", "W", "A"}, {"1号桌", "1号桌", "1号桌", "1号桌", "7号桌"}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(db().execute("delete from list_booking_desk_add;"));
        // The later steps count from this ID, which relies on the IDs being consecutive: id + 1 is
        // the join of 3号桌 and id + 2 the removed join of 4号桌. The rows must therefore be added in
        // exactly this order.
        const long long first = add_join(S, "1号桌", "2号桌", "A");
        add_join(S, "1号桌", "3号桌", "A");
        add_join(S, "1号桌", "4号桌", "T");
        add_join(S, "1号桌", "6号桌", "W");
        add_join("201203050799", "7号桌", "8号桌", "A");
        EXPECT_EQ(c.step(db(), first), c.took_effect) << c.what << ": " << db().last_error();
        EXPECT_EQ(column("list_booking_desk_add", "STATUS"), c.statuses) << c.what;
        EXPECT_EQ(column("list_booking_desk_add", "PACATEGORY"), c.mains) << c.what;
    }
}

TEST_F(SeatingModelTest, JoinFollowsAnEditedBooking) {
    const std::string S = "201203050701";
    add_join(S, "1号桌", "2号桌", "A");
    add_join(S, "1号桌", "2号桌", "T");
    add_join(S, "1号桌", "2号桌", "W");
    add_join(S, "1号桌", "3号桌", "A");
    // The joined table is part of the match, so one call moves the joins of 2号桌 and leaves that of
    // 3号桌; a booking with several joined tables needs one call for each. Of the three rows for 2号桌
    // the active and the removed one move, while the settled one keeps its old serial, main table,
    // date and period.
    EXPECT_TRUE(service::move_join_to_booking(db(), S, "1号桌", "2号桌", "201203050702", "5号桌", "2012-3-8", "中午"));
    EXPECT_EQ(column("list_booking_desk_add", "SERIALNUM"),
              (std::vector<std::string>{"201203050702", "201203050702", S, S}));
    EXPECT_EQ(column("list_booking_desk_add", "PACATEGORY"),
              (std::vector<std::string>{"5号桌", "5号桌", "1号桌", "1号桌"}));
    EXPECT_EQ(column("list_booking_desk_add", "BODATE"),
              (std::vector<std::string>{"2012-3-8", "2012-3-8", "2012-3-5", "2012-3-5"}));
    EXPECT_EQ(column("list_booking_desk_add", "NOONCAT"), (std::vector<std::string>{"中午", "中午", "晚上", "晚上"}));
    // Moving changes where a join belongs but not its state. The removed join stays T and so does
    // not block the table at the new sitting.
    EXPECT_EQ(column("list_booking_desk_add", "STATUS"), (std::vector<std::string>{"A", "T", "W", "A"}));
}

TEST_F(SeatingModelTest, NewJoinIsActiveAtTheSeatingsSitting) {
    core::current_user_name = "前台";
    ASSERT_TRUE(service::insert_join(db(), "201203050701", "1号桌", "2号桌", "2012-3-6", "中午")) << db().last_error();
    const long long id = last_id("list_booking_desk_add");
    EXPECT_EQ(field("list_booking_desk_add", id, "SERIALNUM"), "201203050701");
    EXPECT_EQ(field("list_booking_desk_add", id, "PACATEGORY"), "1号桌");
    EXPECT_EQ(field("list_booking_desk_add", id, "SOCATEGORY"), "2号桌");
    EXPECT_EQ(field("list_booking_desk_add", id, "STATUS"), "A");
    EXPECT_EQ(field("list_booking_desk_add", id, "BODATE"), "2012-3-6");
    EXPECT_EQ(field("list_booking_desk_add", id, "NOONCAT"), "中午");
    EXPECT_EQ(field("list_booking_desk_add", id, "CREATER"), "前台");
    // Ties the insert to the conflict check: status, date and period must be stored in the form
    // that check looks for. If either side changed its date format, the field checks above might
    // be adapted but this line would still fail.
    EXPECT_TRUE(service::is_table_taken(db(), "2号桌", "2012-3-6", "中午"));
}

// ---------------------------------------------------------------- ordered items

TEST_F(SeatingModelTest, ItemTransitionsAndTheirGuards) {
    const std::string S = "201203050701";
    using Step = std::function<bool(Database&)>;
    // The four lists hold one entry per item row in insertion order, so position 1 in each
    // describes the pre-ordered item. Listing the unchanged columns too shows that a step writes
    // nothing beyond its purpose, for example that settling keeps the quantities.
    struct Case {
        const char* what;
        Step step;
        bool took_effect;
        std::vector<std::string> statuses;  // of the five item rows below
        std::vector<std::string> quantities;
        std::vector<std::string> tables;
        std::vector<std::string> checkouts;
    };
    // Rows of S at 1号桌: O qty 2; D qty 2; O qty 0 (returned); W qty 2 settled;
    // then another seating's O item at 1号桌.
    const std::vector<std::string> untouched_tables = {"1号桌", "1号桌", "1号桌", "1号桌", "1号桌"};
    // Cancelling a booking touches only its D items, while leaving turns O and D items alike to T
    // with quantity 0. Settling sets W and CHECKOUT Y together, and a fully returned item with
    // quantity 0 is included, so no item of the seating stays open. Items already settled keep
    // their quantity and table in every case, even on a table change.
    const std::vector<Case> cases = {
        {"order turns the seating's items O", [&](Database& d) { return service::mark_items_ordered(d, S, "1号桌"); },
         true, {"O", "O", "O", "W", "O"}, {"2", "2", "0", "2", "2"}, untouched_tables, {"N", "N", "N", "Y", "N"}},
        {"cancelling a booking zeroes its pre-ordered items",
         [&](Database& d) { return service::cancel_preordered_items(d, S, "1号桌"); }, true,
         {"O", "T", "O", "W", "O"}, {"2", "0", "0", "2", "2"}, untouched_tables, {"N", "N", "N", "Y", "N"}},
        {"leaving zeroes every unsettled item of the seating",
         [&](Database& d) { return service::cancel_items_of_seating(d, S, "1号桌"); }, true,
         {"T", "T", "T", "W", "O"}, {"0", "0", "0", "2", "2"}, untouched_tables, {"N", "N", "N", "Y", "N"}},
        {"settling settles every unsettled item, returned ones too",
         [&](Database& d) { return service::settle_items(d, S, "1号桌"); }, true, {"W", "W", "W", "W", "O"},
         {"2", "2", "0", "2", "2"}, untouched_tables, {"Y", "Y", "Y", "Y", "N"}},
        {"table change moves the unsettled items",
         [&](Database& d) { return service::move_items_to_table(d, S, "1号桌", "5号桌"); }, true,
         {"O", "D", "O", "W", "O"}, {"2", "2", "0", "2", "2"}, {"5号桌", "5号桌", "5号桌", "1号桌", "1号桌"},
         {"N", "N", "N", "Y", "N"}},
        {"nothing for an unknown seating",
         [&](Database& d) { return service::settle_items(d, "201203050700", "1号桌"); }, false,
         {"O", "D", "O", "W", "O"}, {"2", "2", "0", "2", "2"}, untouched_tables, {"N", "N", "N", "Y", "N"}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(db().execute("delete from list_booking_desk_grd;"));
        add_item(S, "1号桌", "O");
        add_item(S, "1号桌", "D");
        // An item returned in full is kept as an O row with quantity 0 instead of being deleted,
        // so steps that work on unsettled items still find it.
        add_item(S, "1号桌", "O", "0");
        add_item(S, "1号桌", "W", "2", "Y");
        add_item("201203050799", "1号桌", "O");
        EXPECT_EQ(c.step(db()), c.took_effect) << c.what << ": " << db().last_error();
        EXPECT_EQ(column("list_booking_desk_grd", "STATUS"), c.statuses) << c.what;
        EXPECT_EQ(column("list_booking_desk_grd", "BNUMER"), c.quantities) << c.what;
        EXPECT_EQ(column("list_booking_desk_grd", "CATEGORY"), c.tables) << c.what;
        EXPECT_EQ(column("list_booking_desk_grd", "CHECKOUT"), c.checkouts) << c.what;
    }
}

TEST_F(SeatingModelTest, CancelledItemsHaveZeroAmounts) {
    const long long id = add_item("201203050701", "1号桌", "D");
    ASSERT_TRUE(service::cancel_preordered_items(db(), "201203050701", "1号桌"));
    // Quantity, total and discounted amount go to zero together, from 2, 20 and 20. If only the
    // quantity were cleared, a sum over the amounts would still include the cancelled item.
    for (const char* c : {"BNUMER", "BTOTAL", "BPRICEAD"}) EXPECT_EQ(field("list_booking_desk_grd", id, c), "0") << c;
}

TEST_F(SeatingModelTest, ReturnsLowerTheListedItemWhileItHoldsWhatTheListShowed) {
    const std::string S = "201203050701";
    // Stored is what the database holds, held is what the list showed when the return was entered,
    // and left is the quantity to write. The update goes through only while stored equals held.
    // With 1 stored and 2 held, someone else has already returned one, so writing 0 would be based
    // on an outdated figure; the call returns false and 1 stays.
    struct Case {
        const char* what;
        std::string status, checkout, stored, held, left;
        bool took_effect;
    };
    // The fractional case checks that a quantity such as 1.1 is still recognised as equal when
    // compared with the stored number. Both O and D items can be lowered, and a quantity of 0 is
    // allowed. Settled and cancelled items are refused even when the quantity matches.
    const std::vector<Case> cases = {
        {"one of two", "O", "N", "2", "2", "1", true},
        {"all of two", "O", "N", "2", "2", "0", true},
        {"1.1 returned by 1.1", "O", "N", "1.1", "1.1", "0", true},
        {"pre-ordered item", "D", "N", "2", "2", "1", true},
        {"another workstation returned meanwhile", "O", "N", "1", "2", "0", false},
        {"settled meanwhile", "W", "Y", "2", "2", "1", false},
        {"cancelled meanwhile", "T", "N", "2", "2", "1", false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(db().execute("delete from list_booking_desk_grd;"));
        const long long id = add_item(S, "1号桌", c.status, c.stored, c.checkout);
        EXPECT_EQ(service::lower_item_quantity(db(), id, S, "1号桌", "A", "热菜", "鱼香肉丝", c.held, c.left, "10",
                                               "10"),
                  c.took_effect)
            << c.what << ": " << db().last_error();
        EXPECT_EQ(field("list_booking_desk_grd", id, "BNUMER"), c.took_effect ? c.left : c.stored) << c.what;
        // Lowering an item leaves its status alone, even at quantity 0: a full return stays O and
        // can still be settled with the others.
        EXPECT_EQ(field("list_booking_desk_grd", id, "STATUS"), c.status) << c.what;
    }
    // The row is addressed by its kind, category, name, seating and ID.
    const long long id = add_item(S, "1号桌", "O");
    // Each of these three calls has one wrong key, in turn the kind, the table and the ID, while
    // the quantity held is correct. So the refusals do not come from the quantity check, and the
    // final line confirms that the row still holds 2.
    EXPECT_FALSE(service::lower_item_quantity(db(), id, S, "1号桌", "B", "热菜", "鱼香肉丝", "2", "1", "10", "10"));
    EXPECT_FALSE(service::lower_item_quantity(db(), id, S, "2号桌", "A", "热菜", "鱼香肉丝", "2", "1", "10", "10"));
    EXPECT_FALSE(service::lower_item_quantity(db(), id + 1, S, "1号桌", "A", "热菜", "鱼香肉丝", "2", "1", "10", "10"));
    EXPECT_EQ(field("list_booking_desk_grd", id, "BNUMER"), "2");
}

TEST_F(SeatingModelTest, PreorderedItemsFollowAnEditedBooking) {
    add_item("201203050701", "1号桌", "D");
    add_item("201203050701", "1号桌", "T", "0");
    // Only the pre-ordered item follows the booking to its new serial, table and date. The
    // cancelled one keeps all three old values and therefore stays with the old serial, which the
    // new booking does not see.
    ASSERT_TRUE(service::move_preordered_items_to_booking(db(), "201203050701", "1号桌", "201203050702", "3号桌",
                                                          "2012-3-9"));
    EXPECT_EQ(column("list_booking_desk_grd", "SERIALNUM"), (std::vector<std::string>{"201203050702", "201203050701"}));
    EXPECT_EQ(column("list_booking_desk_grd", "CATEGORY"), (std::vector<std::string>{"3号桌", "1号桌"}));
    EXPECT_EQ(column("list_booking_desk_grd", "BODATE"), (std::vector<std::string>{"2012-3-9", "2012-3-5"}));
}

TEST_F(SeatingModelTest, NewItemsAreOrderedOrPreorderedAndUnsettled) {
    core::current_user_name = "前台";
    service::OrderItem item;
    item.serial = "201203050701";
    item.table = "1号桌";
    item.date = "2012-3-5";
    item.kind = service::kind_dish;
    item.waiter = "张三";
    item.category = "热菜";
    item.name = "鱼香肉丝";
    item.price = "10";
    item.quantity = "2";
    item.total = "20";
    // The discount is a factor, not a percentage taken off: 20 times 0.8 gives the 16 below. The
    // test supplies total and discounted amount itself, and the insert stores them as given.
    item.discount = "0.8";
    item.discounted = "16";
    item.catalogue_number = "201203050001";
    // The status has not been set, so this also checks that a new item defaults to O. CHECKOUT N,
    // BILLINGTYPE Y and the operator are added by the insert, and the catalogue number ends up in
    // the REMARK column.
    ASSERT_TRUE(service::insert_order_item(db(), item)) << db().last_error();
    const long long id = last_id("list_booking_desk_grd");
    struct Check {
        std::string column, value;
    };
    const std::vector<Check> checks = {
        {"STATUS", "O"},  {"SERIALNUM", "201203050701"}, {"CATEGORY", "1号桌"}, {"BODATE", "2012-3-5"},
        {"BILLINGVAR", "A"}, {"BILLINGTYPE", "Y"}, {"WAITER", "张三"}, {"BTYPE", "热菜"}, {"BNAME", "鱼香肉丝"},
        {"BPRICE", "10"}, {"BNUMER", "2"}, {"BTOTAL", "20"}, {"BREBATE", "0.8"}, {"BPRICEAD", "16"},
        {"CHECKOUT", "N"}, {"CREATER", "前台"}, {"REMARK", "201203050001"},
    };
    for (const auto& c : checks) EXPECT_EQ(field("list_booking_desk_grd", id, c.column), c.value) << c.column;

    item.status = service::item_preordered;
    ASSERT_TRUE(service::insert_order_item(db(), item));
    EXPECT_EQ(field("list_booking_desk_grd", last_id("list_booking_desk_grd"), "STATUS"), "D");

    // An item can only begin as ordered or pre-ordered. W and T are reached through the
    // transitions tested above, and an empty status would match none of their guards, so the
    // insert refuses all three.
    for (const char* status : {"W", "T", ""}) {
        item.status = status;
        EXPECT_FALSE(service::insert_order_item(db(), item)) << status;
    }
    // Two rows are the two accepted inserts. The count shows that the refused calls wrote nothing,
    // which their false result alone would not prove.
    EXPECT_EQ(column("list_booking_desk_grd", "STATUS").size(), 2u);
}

}  // namespace
