// Cancelling bookings in the booking window against the real database: by
// hand (question, rights, what is freed and what is kept) and automatically
// when the window opens, at the boundaries of the grace time.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <string>

#include "core/globals.h"
#include "service/booking_window.h"
#include "tests/support/seating_rows.h"
#include "tests/support/window_test.h"

using platform::DbValue;
using platform::MessageAnswer;
using service::BookingWindow;

namespace {

const std::string S1 = "201203050701";
const std::string S2 = "201203050702";

// The three live columns that a cancellation has to reset together. A freed table compares equal
// to {"K", "", ""}.
struct TableRow {
    std::string status, serial, main_table;
    bool operator==(const TableRow&) const = default;
};
// Prints a mismatch as status/serial/main table, for example "A/201203050701/A01".
std::ostream& operator<<(std::ostream& out, const TableRow& t) {
    return out << t.status << "/" << t.serial << "/" << t.main_table;
}

class BookingCancellationTest : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        // Fatal failures in the base SetUp do not stop this function by themselves, so it has to
        // leave when the base could not be set up.
        if (HasFatalFailure()) return;
        at(QDate(2012, 3, 5), QTime(10, 0));
    }
    void at(const QDate& day, const QTime& time) { ui.clock.moment = QDateTime(day, time); }
    void add_table(const std::string& name, const std::string& status = "K", const std::string& serial = "",
                   const std::string& main_table = "") {
        test::add_dining_table(db(), {name, status, serial, main_table});
    }
    // The booked time, automatic-cancel flag, grace and status are all plain strings with
    // defaults, so swapping two of them still compiles. A test that wants another status must
    // spell out the three before it.
    void add_booking(const std::string& serial, const std::string& table, const std::string& date,
                     const std::string& period, const std::string& time = "18:30",
                     const std::string& auto_cancel = "N", const std::string& grace = "10",
                     const std::string& status = "D") {
        ASSERT_TRUE(db().execute(
            "insert into list_booking_desk ([SERIALNUM],[CATEGORY],[BODATE],[NOONCAT],[BOOTIME],[MANNUM],[LANAME],"
            "[PHONE],[STATUS],[AUTOCAN],[CMINUTE]) values (?,?,?,?,?,?,?,?,?,?,?);",
            {serial, table, DbValue::date(date), period, time, "6", "王", "139", status, auto_cancel, grace}))
            << db().last_error();
    }
    // Joins are inserted as active here, so a "T" found later was written by the cancellation.
    void add_join(const std::string& serial, const std::string& main_table, const std::string& joined,
                  const std::string& date, const std::string& period) {
        ASSERT_TRUE(db().execute(
            "insert into list_booking_desk_add ([SERIALNUM],[PACATEGORY],[SOCATEGORY],[STATUS],[BODATE],[NOONCAT]) "
            "values (?,?,?,?,?,?);",
            {serial, main_table, joined, "A", DbValue::date(date), period}))
            << db().last_error();
    }
    // Quantity 2 and total 36 are deliberately not zero, so that a cancelled item can be told from
    // an untouched one.
    void add_item(const std::string& serial, const std::string& table, const std::string& status) {
        test::add_seating_item(db(), {.serial = serial,
                                      .table = table,
                                      .status = status,
                                      .billing_type = std::nullopt,
                                      .name = "鱼香肉丝",
                                      .price = "18",
                                      .quantity = "2",
                                      .total = "36",
                                      .discounted = "36"});
    }
    TableRow table(const std::string& name) {
        auto rs = db().query("select [STATUS],[SERIALNUM],[PACATEGORY] from list_xedesk_cate where [CATEGORY]=?;",
                             {name});
        return {rs->read_field("STATUS").text(), rs->read_field("SERIALNUM").text(),
                rs->read_field("PACATEGORY").text()};
    }
    std::string seating_status(const std::string& serial) {
        auto rs = db().query("select [STATUS] from list_booking_desk where [SERIALNUM]=?;", {serial});
        return rs->read_field("STATUS").text();
    }
    // Finds an item by the status it had before the cancellation, which the test must first have
    // copied into REMARK; the current status would no longer identify it. The column name is built
    // into the text because SQL cannot bind it as a parameter.
    std::string item(const std::string& status_before, const char* column) {
        auto rs = db().query(std::string("select [") + column + "] from list_booking_desk_grd where [REMARK]=?;",
                             {status_before});
        return rs->read_field(column).text();
    }
    // Looks the row up under the 流水号 heading and makes it current. A failed ASSERT returns from
    // pick() only, so the test would go on with nothing selected.
    void pick(BookingWindow& w, const std::string& serial) {
        const int row = w.find_row_by_column(w.预订席桌超级框, "流水号", serial);
        ASSERT_GE(row, 0) << serial << " is not listed";
        w.预订席桌超级框->setCurrentItem(w.预订席桌超级框->topLevelItem(row));
    }
};

