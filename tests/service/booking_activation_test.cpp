// Activation of today's bookings against the real database: the time window
// (date, meal period, 9 o'clock), the joined tables, tables taken by other
// seatings, repeated runs, two workstations, and the booking window's forms.
#include "service/booking_activation.h"

#include <gtest/gtest.h>

#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "service/seating_model.h"
#include "tests/support/seating_rows.h"
#include "tests/support/test_database.h"
#include "tests/support/window_test.h"

using platform::Database;
using platform::DbValue;

namespace {

// One live table row including its time stamp. The stamp is what reveals a needless second write,
// since the other values would look the same after it.
struct TableState {
    std::string name;
    std::string status;
    std::string serial;
    std::string main_table;
    std::string modified;  // MODIFIETIME
    bool operator==(const TableState&) const = default;
};

// Lets GoogleTest print a mismatch in readable form, for example "1号桌 D/201203050701/ @2012-03-05
// 10:00:00".
std::ostream& operator<<(std::ostream& out, const TableState& t) {
    return out << t.name << " " << t.status << "/" << t.serial << "/" << t.main_table << " @" << t.modified;
}

const std::string S1 = "201203050701";
const std::string S2 = "201203050702";

class BookingActivationTest : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only. Without this check
        // the code here would carry on with a half-built fixture.
        if (HasFatalFailure()) return;
        // Ten o'clock is past nine and before 13:00, so a 中午 booking of 2012-3-5 is due unless a
        // test moves the clock.
        at(10, 0);
    }

    // Sets whole minutes on a day of March 2012. Tests that need seconds, such as 8:59:59, set the
    // clock directly.
    void at(int hour, int minute, int day = 5) {
        ui.clock.moment = QDateTime(QDate(2012, 3, day), QTime(hour, minute));
    }

    void add_table(const std::string& name, const std::string& status = "K", const std::string& serial = "",
                   const std::string& main_table = "") {
        test::add_dining_table(db(), {name, status, serial, main_table});
    }
    // Creates the booking alone; its table must be added separately. The booked time is 18:30 even
    // for 中午 bookings, which are still activated in the morning, so the expected results follow
    // the date and period and not this column.
    void add_booking(const std::string& serial, const std::string& table, const std::string& date,
                     const std::string& period, const std::string& status = "D") {
        ASSERT_TRUE(db().execute(
            "insert into list_booking_desk ([SERIALNUM],[CATEGORY],[BODATE],[NOONCAT],[BOOTIME],[STATUS],[AUTOCAN],"
            "[CMINUTE]) values (?,?,?,?,?,?,?,?);",
            {serial, table, DbValue::date(date), period, "18:30", status, "N", "10"}))
            << db().last_error();
    }
    void add_join(const std::string& serial, const std::string& main_table, const std::string& joined,
                  const std::string& date, const std::string& period, const std::string& status = "A") {
        ASSERT_TRUE(db().execute(
            "insert into list_booking_desk_add ([SERIALNUM],[PACATEGORY],[SOCATEGORY],[STATUS],[BODATE],[NOONCAT]) "
            "values (?,?,?,?,?,?);",
            {serial, main_table, joined, status, DbValue::date(date), period}))
            << db().last_error();
    }
    // Takes the connection as a parameter so that a test can also read the rows through a second
    // one. Ordering by ID gives the tables in the order the test added them, which the expected
    // vectors and the indexes rely on.
    std::vector<TableState> tables(Database& d) {
        std::vector<TableState> rows;
        auto rs = d.query(
            "select [CATEGORY],[STATUS],[SERIALNUM],[PACATEGORY],[MODIFIETIME] from list_xedesk_cate order by [ID];");
        for (; !rs->is_after_last(); rs->move_next())
            rows.push_back({rs->read_field("CATEGORY").text(), rs->read_field("STATUS").text(),
                            rs->read_field("SERIALNUM").text(), rs->read_field("PACATEGORY").text(),
                            rs->read_field("MODIFIETIME").text()});
        return rows;
    }
    std::vector<TableState> tables() { return tables(db()); }
    // Returns "?" for a table that does not exist. No test uses it as a status, so a wrong name
    // shows up as a failed comparison.
    std::string status_of(const std::string& table) {
        for (const auto& t : tables())
            if (t.name == table) return t.status;
        return "?";
    }

    // A booking at 1号桌 with 2号桌 joined, both tables free.
    void booking_with_join(const std::string& date, const std::string& period) {
        // The main table is added first, so it is row 0 of tables() and the joined one is row 1.
        add_table("1号桌");
        add_table("2号桌");
        add_booking(S1, "1号桌", date, period);
        add_join(S1, "1号桌", "2号桌", date, period);
    }
};

