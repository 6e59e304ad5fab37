// The booking window against the real database: new bookings and their
// fields, the checks before saving, the conflict check, editing a listed
// booking (its old table, joined tables and pre-ordered items follow it),
// the hand-over to the side windows and the rights.
#include "service/booking_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/shared_services.h"
#include "core/window_registry.h"
#include "service/add_table_window.h"
#include "service/booking_order_window.h"
#include "tests/support/seating_rows.h"
#include "tests/support/window_test.h"

using platform::DbValue;
using service::BookingWindow;

namespace {

// Serials for the seeded rows. They differ from 201203050700, the number a window opened at seven
// minutes past the hour on the test date proposes, so a test can tell its own serial from a
// generated one.
const std::string S1 = "201203050701";
const std::string S2 = "201203050702";

// The part of a table's own row that a booking changes: status, the serial it is held for, and the
// main table it is joined to. A free table is {"K", "", ""}; one marked for booking S1 is {"D",
// S1, ""}; one joined to A01 for S1 is {"A", S1, "A01"}.
struct TableRow {
    std::string status, serial, main_table;
    bool operator==(const TableRow&) const = default;
};
// GoogleTest prints both sides of a failed comparison through this operator, which it finds
// because it sits in the same namespace as the struct. A free table prints as "K//".
std::ostream& operator<<(std::ostream& out, const TableRow& t) {
    return out << t.status << "/" << t.serial << "/" << t.main_table;
}

class BookingWindowTest : public test::WindowTest {
protected:
    // An ASSERT that fails in the base SetUp returns only from that function, so the fatal state
    // is tested here before the clock is touched. Each test then starts at 10:00 on 5 March 2012,
    // which the cases treat as the noon period.
    void SetUp() override {
        test::WindowTest::SetUp();
        if (HasFatalFailure()) return;
        at(10, 0);
    }
    // Moves the test clock within March 2012; day comes before second in the argument list. Set it
    // before the window is opened, because the proposed time, date, period and number are taken on
    // opening.
    void at(int hour, int minute, int day = 5, int second = 0) {
        ui.clock.moment = QDateTime(QDate(2012, 3, day), QTime(hour, minute, second));
    }
    // With the defaults this adds a free table: status K, no serial and no main table. The combo
    // is filled from these rows when the window opens, so tables are added before the window is
    // shown.
    void add_table(const std::string& name, const std::string& status = "K", const std::string& serial = "",
                   const std::string& main_table = "") {
        test::add_dining_table(db(), {name, status, serial, main_table});
    }
    // Adds a row to the booking list only. The table's own row stays as add_table left it, so a
    // test that needs a table already marked must pass the matching status and serial there too.
    // The status letters used here are D booked, O open, T cancelled and W settled.
    void add_seating(const std::string& serial, const std::string& table, const std::string& date,
                     const std::string& period, const std::string& status = "D", const std::string& time = "18:30",
                     const std::string& auto_cancel = "N", const std::string& grace = "10") {
        // The party size, surname, phone and remark are fixed, and the test that loads a booking
        // into the form expects exactly these values back. The date is bound as a date value, not
        // as text.
        ASSERT_TRUE(db().execute(
            "insert into list_booking_desk ([SERIALNUM],[CATEGORY],[BODATE],[NOONCAT],[BOOTIME],[MANNUM],[LANAME],"
            "[PHONE],[STATUS],[AUTOCAN],[CMINUTE],[REMARK]) values (?,?,?,?,?,?,?,?,?,?,?,?);",
            {serial, table, DbValue::date(date), period, time, "6", "王", "13900000000", status, auto_cancel, grace,
             "靠窗"}))
            << db().last_error();
    }
    // PACATEGORY takes the main table and SOCATEGORY the one joined to it; swapping them reverses
    // the join. Status A is an active join and T a removed one. As with add_seating, the joined
    // table's own row is not touched.
    void add_join(const std::string& serial, const std::string& main_table, const std::string& joined,
                  const std::string& date, const std::string& period, const std::string& status = "A") {
        ASSERT_TRUE(db().execute(
            "insert into list_booking_desk_add ([SERIALNUM],[PACATEGORY],[SOCATEGORY],[STATUS],[BODATE],[NOONCAT]) "
            "values (?,?,?,?,?,?);",
            {serial, main_table, joined, status, DbValue::date(date), period}))
            << db().last_error();
    }
    // The amounts agree with each other: 2 at 18 make 36, and without a discount the discounted
    // total is 36 as well. The tests vary only the status, D for a pre-ordered item and O for an
    // ordered one.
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
    // Reads the first matching row without checking that there is one, so the table must have been
    // added before.
    TableRow table(const std::string& name) {
        auto rs = db().query("select [STATUS],[SERIALNUM],[PACATEGORY] from list_xedesk_cate where [CATEGORY]=?;",
                             {name});
        return {rs->read_field("STATUS").text(), rs->read_field("SERIALNUM").text(),
                rs->read_field("PACATEGORY").text()};
    }
    // Column, table and condition are pasted into the statement, while values belong in params as
    // question marks. If several rows match, the one with the lowest ID is read, so the condition
    // should single out a row whenever the test has more than one.
    std::string field(const std::string& table, const std::string& column, const std::string& condition,
                      const platform::DbParams& params = {}) {
        auto rs = db().query("select [" + column + "] from " + table + " where " + condition + " order by [ID];",
                             params);
        return rs->read_field(column).text();
    }
    // The default condition 1=1 holds for every row, so a call with just the table name counts the
    // whole table.
    int count(const std::string& table, const std::string& condition = "1=1", const platform::DbParams& params = {}) {
        auto rs = db().query("select count(*) as [N] from " + table + " where " + condition + ";", params);
        return static_cast<int>(rs->read_field("N").number());
    }
    // Picks the listed booking with that serial, as the operator does.
    void pick(BookingWindow& w, const std::string& serial) {
        // The row is looked up by the heading of its column, so the helper does not depend on the
        // column's position. A failed ASSERT here leaves only this helper; the calling test goes
        // on with whatever was current before.
        const int row = w.find_row_by_column(w.预订席桌超级框, "流水号", serial);
        ASSERT_GE(row, 0) << serial << " is not listed";
        w.预订席桌超级框->setCurrentItem(w.预订席桌超级框->topLevelItem(row));
    }
    // Sets only what most cases vary. The time, party size and surname keep what the window
    // proposed on opening, and a phone number is always given because saving is refused without
    // one.
    void fill_form(BookingWindow& w, const std::string& table, const QDate& date, const std::string& period,
                   const std::string& phone = "13800000000") {
        w.房桌组合框->setCurrentText(QString::fromStdString(table));
        w.席桌日期框->setDate(date);
        w.午别组合框->setCurrentText(QString::fromStdString(period));
        w.电话编辑框->setText(QString::fromStdString(phone));
    }
    std::string text(QLineEdit* box) { return box->text().toStdString(); }
};

// Two seatings at the same date and period differ only in status, so the single listed row shows
// that the open one (O) is left out. The clock stands at 14:07 to make the proposals visible:
// evening period, hour 14, minute 30.
TEST_F(BookingWindowTest, OpensInTheNewBookingState) {
    add_table("A01");
    add_table("A02");
    // The minute is a single digit on purpose: the list must show 19:5 as it is stored, not padded
    // to 19:05.
    add_seating(S1, "A02", "2012-3-9", "晚上", "D", "19:5");
    add_seating(S2, "A01", "2012-3-9", "晚上", "O");
    at(14, 7);
    test::Shown<BookingWindow> w;
    EXPECT_EQ(w.windowTitle().toStdString(), "预订席桌");
    EXPECT_EQ(w.size(), QSize(830, 500));
    ASSERT_EQ(w.预订席桌超级框->topLevelItemCount(), 1) << "only bookings are listed";
    EXPECT_EQ(w.预订席桌超级框->topLevelItem(0)->text(2).toStdString(), S1);
    EXPECT_EQ(w.预订席桌超级框->topLevelItem(0)->text(4).toStdString(), "2012-3-9");
    EXPECT_EQ(w.预订席桌超级框->topLevelItem(0)->text(6).toStdString(), "19:5");
    EXPECT_EQ(w.房桌组合框->count(), 2);
    EXPECT_EQ(w.房桌组合框->currentText().toStdString(), "A01");
    EXPECT_EQ(w.午别组合框->currentText().toStdString(), "晚上");
    EXPECT_EQ(text(w.时钟编辑框), "14");
    EXPECT_EQ(text(w.分钟编辑框), "30");
    EXPECT_EQ(text(w.人数编辑框), "8");
    EXPECT_EQ(text(w.超时编辑框), "10");
    EXPECT_FALSE(w.超时选择框->isChecked());
    // The number is built from the clock without its hour: 14:07:00 on 5 March 2012 gives 20120305
    // followed by 07 and 00.
    EXPECT_EQ(text(w.编号编辑框), "201203050700");
    EXPECT_EQ(w.席桌日期框->date(), QDate(2012, 3, 5));
    EXPECT_EQ(core::booking_editing, 0);
    EXPECT_FALSE(w.取消订座->isEnabled());
    EXPECT_FALSE(w.点菜订席->isEnabled());
    EXPECT_FALSE(w.订席拼桌->isEnabled());
    // Picking a row is what starts editing, so a row that was already current on opening would
    // contradict the new-booking state checked above.
    EXPECT_EQ(w.预订席桌超级框->currentItem(), nullptr);
    EXPECT_TRUE(w.编号编辑框->isHidden());
    EXPECT_TRUE(w.就餐加桌超级框->isHidden());
    EXPECT_EQ(w.确定订座->text().toStdString(), "确定订座(&O)");
    EXPECT_EQ(w.取消订座->text().toStdString(), "席桌退订(&T)");
}

// Saving always writes the booking row, but marks the table itself only when the booking is for
// today and for the period running now. Evening today is therefore marked at 13:00 but not at
// 10:00, and noon tomorrow is not marked at all.
TEST_F(BookingWindowTest, NewBookingIsStoredAsTypedAndMarksTodaysTable) {
    struct Case {
        const char* name;
        int hour;
        QDate date;
        const char* period;
        // The expected state of A01 after saving. The booking row itself must come out the same in
        // all cases apart from its date and period.
        TableRow table_after;
    };
    const Case cases[] = {
        {"today, current period", 10, QDate(2012, 3, 5), "中午", {"D", S1, ""}},
        {"today, current period before 9 o'clock", 7, QDate(2012, 3, 5), "中午", {"D", S1, ""}},
        {"today, the other period", 10, QDate(2012, 3, 5), "晚上", {"K", "", ""}},
        {"evening at 13:00", 13, QDate(2012, 3, 5), "晚上", {"D", S1, ""}},
        {"tomorrow", 10, QDate(2012, 3, 6), "中午", {"K", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every round books the same table under the same serial, so both lists are emptied first;
        // otherwise the booking of one round would stand in the way of the next.
        ASSERT_TRUE(db().execute("delete from list_booking_desk;"));
        ASSERT_TRUE(db().execute("delete from list_xedesk_cate;"));
        add_table("A01");
        // Set before the window is built, so that opening and saving both see the hour of the
        // case.
        at(c.hour, 7);
        test::Shown<BookingWindow> w;
        fill_form(w, "A01", c.date, c.period);
        // Replaces the proposed number, which would end in 0700 here, so that the serial expected
        // in the booking and on the table is one the test chose. The edit box is hidden from the
        // operator but still supplies the serial.
        w.编号编辑框->setText(QString::fromStdString(S1));
        // Hour 9 and minute 5 must be stored as 9:5, which shows that the parts are joined by a
        // colon without padding.
        w.时钟编辑框->setText("9");
        w.分钟编辑框->setText("5");
        w.人数编辑框->setText("12");
        w.姓氏编辑框->setText("李");
        w.备注编辑框->setText("生日");
        w.超时选择框->setChecked(true);
        w.超时编辑框->setText("15");
        w.确定订座->click();
        EXPECT_TRUE(ui.dialogs.messages.empty());
        auto rs = db().query(
            "select [SERIALNUM],[CATEGORY],[BODATE],[NOONCAT],[BOOTIME],[MANNUM],[LANAME],[PHONE],[AUTOCAN],[CMINUTE],"
            "[REMARK],[STATUS],[CREATER] from list_booking_desk;");
        ASSERT_FALSE(rs->is_after_last());
        EXPECT_EQ(rs->read_field("SERIALNUM").text(), S1);
        EXPECT_EQ(rs->read_field("CATEGORY").text(), "A01");
        EXPECT_EQ(rs->read_field("BODATE").text(), core::format_date(c.date));
        EXPECT_EQ(rs->read_field("NOONCAT").text(), c.period);
        EXPECT_EQ(rs->read_field("BOOTIME").text(), "9:5");
        EXPECT_EQ(rs->read_field("MANNUM").text(), "12");
        EXPECT_EQ(rs->read_field("LANAME").text(), "李");
        EXPECT_EQ(rs->read_field("PHONE").text(), "13800000000");
        EXPECT_EQ(rs->read_field("AUTOCAN").text(), "Y");
        EXPECT_EQ(rs->read_field("CMINUTE").text(), "15");
        EXPECT_EQ(rs->read_field("REMARK").text(), "生日");
        EXPECT_EQ(rs->read_field("STATUS").text(), "D");
        EXPECT_EQ(rs->read_field("CREATER").text(), "管理员");
        rs->close_recordset();
        EXPECT_EQ(table("A01"), c.table_after);
        // Back in the new-booking state with the booking listed.
        EXPECT_EQ(w.预订席桌超级框->topLevelItemCount(), 1);
        EXPECT_EQ(core::booking_editing, 0);
        EXPECT_TRUE(text(w.电话编辑框).empty());
        EXPECT_FALSE(w.取消订座->isEnabled());
    }
}

// Each case breaks one rule and leaves the rest of the form in order, so the message can come only
// from that rule. The last case leaves the surname empty and must be saved.
TEST_F(BookingWindowTest, RequiredFieldsAreCheckedBeforeSaving) {
    struct Case {
        const char* name;
        bool with_tables;
        const char* phone;
        const char* message;  // nullptr: saved
    };
    const Case cases[] = {
        {"no table", false, "138", "您好，请选择预订席桌号，谢谢！"},
        {"blank phone", true, "", "您好，请录入联系电话，谢谢！"},
        {"phone of spaces", true, "   ", "您好，请录入联系电话，谢谢！"},
        {"surname may be blank", true, "138", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db().execute("delete from list_booking_desk;"));
        ASSERT_TRUE(db().execute("delete from list_xedesk_cate;"));
        // Without a table the combo stays empty, which is how the first case gets a booking
        // without a table. Otherwise the window preselects A01 and the test need not choose it.
        if (c.with_tables) add_table("A01");
        ui.dialogs.clear();
        test::Shown<BookingWindow> w;
        w.电话编辑框->setText(c.phone);
        w.确定订座->click();
        if (c.message == nullptr) {
            EXPECT_TRUE(ui.dialogs.messages.empty());
            EXPECT_EQ(count("list_booking_desk"), 1);
        } else {
            ASSERT_EQ(ui.dialogs.messages.size(), 1u);
            EXPECT_EQ(ui.dialogs.last()->text, c.message);
            EXPECT_EQ(ui.dialogs.last()->title, "预订席桌");
            EXPECT_EQ(ui.dialogs.last()->icon, platform::MessageIcon::Information);
            // A refusal must leave nothing behind, so the list is counted as well as the message
            // read.
            EXPECT_EQ(count("list_booking_desk"), 0);
        }
    }
}

// The booked time is stored as typed, without blanks around its parts, but
// only a time that exists, written as digits: an hour from 0 to 23 and a
// minute from 0 to 59, new bookings and edits alike.
TEST_F(BookingWindowTest, BookedTimesThatCannotExistAreRefused) {
    // The hour and the minute have separate messages, so a case also proves which of the two parts
    // was found wrong.
    constexpr const char* hour_message = "您好，预订时刻的小时须为0至23之间的整数，请核对后再继续，谢谢！";
    constexpr const char* minute_message = "您好，预订时刻的分钟须为0至59之间的整数，请核对后再继续，谢谢！";
    struct Case {
        const char* name;
        bool edit;
        const char* hour;
        const char* minute;
        const char* message;  // nullptr: stored as hour ":" minute, or as stored_as
        // Needed only where the stored text differs from the typed parts. Cases that list five
        // values leave it null and expect the hour and minute joined as they were typed.
        const char* stored_as = nullptr;
    };
    // The check looks at the text and not just the value. "-0", "+5" and "005" would all convert
    // to an hour in range and are still refused, while "09" is accepted and keeps its zero. Blanks
    // around the digits are dropped, so " 5 " and " 30" are stored as 5:30.
    const Case cases[] = {
        {"hour 25", false, "25", "30", hour_message},
        {"hour 24", false, "24", "0", hour_message},
        {"negative hour", false, "-1", "30", hour_message},
        {"blank hour", false, "", "30", hour_message},
        {"hour in words", false, "六点", "30", hour_message},
        {"fractional hour", false, "18.5", "30", hour_message},
        {"minute 60", false, "18", "60", minute_message},
        {"blank minute", false, "18", " ", minute_message},
        {"midnight", false, "0", "0", nullptr},
        {"last minute of the day", false, "23", "59", nullptr},
        {"padded", false, "09", "05", nullptr},
        {"edit to hour 25", true, "25", "30", hour_message},
        {"edit to minute 75", true, "19", "75", minute_message},
        {"edit to 19:45", true, "19", "45", nullptr},
        // A sign is refused; blanks around the digits are not stored.
        {"signed zero hour", false, "-0", "30", hour_message},
        {"plus-signed hour", false, "+5", "30", hour_message},
        {"signed minute", false, "5", "-0", minute_message},
        {"plus-signed minute", false, "5", "+30", minute_message},
        {"blanks around", false, " 5 ", " 30", nullptr, "5:30"},
        {"three digits", false, "005", "30", hour_message},
        {"edit to a signed hour", true, "-0", "30", hour_message},
        {"edit with blanks", true, "19 ", " 05", nullptr, "19:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db().execute("delete from list_booking_desk;"));
        ASSERT_TRUE(db().execute("delete from list_xedesk_cate;"));
        add_table("A01");
        // An edit starts from a stored 18:30, a time none of the cases type, so an unchanged row
        // can be told from a saved one.
        if (c.edit) add_seating(S1, "A01", "2012-3-6", "晚上", "D", "18:30");
        ui.dialogs.clear();
        test::Shown<BookingWindow> w;
        if (c.edit)
            pick(w, S1);
        else
            fill_form(w, "A01", QDate(2012, 3, 6), "晚上");
        w.时钟编辑框->setText(c.hour);
        w.分钟编辑框->setText(c.minute);
        w.确定订座->click();
        // Works out what must be in the database: a refused edit keeps 18:30, a refused new
        // booking leaves no row (the empty text), and an accepted time is stored_as if given, else
        // hour and minute joined. "19" and "45" give 19:45.
        const std::string stored = c.message     ? (c.edit ? "18:30" : "")
                                   : c.stored_as ? std::string(c.stored_as)
                                                 : std::string(c.hour) + ":" + c.minute;
        if (c.message == nullptr) {
            EXPECT_TRUE(ui.dialogs.messages.empty());
        } else {
            ASSERT_EQ(ui.dialogs.messages.size(), 1u);
            EXPECT_EQ(ui.dialogs.last()->text, c.message);
            EXPECT_EQ(ui.dialogs.last()->title, "预订席桌");
            EXPECT_EQ(ui.dialogs.last()->icon, platform::MessageIcon::Information);
        }
        // Only a refused new booking ends with no row. An edit has one row either way, because the
        // seeded booking is still there.
        EXPECT_EQ(count("list_booking_desk"), c.message && !c.edit ? 0 : 1);
        // Skipped when no row is expected, since there would be nothing to read the time from.
        if (!stored.empty()) EXPECT_EQ(field("list_booking_desk", "BOOTIME", "1=1"), stored);
    }
}

// The form always asks for A01 on the evening of 6 March 2012, and the cases vary what already
// stands there. A table counts as taken through a booked or open seating or an active join, and
// only when both date and period match.
TEST_F(BookingWindowTest, TakenTablesAreRefused) {
    struct Case {
        const char* name;
        const char* seating_status;  // nullptr: no seating on A01
        const char* join_status;     // nullptr: A01 joined to nothing
        const char* other_date;      // the other rows' date
        const char* other_period;
        bool refused;
    };
    const Case cases[] = {
        {"booked", "D", nullptr, "2012-3-6", "晚上", true},
        {"open", "O", nullptr, "2012-3-6", "晚上", true},
        {"cancelled", "T", nullptr, "2012-3-6", "晚上", false},
        {"settled", "W", nullptr, "2012-3-6", "晚上", false},
        {"actively joined", nullptr, "A", "2012-3-6", "晚上", true},
        {"join removed", nullptr, "T", "2012-3-6", "晚上", false},
        {"booked at the other period", "D", nullptr, "2012-3-6", "中午", false},
        {"booked the day before", "D", nullptr, "2012-3-5", "晚上", false},
        {"joined the day before", nullptr, "A", "2012-3-5", "晚上", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The join list is emptied too; a join left over from an earlier case would make A01 look
        // taken in the next one.
        for (const char* t : {"list_booking_desk", "list_booking_desk_add", "list_xedesk_cate"})
            ASSERT_TRUE(db().execute(std::string("delete from ") + t + ";"));
        add_table("A01");
        add_table("B01");
        if (c.seating_status) add_seating(S2, "A01", c.other_date, c.other_period, c.seating_status);
        // The other party sits at B01 and only joins A01 to it. A01 has no seating of its own
        // here, so a refusal can come only from the join row.
        if (c.join_status) {
            add_seating(S2, "B01", c.other_date, c.other_period, "D");
            add_join(S2, "B01", "A01", c.other_date, c.other_period, c.join_status);
        }
        // Some cases seed a booking of their own, so the result is compared with this count and
        // not with zero or one.
        const int before = count("list_booking_desk");
        ui.dialogs.clear();
        test::Shown<BookingWindow> w;
        fill_form(w, "A01", QDate(2012, 3, 6), "晚上");
        w.确定订座->click();
        if (c.refused) {
            ASSERT_EQ(ui.dialogs.messages.size(), 1u);
            EXPECT_EQ(ui.dialogs.last()->text, "您好，席桌[A01]在2012-3-6晚上不为空置状态，请核对后再继续，谢谢！");
            EXPECT_EQ(ui.dialogs.last()->title, "预订席桌");
            EXPECT_EQ(count("list_booking_desk"), before);
            EXPECT_EQ(w.电话编辑框->text().toStdString(), "13800000000") << "the form is kept";
        } else {
            EXPECT_TRUE(ui.dialogs.messages.empty());
            EXPECT_EQ(count("list_booking_desk"), before + 1);
        }
    }
}

// The table was deleted in the table catalogue on another workstation after
// the window listed it: the booking is refused with its own message, and the
// combo no longer offers the table.
TEST_F(BookingWindowTest, ATableDeletedElsewhereIsNotBooked) {
    add_table("A01");
    add_table("B01");
    test::Shown<BookingWindow> w;
    // Deleted after the window was opened, so the combo still offers A01 and the form can be
    // filled with it. Deleting it earlier would leave nothing to choose.
    ASSERT_TRUE(db().execute("delete from list_xedesk_cate where [CATEGORY]=?;", {"A01"}));
    fill_form(w, "A01", QDate(2012, 3, 6), "晚上");
    w.确定订座->click();
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.last()->text, "您好，席桌[A01]已不存在（可能已在其他位置删除），请核对后再继续，谢谢！");
    EXPECT_EQ(ui.dialogs.last()->title, "预订席桌");
    EXPECT_EQ(count("list_booking_desk"), 0);
    // The refusal must also reload the combo, while the other entries stay, so the operator can
    // pick another table without typing the phone number again.
    EXPECT_EQ(w.房桌组合框->findText("A01"), -1);
    EXPECT_EQ(text(w.电话编辑框), "13800000000") << "the form is kept";
}

// The seeded values differ from the proposals of a new booking: A02 is not the first table, the
// grace time is 25 instead of 10, and the date is not today. A field that was not loaded would
// therefore show up.
TEST_F(BookingWindowTest, PickingABookingLoadsIt) {
    add_table("A01");
    add_table("A02");
    add_seating(S1, "A02", "2012-3-9", "晚上", "D", "19:45", "Y", "25");
    add_join(S1, "A02", "A01", "2012-3-9", "晚上");
    test::Shown<BookingWindow> w;
    pick(w, S1);
    EXPECT_EQ(core::booking_editing, 1);
    EXPECT_EQ(text(w.编号编辑框), S1);
    EXPECT_EQ(w.房桌组合框->currentText().toStdString(), "A02");
    EXPECT_EQ(w.席桌日期框->date(), QDate(2012, 3, 9));
    EXPECT_EQ(w.午别组合框->currentText().toStdString(), "晚上");
    EXPECT_EQ(text(w.时钟编辑框), "19");
    EXPECT_EQ(text(w.分钟编辑框), "45");
    EXPECT_EQ(text(w.人数编辑框), "6");
    EXPECT_EQ(text(w.姓氏编辑框), "王");
    EXPECT_EQ(text(w.电话编辑框), "13900000000");
    EXPECT_EQ(text(w.备注编辑框), "靠窗");
    EXPECT_EQ(text(w.超时编辑框), "25");
    EXPECT_TRUE(w.超时选择框->isChecked());
    EXPECT_TRUE(w.取消订座->isEnabled());
    EXPECT_TRUE(w.点菜订席->isEnabled());
    EXPECT_TRUE(w.订席拼桌->isEnabled());
    ASSERT_EQ(w.就餐加桌超级框->topLevelItemCount(), 1);
    EXPECT_EQ(w.就餐加桌超级框->topLevelItem(0)->text(2).toStdString(), "A01");

    // Going back to a new booking has to undo the whole load, including the joined tables listed
    // for the old one.
    w.新定订座->click();
    EXPECT_EQ(core::booking_editing, 0);
    EXPECT_TRUE(text(w.电话编辑框).empty());
    EXPECT_FALSE(w.取消订座->isEnabled());
    EXPECT_EQ(w.就餐加桌超级框->topLevelItemCount(), 0);
}

// The booking itself holds A01 at that date and period. The conflict check must leave out the row
// being edited, or no booking could be saved without moving it.
TEST_F(BookingWindowTest, EditingOnlyTheContactDataFindsItself) {
    add_table("A01");
    add_seating(S1, "A01", "2012-3-9", "晚上");
    test::Shown<BookingWindow> w;
    pick(w, S1);
    w.人数编辑框->setText("10");
    w.电话编辑框->setText("13111111111");
    w.确定订座->click();
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_EQ(count("list_booking_desk"), 1);
    EXPECT_EQ(field("list_booking_desk", "MANNUM", "[SERIALNUM]=?", {S1}), "10");
    EXPECT_EQ(field("list_booking_desk", "PHONE", "[SERIALNUM]=?", {S1}), "13111111111");
    EXPECT_EQ(field("list_booking_desk", "MODIFIEDER", "[SERIALNUM]=?", {S1}), "管理员");
    EXPECT_EQ(core::booking_editing, 0);
}

TEST_F(BookingWindowTest, MovingABookingTakesItsTablesJoinsAndItemsAlong) {
    // Today's noon booking on A01, activated, with A03 joined while active and
    // a pre-ordered and an ordered item.
    add_table("A01", "D", S1);
    add_table("A02");
    // An active join for today lives in two places, the joined table's own row and the join list.
    // Both are seeded here, and both must name A02 after the move.
    add_table("A03", "A", S1, "A01");
    add_seating(S1, "A01", "2012-3-5", "中午");
    add_join(S1, "A01", "A03", "2012-3-5", "中午");
    // The two items differ only in status: the pre-ordered one (D) must move to A02, while the
    // ordered one (O) must stay on A01.
    add_item(S1, "A01", "D");
    add_item(S1, "A01", "O");
    test::Shown<BookingWindow> w;
    pick(w, S1);
    w.房桌组合框->setCurrentText("A02");
    w.确定订座->click();
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_EQ(table("A01"), (TableRow{"K", "", ""})) << "the old table is freed";
    EXPECT_EQ(table("A02"), (TableRow{"D", S1, ""})) << "today's booking marks its new table";
    EXPECT_EQ(table("A03"), (TableRow{"A", S1, "A02"})) << "the joined table follows";
    EXPECT_EQ(field("list_booking_desk", "CATEGORY", "[SERIALNUM]=?", {S1}), "A02");
    EXPECT_EQ(count("list_booking_desk_grd", "[CATEGORY]=? and [STATUS]=?", {"A02", "D"}), 1);
    EXPECT_EQ(count("list_booking_desk_grd", "[CATEGORY]=? and [STATUS]=?", {"A01", "O"}), 1)
        << "only pre-ordered items move";
    EXPECT_EQ(count("list_booking_desk_add", "[PACATEGORY]=? and [SOCATEGORY]=? and [STATUS]=?", {"A02", "A03", "A"}),
              1);
}

// The booking keeps its table and changes only its day, from today to 8 March. Both tables must
// become free for today, while the join itself stays active under the new date.
TEST_F(BookingWindowTest, MovingABookingToAnotherDayLeavesNoTableMarked) {
    add_table("A01", "D", S1);
    add_table("A03", "A", S1, "A01");
    add_seating(S1, "A01", "2012-3-5", "中午");
    add_join(S1, "A01", "A03", "2012-3-5", "中午");
    test::Shown<BookingWindow> w;
    pick(w, S1);
    w.席桌日期框->setDate(QDate(2012, 3, 8));
    w.确定订座->click();
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_EQ(table("A01"), (TableRow{"K", "", ""}));
    EXPECT_EQ(table("A03"), (TableRow{"K", "", ""})) << "a table joined for today is not held for another day";
    EXPECT_EQ(field("list_booking_desk_add", "BODATE", "[SOCATEGORY]=?", {"A03"}), "2012-3-8");
    EXPECT_EQ(field("list_booking_desk_add", "STATUS", "[SOCATEGORY]=?", {"A03"}), "A");
}

// Only the join that collides is given up. The booking and its other join still move to the new
// date, and the operator gets one message about A03.
TEST_F(BookingWindowTest, AJoinThatWouldCollideIsDropped) {
    add_table("A01");
    add_table("A03");
    add_table("A04");
    add_seating(S1, "A01", "2012-3-9", "晚上");
    add_join(S1, "A01", "A03", "2012-3-9", "晚上");
    add_join(S1, "A01", "A04", "2012-3-9", "晚上");
    // At the new date A03 is booked by another party.
    add_seating(S2, "A03", "2012-3-10", "晚上");
    test::Shown<BookingWindow> w;
    pick(w, S1);
    w.席桌日期框->setDate(QDate(2012, 3, 10));
    w.确定订座->click();
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.last()->text,
              "您好，席桌[A03]在2012-3-10晚上不为空置状态，为了不与相对应席桌冲突，系统将自动取消其加桌状态，请在预订处理"
              "完成后使用[加桌]功能完成席桌的加桌增加，谢谢！");
    // A dropped join is kept as a row with status T, the same mark as a join that was removed, and
    // is not deleted.
    EXPECT_EQ(field("list_booking_desk_add", "STATUS", "[SOCATEGORY]=?", {"A03"}), "T");
    EXPECT_EQ(field("list_booking_desk_add", "BODATE", "[SOCATEGORY]=?", {"A04"}), "2012-3-10");
    EXPECT_EQ(field("list_booking_desk_add", "STATUS", "[SOCATEGORY]=?", {"A04"}), "A");
    EXPECT_EQ(field("list_booking_desk", "BODATE", "[SERIALNUM]=?", {S1}), "2012-3-10");
}

// The window holds a booking that was still D when it was picked. Saving has to notice that the
// stored status has changed since, and stop before any table, join or booking is written.
TEST_F(BookingWindowTest, ABookingChangedElsewhereIsNotOverwritten) {
    add_table("A01", "O", S1);
    add_table("A02");
    add_table("A03", "A", S1, "A01");
    add_seating(S1, "A01", "2012-3-5", "中午");
    add_join(S1, "A01", "A03", "2012-3-5", "中午");
    test::Shown<BookingWindow> w;
    pick(w, S1);
    // Another workstation opens the table meanwhile.
    ASSERT_TRUE(db().execute("update list_booking_desk set [STATUS]='O';"));
    w.房桌组合框->setCurrentText("A02");
    w.确定订座->click();
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.last()->text,
              "您好，所选预订已在其他位置开台、退订或变更，本次操作未执行，请核对后再继续，谢谢！");
    EXPECT_EQ(table("A03"), (TableRow{"A", S1, "A01"})) << "the open seating keeps its joined table";
    EXPECT_EQ(table("A02"), (TableRow{"K", "", ""}));
    EXPECT_EQ(field("list_booking_desk", "CATEGORY", "[SERIALNUM]=?", {S1}), "A01");
    // The list is read again after the refusal. The booking is now open and no longer belongs in
    // it, so the window also returns to the new-booking state.
    EXPECT_EQ(w.预订席桌超级框->topLevelItemCount(), 0);
    EXPECT_EQ(core::booking_editing, 0);
}

// All four actions share one refusal message. After each click the stored status must still be D,
// which matters most for the cancel button, and the final count shows that saving added nothing.
TEST_F(BookingWindowTest, RightsAreChecked) {
    add_table("A01");
    add_seating(S1, "A01", "2012-3-9", "晚上");
    add_user_type("前台", "YYYNN");
    // The login comes before the window is opened, so the window works with this user's rights
    // from the start.
    log_in_as("前台");
    test::Shown<BookingWindow> w;
    struct Case {
        const char* name;
        // A pointer to a member, so the table can name a button before one window object is
        // involved; it is applied to w in the loop.
        QPushButton* BookingWindow::*button;
    };
    const Case cases[] = {{"save", &BookingWindow::确定订座},
                          {"cancel", &BookingWindow::取消订座},
                          {"join tables", &BookingWindow::订席拼桌},
                          {"pre-order", &BookingWindow::点菜订席}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Three of the buttons are disabled until a booking is picked, and click() on a disabled
        // button does nothing. Without this line those cases would get no message at all.
        pick(w, S1);
        ui.dialogs.clear();
        (w.*c.button)->click();
        ASSERT_EQ(ui.dialogs.messages.size(), 1u);
        EXPECT_EQ(ui.dialogs.last()->text, "无操作权限！");
        EXPECT_EQ(field("list_booking_desk", "STATUS", "[SERIALNUM]=?", {S1}), "D");
    }
    EXPECT_EQ(count("list_booking_desk"), 1);
}

// The opener passes the table through a global that must be set before the window is built. A02 is
// not the first table, so finding it selected proves the global was used. The window only reads
// the value and leaves it in place.
TEST_F(BookingWindowTest, ATableHandedOverIsPreselected) {
    add_table("A01");
    add_table("A02");
    core::current_table = "A02";
    test::Shown<BookingWindow> w;
    EXPECT_EQ(w.房桌组合框->currentText().toStdString(), "A02");
    EXPECT_EQ(w.focusWidget(), w.电话编辑框);
    EXPECT_EQ(core::current_table, "A02") << "the opener clears it";
}

// The side windows receive the booking through four globals, filled before they open and emptied
// once they return. The openers registered here record those globals, since afterwards there is
// nothing left to see.
TEST_F(BookingWindowTest, SideWindowsGetTheBookingAndTheGlobalsAreClearedAfterwards) {
    add_table("A01");
    add_table("A02");
    add_seating(S1, "A02", "2012-3-9", "晚上");
    add_seating(S2, "A01", "2012-3-9", "晚上");
    struct Seen {
        std::string serial, table, date, period;
    };
    // Static, so that the openers below can reach these variables without capturing anything.
    static Seen seen;
    static platform::Database* window_db = nullptr;
    // Takes the place of the usual opener under this name, so the click on the join button runs
    // this code and opens no window.
    core::register_window("AddTableWindow", [](QWidget*) {
        seen = {core::seating_serial, core::seating_table, core::seating_date, core::seating_period};
        // The join window adds a join for the booking.
        window_db->execute(
            "insert into list_booking_desk_add ([SERIALNUM],[PACATEGORY],[SOCATEGORY],[STATUS],[BODATE],[NOONCAT]) "
            "values (?,?,?,?,?,?);",
            {core::seating_serial, core::seating_table, "A01", "A", DbValue::date(core::seating_date),
             core::seating_period});
    });
    core::register_window("BookingOrderWindow", [](QWidget*) {
        seen = {core::seating_serial, core::seating_table, core::seating_date, core::seating_period};
    });
    // Must be set before the join button is clicked, because the opener writes its row through
    // this pointer.
    window_db = &db();
    test::Shown<BookingWindow> w;
    pick(w, S1);
    w.订席拼桌->click();
    EXPECT_EQ(seen.serial, S1);
    EXPECT_EQ(seen.table, "A02");
    EXPECT_EQ(seen.date, "2012-3-9");
    EXPECT_EQ(seen.period, "晚上");
    // The row comes from the opener's insert, made after the booking was loaded with no joins.
    // Seeing it here proves that the list is read again once the side window returns.
    EXPECT_EQ(w.就餐加桌超级框->topLevelItemCount(), 1) << "the joined tables are read again";
    EXPECT_TRUE(core::seating_serial.empty() && core::seating_table.empty() && core::seating_date.empty() &&
                core::seating_period.empty());

    // Emptied so that the checks on the second button cannot pass on values recorded by the first.
    seen = {};
    pick(w, S1);
    w.点菜订席->click();
    EXPECT_EQ(seen.serial, S1);
    EXPECT_EQ(seen.table, "A02");
    ASSERT_NE(w.预订席桌超级框->currentItem(), nullptr) << "the booking of that table is picked again";
    EXPECT_EQ(w.预订席桌超级框->currentItem()->text(2).toStdString(), S1);
    EXPECT_EQ(core::booking_editing, 1);
    EXPECT_TRUE(core::seating_serial.empty() && core::seating_table.empty());
    // The window registry outlives this test, so the usual openers are registered again; otherwise
    // later tests in the same run would reach the recording ones.
    service::register_add_table_windows();
    service::register_booking_order_windows();
}

}  // namespace