// Two seatings share the tables so that the cancellation can be seen to touch S1 alone. A01 and
// A02 are freed, while A03 and B01 belong to the open seating S2 and must keep their status,
// serial and main table.
TEST_F(BookingCancellationTest, CancellingAnActivatedBookingFreesItsTables) {
    add_table("A01", "D", S1);
    add_table("A02", "A", S1, "A01");
    add_table("A03", "A", S2, "B01");  // joined to another seating
    add_table("B01", "O", S2);
    add_booking(S1, "A01", "2012-3-5", "中午");
    add_booking(S2, "B01", "2012-3-5", "中午", "12:00", "N", "10", "O");
    add_join(S1, "A01", "A02", "2012-3-5", "中午");
    add_join(S2, "B01", "A03", "2012-3-5", "中午");
    add_item(S1, "A01", "D");
    add_item(S1, "A01", "O");
    // Keeps the original status of both items, "D" and "O", in REMARK so that item() can still
    // tell them apart after the cancellation has changed STATUS.
    ASSERT_TRUE(db().execute("update list_booking_desk_grd set [REMARK]=[STATUS];"));

    test::Shown<BookingWindow> w;
    pick(w, S1);
    // Queued before the click, because the question is answered while the click is being handled.
    ui.dialogs.answers = {MessageAnswer::Yes};
    w.取消订座->click();
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.last()->text, "您好，您确定要取消此预订席桌吗？");
    EXPECT_EQ(ui.dialogs.last()->title, "预订席桌");
    EXPECT_EQ(ui.dialogs.last()->icon, platform::MessageIcon::Question);
    EXPECT_EQ(ui.dialogs.last()->buttons, platform::MessageButtons::YesNo);

    EXPECT_EQ(seating_status(S1), "T");
    EXPECT_EQ(table("A01"), (TableRow{"K", "", ""}));
    EXPECT_EQ(table("A02"), (TableRow{"K", "", ""}));
    EXPECT_EQ(table("A03"), (TableRow{"A", S2, "B01"})) << "joined to another seating";
    EXPECT_EQ(table("B01"), (TableRow{"O", S2, ""}));
    EXPECT_EQ(item("D", "STATUS"), "T");
    // A cancelled item keeps its row but counts for nothing: quantity 2 and total 36 both become
    // 0.
    for (const char* column : {"BNUMER", "BTOTAL", "BPRICEAD"}) EXPECT_EQ(item("D", column), "0") << column;
    EXPECT_EQ(item("O", "STATUS"), "O") << "only pre-ordered items are cancelled";
    EXPECT_EQ(item("O", "BNUMER"), "2");
    auto rs = db().query("select [STATUS] from list_booking_desk_add where [SERIALNUM]=?;", {S1});
    EXPECT_EQ(rs->read_field("STATUS").text(), "T");
    rs->close_recordset();
    rs = db().query("select [STATUS] from list_booking_desk_add where [SERIALNUM]=?;", {S2});
    EXPECT_EQ(rs->read_field("STATUS").text(), "A");
    rs->close_recordset();

    // The form is a new, empty booking.
    EXPECT_EQ(w.预订席桌超级框->topLevelItemCount(), 0);
    EXPECT_EQ(core::booking_editing, 0);
    EXPECT_FALSE(w.取消订座->isEnabled());
    EXPECT_FALSE(w.点菜订席->isEnabled());
    EXPECT_FALSE(w.订席拼桌->isEnabled());
    EXPECT_TRUE(w.电话编辑框->text().isEmpty());
    // The new form starts from a number of the current day, 20120305 followed by 0000, and not
    // from the number of the cancelled booking.
    EXPECT_EQ(w.编号编辑框->text().toStdString(), "201203050000");
}