TEST_F(BookingActivationTest, TimeWindowOfActivation) {
    // A booking is due when its date is today, its period is the current one and the clock has
    // reached nine. 中午 lasts until 12:59:59 and 晚上 begins at 13:00:00, so a 中午 booking fails at
    // 8:59:59, passes at 9:00 and fails again at 13:00. The 2011 case makes sure that the year
    // counts as well.
    struct Case {
        QTime clock;
        std::string date;
        std::string period;
        bool activated;
    };
    // The clock stands on 2012-3-5.
    const std::vector<Case> cases = {
        {QTime(0, 30), "2012-3-5", "中午", false},
        {QTime(8, 59, 59), "2012-3-5", "中午", false},
        {QTime(9, 0), "2012-3-5", "中午", true},
        {QTime(12, 59, 59), "2012-3-5", "中午", true},
        {QTime(12, 59, 59), "2012-3-5", "晚上", false},
        {QTime(13, 0), "2012-3-5", "晚上", true},
        {QTime(13, 0), "2012-3-5", "中午", false},
        {QTime(23, 59, 59), "2012-3-5", "晚上", true},
        {QTime(10, 0), "2012-3-4", "中午", false},
        {QTime(10, 0), "2012-3-6", "中午", false},
        {QTime(19, 0), "2012-3-4", "晚上", false},
        {QTime(19, 0), "2012-3-6", "晚上", false},
        {QTime(19, 0), "2011-3-5", "晚上", false},
    };
    for (const auto& c : cases) {
        // All three tables are emptied for each case; otherwise the marks and bookings of the
        // previous case would decide the result of this one.
        for (const char* table : {"list_xedesk_cate", "list_booking_desk", "list_booking_desk_add"})
            ASSERT_TRUE(db().execute(std::string("delete from ") + table + ";"));
        booking_with_join(c.date, c.period);
        ui.clock.moment = QDateTime(QDate(2012, 3, 5), c.clock);
        service::activate_todays_bookings(db());
        const std::string what = c.date + " " + c.period + " at " + c.clock.toString().toStdString();
        // Stamps are padded although booking dates are not: a booking for "2012-3-5" activated at
        // nine is stamped "2012-03-05 09:00:00". Both tables get the time of the same run.
        const std::vector<TableState> stamped = {
            {"1号桌", "D", S1, "", "2012-03-05 " + c.clock.toString("hh:mm:ss").toStdString()},
            {"2号桌", "A", S1, "1号桌", "2012-03-05 " + c.clock.toString("hh:mm:ss").toStdString()},
        };
        const std::vector<TableState> untouched = {{"1号桌", "K", "", "", ""}, {"2号桌", "K", "", "", ""}};
        EXPECT_EQ(tables(), c.activated ? stamped : untouched) << what;
        // The predicate must agree with what the activation actually wrote, so the two cannot
        // drift apart at a boundary.
        EXPECT_EQ(service::is_due_for_activation(c.date, c.period), c.activated) << what;
    }
}

// Activation adds marks and takes none away. At 12:30 the 晚上 booking is not yet due; at 13:00 it
// is marked, while the 中午 table keeps its "D" although its period is over.
TEST_F(BookingActivationTest, NoonTableMarkedBeforeOneStaysBookedInTheEvening) {
    add_table("1号桌");
    add_table("3号桌");
    add_booking(S1, "1号桌", "2012-3-5", "中午");
    add_booking(S2, "3号桌", "2012-3-5", "晚上");
    at(12, 30);
    service::activate_todays_bookings(db());
    EXPECT_EQ(status_of("1号桌"), "D");
    EXPECT_EQ(status_of("3号桌"), "K");
    at(13, 0);
    service::activate_todays_bookings(db());
    EXPECT_EQ(status_of("1号桌"), "D");
    EXPECT_EQ(status_of("3号桌"), "D");
}

// Each table is judged by its own live status. The main table is in use and 3号桌 is joined to that
// other seating, so both keep their serial and their empty stamp, while the free 2号桌 is still
// marked for S1.
TEST_F(BookingActivationTest, MainTableInUseStaysWhileFreeJoinedTablesAreMarked) {
    add_table("1号桌", "O", "201203050799");
    add_table("2号桌");
    add_table("3号桌", "A", "201203050799", "1号桌");
    add_booking(S1, "1号桌", "2012-3-5", "中午");
    add_join(S1, "1号桌", "2号桌", "2012-3-5", "中午");
    add_join(S1, "1号桌", "3号桌", "2012-3-5", "中午");
    service::activate_todays_bookings(db());
    const std::vector<TableState> expected = {
        {"1号桌", "O", "201203050799", "", ""},
        {"2号桌", "A", S1, "1号桌", "2012-03-05 10:00:00"},
        {"3号桌", "A", "201203050799", "1号桌", ""},
    };
    EXPECT_EQ(tables(), expected);
}

// A join is followed only if it is active and has the booking's serial and date. 2号桌 to 4号桌 each
// break one of these conditions, and 5号桌 belongs to a booking that is itself not due.
TEST_F(BookingActivationTest, OnlyActiveJoinsOfTheBookingsSittingAreMarked) {
    add_table("1号桌");
    add_table("2号桌");  // removed join
    add_table("3号桌");  // settled join
    add_table("4号桌");  // join of another date
    add_table("5号桌");  // join of another seating's booking for tomorrow
    add_table("6号桌");  // active join
    add_booking(S1, "1号桌", "2012-3-5", "中午");
    add_join(S1, "1号桌", "2号桌", "2012-3-5", "中午", "T");
    add_join(S1, "1号桌", "3号桌", "2012-3-5", "中午", "W");
    add_join(S1, "1号桌", "4号桌", "2012-3-6", "中午");
    // 7号桌 gets no row in list_xedesk_cate, so it appears only as a name in the booking and adds
    // nothing to the statuses compared below.
    add_booking(S2, "7号桌", "2012-3-6", "中午");
    add_join(S2, "7号桌", "5号桌", "2012-3-6", "中午");
    add_join(S1, "1号桌", "6号桌", "2012-3-5", "中午");
    service::activate_todays_bookings(db());
    std::vector<std::string> statuses;
    for (const auto& t : tables()) statuses.push_back(t.status);
    EXPECT_EQ(statuses, (std::vector<std::string>{"D", "K", "K", "K", "K", "A"}));
}

TEST_F(BookingActivationTest, OnlyBookedSeatingsAreActivated) {
    struct Case {
        std::string status;
        std::string table_after;
    };
    // Only "D", a booking not yet opened, marks its table. The three other statuses leave the free
    // table at "K".
    const std::vector<Case> cases = {{"D", "D"}, {"O", "K"}, {"T", "K"}, {"W", "K"}};
    for (const auto& c : cases) {
        for (const char* table : {"list_xedesk_cate", "list_booking_desk", "list_booking_desk_add"})
            ASSERT_TRUE(db().execute(std::string("delete from ") + table + ";"));
        add_table("1号桌");
        add_booking(S1, "1号桌", "2012-3-5", "中午", c.status);
        service::activate_todays_bookings(db());
        EXPECT_EQ(status_of("1号桌"), c.table_after) << c.status;
    }
}