TEST_F(BookingCancellationTest, CancellingByHand) {
    struct Case {
        const char* name;
        bool pick;
        const char* user_type;
        MessageAnswer answer;
        // The complete list of texts in order. A user without the right sees the refusal and not
        // the question, so the right is checked first.
        std::vector<std::string> messages;
        const char* status_after;
    };
    const std::string question = "您好，您确定要取消此预订席桌吗？";
    const Case cases[] = {
        {"nothing picked", false, "管理员", MessageAnswer::Yes, {}, "D"},
        {"answered No", true, "管理员", MessageAnswer::No, {question}, "D"},
        {"answered Yes", true, "管理员", MessageAnswer::Yes, {question}, "T"},
        {"without the data-operation right", true, "前台", MessageAnswer::Yes, {"无操作权限！"}, "D"},
        {"with the data-operation right", true, "收银", MessageAnswer::Yes, {question}, "T"},
    };
    // The two types differ in the fourth flag, the right that decides here. 收银 has nothing but
    // that flag and may still cancel.
    add_user_type("前台", "YYYNN");
    add_user_type("收银", "NNNYN");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db().execute("delete from list_booking_desk;"));
        ASSERT_TRUE(db().execute("delete from list_xedesk_cate;"));
        add_table("A01");
        // The booking lies four days ahead, so opening the window does not activate it and A01
        // must stay free whatever the answer is.
        add_booking(S1, "A01", "2012-3-9", "晚上");
        log_in_as(c.user_type);
        ui.dialogs.clear();
        ui.dialogs.answers = {c.answer};
        test::Shown<BookingWindow> w;
        if (c.pick) pick(w, S1);
        // click() does nothing on a disabled button. Without this line the "nothing picked" case
        // would pass without ever reaching the handler.
        w.取消订座->setEnabled(true);  // reachable by its access key too
        w.取消订座->click();
        EXPECT_EQ(ui.dialogs.texts(), c.messages);
        EXPECT_EQ(seating_status(S1), c.status_after);
        EXPECT_EQ(table("A01"), (TableRow{"K", "", ""})) << "a later day's booking has marked no table";
    }
}

// The booking is picked while it is still "D" and opened elsewhere before the click. The
// cancellation must notice this in the database and then change nothing at all, neither the
// seating nor its tables nor its join.
TEST_F(BookingCancellationTest, ABookingOpenedElsewhereIsNotCancelled) {
    add_table("A01", "D", S1);
    add_table("A02", "A", S1, "A01");
    add_booking(S1, "A01", "2012-3-5", "中午");
    add_join(S1, "A01", "A02", "2012-3-5", "中午");
    test::Shown<BookingWindow> w;
    pick(w, S1);
    // Another workstation opens the table after the list was filled.
    ASSERT_TRUE(db().execute("update list_booking_desk set [STATUS]='O';"));
    ASSERT_TRUE(db().execute("update list_xedesk_cate set [STATUS]='O' where [CATEGORY]='A01';"));
    ui.dialogs.answers = {MessageAnswer::Yes};
    w.取消订座->click();
    // The question and then the report: the change is noticed only after the user has confirmed.
    ASSERT_EQ(ui.dialogs.messages.size(), 2u);
    EXPECT_EQ(ui.dialogs.last()->text,
              "您好，所选预订已在其他位置开台、退订或变更，本次操作未执行，请核对后再继续，谢谢！");
    EXPECT_EQ(seating_status(S1), "O");
    EXPECT_EQ(table("A01"), (TableRow{"O", S1, ""}));
    EXPECT_EQ(table("A02"), (TableRow{"A", S1, "A01"})) << "the open seating keeps its joined table";
    auto rs = db().query("select [STATUS] from list_booking_desk_add;");
    EXPECT_EQ(rs->read_field("STATUS").text(), "A");
}