TEST_F(BookingActivationTest, RunningTwiceGivesTheSameResultAsOnce) {
    booking_with_join("2012-3-5", "中午");
    add_table("3号桌");
    add_booking(S2, "3号桌", "2012-3-5", "中午");
    add_table("4号桌", "O", "201203050799");
    add_booking("201203050703", "4号桌", "2012-3-5", "中午");
    service::activate_todays_bookings(db());
    const auto once = tables();
    // The clock moves on five minutes, so a second write would show as a stamp of 10:05:00 instead
    // of 10:00:00.
    at(10, 5);
    service::activate_todays_bookings(db());
    // Nothing was written by the second run: not even the stamps moved.
    EXPECT_EQ(tables(), once);
    // Checks that the first run did mark the tables. Two runs that both did nothing would also
    // compare equal.
    EXPECT_EQ(once[0].status, "D");
    EXPECT_EQ(once[1].status, "A");
    EXPECT_EQ(once[2].status, "D");
    EXPECT_EQ(once[3].status, "O");
}

TEST_F(BookingActivationTest, TwoWorkstationsMarkEachTableOnce) {
    booking_with_join("2012-3-5", "晚上");
    add_table("3号桌");
    add_booking(S2, "3号桌", "2012-3-5", "晚上");
    // A separate connection to the same test database plays the second workstation.
    Database other;
    ASSERT_TRUE(other.open(test::test_connection_text())) << other.last_error();

    at(18, 0);
    service::activate_todays_bookings(db());
    const auto first = tables();
    // One minute later, so the expected 18:00:00 stamps prove that the second workstation found
    // the tables already marked and wrote nothing.
    at(18, 1);
    service::activate_todays_bookings(other);

    const std::vector<TableState> expected = {
        {"1号桌", "D", S1, "", "2012-03-05 18:00:00"},
        {"2号桌", "A", S1, "1号桌", "2012-03-05 18:00:00"},
        {"3号桌", "D", S2, "", "2012-03-05 18:00:00"},
    };
    EXPECT_EQ(first, expected);
    EXPECT_EQ(tables(other), expected);
}

TEST_F(BookingActivationTest, WalkInOnAnotherWorkstationKeepsItsTable) {
    booking_with_join("2012-3-5", "晚上");
    Database other;
    ASSERT_TRUE(other.open(test::test_connection_text())) << other.last_error();
    at(18, 0);
    // The other workstation opens 1号桌 for a walk-in guest first.
    ASSERT_TRUE(service::mark_table_in_use(other, "1号桌", "201203050799"));
    // The booking is due, but the walk-in already has the main table. Activation must leave its
    // "O" and its serial alone and still mark the free joined table.
    service::activate_todays_bookings(db());
    EXPECT_EQ(status_of("1号桌"), "O");
    EXPECT_EQ(tables()[0].serial, "201203050799");
    EXPECT_EQ(status_of("2号桌"), "A");
}

// No booking is stored here. The bookings come from the cells of the list alone, and only the join
// of S1 is read from the database, which is how 2号桌 becomes "A" without being listed.
TEST_F(BookingActivationTest, BookingWindowListIsActivatedByItsCells) {
    add_table("1号桌");
    add_table("2号桌");
    add_table("3号桌");
    add_table("5号桌");
    add_join(S1, "1号桌", "2号桌", "2012-3-5", "中午");
    QTreeWidget list;
    // The columns are recognised by these captions. The 时刻 column is left without text, since
    // activation does not need it.
    list.setHeaderLabels({"流水号", "席桌", "日期", "午别", "时刻"});
    auto add_row = [&](const char* serial, const char* table, const char* date, const char* period) {
        // The tree is given as parent, so it owns the item and deletes it when the test ends.
        auto* item = new QTreeWidgetItem(&list);
        item->setText(0, serial);
        item->setText(1, QString::fromUtf8(table));
        item->setText(2, date);
        item->setText(3, QString::fromUtf8(period));
    };
    add_row("201203050701", "1号桌", "2012-3-5", "中午");
    add_row("201203050702", "3号桌", "2012-3-6", "中午");
    add_row("201203050703", "5号桌", "2012-3-5", "晚上");

    const auto rows = service::listed_bookings(&list);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].serial, S1);
    EXPECT_EQ(rows[0].table, "1号桌");
    EXPECT_EQ(rows[0].date, "2012-3-5");
    EXPECT_EQ(rows[0].period, "中午");

    // The listed bookings obey the nine o'clock limit too: at 8:59 nothing is marked, and the same
    // call at 11:00 marks 1号桌 and its joined table.
    at(8, 59);
    service::activate_listed_bookings(db(), &list);
    EXPECT_EQ(status_of("1号桌"), "K");
    at(11, 0);
    service::activate_listed_bookings(db(), &list);
    std::vector<std::string> statuses;
    for (const auto& t : tables()) statuses.push_back(t.status);
    // 3号桌 is listed for the next day and 5号桌 for 晚上, so neither is due at eleven.
    EXPECT_EQ(statuses, (std::vector<std::string>{"D", "A", "K", "K"}));

    // Without a 午别 column no booking can be judged, so the result is an empty vector and not rows
    // with an empty period.
    QTreeWidget no_period;
    no_period.setHeaderLabels({"流水号", "席桌", "日期"});
    new QTreeWidgetItem(&no_period, QStringList{"201203050701", "1号桌", "2012-3-5"});
    EXPECT_TRUE(service::listed_bookings(&no_period).empty());
}

// A booking just saved, or a join just added, is marked as soon as its date and period are
// current, even at 7:00, when the general activation would still wait for nine. The 13:00 change
// of period applies as before.
TEST_F(BookingActivationTest, SavedBookingAndAddedJoinNeedNoHour) {
    struct Case {
        QTime clock;
        std::string date, period;
        bool marked;
    };
    const std::vector<Case> cases = {
        {QTime(7, 0), "2012-3-5", "中午", true},
        {QTime(12, 59), "2012-3-5", "中午", true},
        {QTime(13, 0), "2012-3-5", "中午", false},
        {QTime(13, 0), "2012-3-5", "晚上", true},
        {QTime(7, 0), "2012-3-6", "中午", false},
    };
    for (const auto& c : cases) {
        // Clearing the live tables is enough, because the bookings are passed as arguments and no
        // booking or join rows are stored.
        ASSERT_TRUE(db().execute("delete from list_xedesk_cate;"));
        add_table("1号桌");
        add_table("2号桌");
        ui.clock.moment = QDateTime(QDate(2012, 3, 5), c.clock);
        const std::string what = c.date + c.period + c.clock.toString().toStdString();
        // The return value reports whether the table was marked, so it must match the status read
        // back below.
        EXPECT_EQ(service::activate_saved_booking(db(), S1, "1号桌", c.date, c.period), c.marked) << what;
        EXPECT_EQ(service::activate_added_join(db(), "2号桌", S1, "1号桌", c.date, c.period), c.marked) << what;
        EXPECT_EQ(status_of("1号桌"), c.marked ? "D" : "K") << what;
        EXPECT_EQ(status_of("2号桌"), c.marked ? "A" : "K") << what;
    }
    // A table in use or joined keeps its status.
    ASSERT_TRUE(db().execute("delete from list_xedesk_cate;"));
    add_table("1号桌", "O", "201203050799");
    add_table("2号桌", "A", "201203050799", "9号桌");
    // At 12:00 a 中午 booking is within its time, so the two refusals below can come only from the
    // status of the tables.
    at(12, 0);
    EXPECT_FALSE(service::activate_saved_booking(db(), S1, "1号桌", "2012-3-5", "中午"));
    EXPECT_FALSE(service::activate_added_join(db(), "2号桌", S1, "1号桌", "2012-3-5", "中午"));
    EXPECT_EQ(status_of("1号桌"), "O");
    EXPECT_EQ(status_of("2号桌"), "A");
}

}  // namespace