// A booking is overdue once the clock is past the booked time plus the grace, with the deadline
// itself still allowed. For 18:30 and 10 minutes, 18:40:00 keeps the booking and 18:40:01 cancels
// it. A fraction is dropped, so 10.9 still ends at 18:40, and an empty grace counts as zero. "9:5"
// is read as 09:05, which gives 09:15 and makes 9:16 too late. Only a capital "Y" switches the
// cancel on, and an unreadable time is never overdue.
TEST_F(BookingCancellationTest, OverdueBookingsAreCancelledWhenTheWindowOpens) {
    struct Case {
        const char* name;
        const char* auto_cancel;
        const char* grace;
        const char* time;
        QDate day;
        QTime now;
        bool cancelled;
    };
    const QDate booked(2012, 3, 5);
    const Case cases[] = {
        {"a minute before the deadline", "Y", "10", "18:30", booked, QTime(18, 39), false},
        {"at the deadline", "Y", "10", "18:30", booked, QTime(18, 40, 0), false},
        {"a second after the deadline", "Y", "10", "18:30", booked, QTime(18, 40, 1), true},
        {"a minute after the deadline", "Y", "10", "18:30", booked, QTime(18, 41), true},
        {"any time on a later day", "Y", "10", "18:30", booked.addDays(1), QTime(8, 0), true},
        {"the day before", "Y", "10", "18:30", booked.addDays(-1), QTime(23, 59), false},
        {"grace 10.9 counts 10 minutes", "Y", "10.9", "18:30", booked, QTime(18, 40, 30), true},
        {"grace 11", "Y", "11", "18:30", booked, QTime(18, 40, 30), false},
        {"no grace", "Y", "", "18:30", booked, QTime(18, 30, 1), true},
        {"unpadded time", "Y", "10", "9:5", booked, QTime(9, 16), true},
        {"automatic cancel off", "N", "10", "18:30", booked.addDays(3), QTime(12, 0), false},
        {"flag in lower case", "y", "10", "18:30", booked.addDays(3), QTime(12, 0), false},
        {"time that is no time", "Y", "10", "晚饭", booked.addDays(3), QTime(12, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from empty tables, since a booking kept by the previous case would be
        // counted in the list.
        for (const char* t : {"list_booking_desk", "list_booking_desk_add", "list_xedesk_cate"})
            ASSERT_TRUE(db().execute(std::string("delete from ") + t + ";"));
        // The tables start as if S1 had already been activated, so that the automatic cancel has
        // marks to remove.
        add_table("A01", "D", S1);
        add_table("A02", "A", S1, "A01");
        add_booking(S1, "A01", "2012-3-5", "晚上", c.time, c.auto_cancel, c.grace);
        add_join(S1, "A01", "A02", "2012-3-5", "晚上");
        // It shares A01 with S1 and has the cancel switched on, but its day is later than the
        // clock in all the cases. It must survive each run, which leaves one listed booking after
        // a cancellation and two otherwise.
        add_booking(S2, "A01", "2012-3-20", "晚上", "18:30", "Y", "10");  // never overdue here
        // The clock has to be set before the window is built, because the check runs while it
        // opens.
        at(c.day, c.now);
        ui.dialogs.clear();
        test::Shown<BookingWindow> w;
        EXPECT_TRUE(ui.dialogs.messages.empty()) << "the automatic cancel asks and says nothing";
        EXPECT_EQ(seating_status(S1), c.cancelled ? "T" : "D");
        EXPECT_EQ(seating_status(S2), "D");
        EXPECT_EQ(w.预订席桌超级框->topLevelItemCount(), c.cancelled ? 1 : 2);
        if (c.cancelled) {
            EXPECT_EQ(table("A01"), (TableRow{"K", "", ""}));
            EXPECT_EQ(table("A02"), (TableRow{"K", "", ""}));
        } else {
            // A booking that is not overdue keeps its joined table, even on the later days where
            // the flag or the time prevents the cancel.
            EXPECT_EQ(table("A02"), (TableRow{"A", S1, "A01"}));
        }
    }
}

// The user lacks the fourth flag, so cancelling by hand would be refused. The deadline was 18:40
// on 2012-3-4 and the clock stands at ten the next morning, so opening the window still cancels
// the booking, without a message.
TEST_F(BookingCancellationTest, AutomaticCancelRunsWithoutTheRight) {
    add_user_type("前台", "YNNNN");
    log_in_as("前台");
    add_table("A01");
    add_booking(S1, "A01", "2012-3-4", "晚上", "18:30", "Y", "10");
    test::Shown<BookingWindow> w;
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_EQ(seating_status(S1), "T");
}

}  // namespace
