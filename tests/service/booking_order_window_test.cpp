// The pre-ordering window against the real database: the reservation handed
// over by the booking window, pre-ordered items that leave every status
// alone, refusals on a reservation that ended elsewhere, returns, cancelling
// (退席), moving the reservation (换席) for a sitting active now and for a
// later one, joining tables (加桌), the rights, and pre-ordered items served
// at the table in the open-table window.
#include "service/booking_order_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/all_windows.h"
#include "core/globals.h"
#include "core/shared_services.h"
#include "core/window_registry.h"
#include "platform/database.h"
#include "service/booking_window.h"
#include "service/open_table_order_window.h"
#include "service/seating_model.h"
#include "tests/service/list_layout.h"
#include "tests/support/modal_driver.h"
#include "tests/support/seating_rows.h"
#include "tests/support/test_database.h"
#include "tests/support/window_test.h"

namespace {

using platform::DbValue;
using platform::MessageAnswer;
using service::BookingOrderWindow;

// S1 is the reservation under test throughout. Its serial and S9 differ only in the last two
// digits, so a check that finds the wrong one points to a query or write that is not limited to
// its own seating.
const std::string S1 = "201203050801";
const std::string S9 = "201203050899";  // another seating
// Both dates are written without leading zeros because they are compared as text with the stored
// BODATE and with the message that reads 2012-3-9. Only this one matches the day set on the test
// clock.
constexpr const char* today = "2012-3-5";
constexpr const char* later_day = "2012-3-9";

// One result row, with every field held as text under its column name. Looking up a column that
// was not selected gives an empty string instead of an error, so a misspelt name looks just like
// an empty field.
struct Row {
    std::map<std::string, std::string> fields;
    const std::string& operator[](const std::string& name) const {
        static const std::string none;
        auto it = fields.find(name);
        return it == fields.end() ? none : it->second;
    }
};

// The three columns that say who holds a table, in the order status, serial, main table. Comparing
// them as one value catches a change that sets the status but leaves a stale serial or main table
// behind.
struct TableState {
    std::string status, serial, main_table;
    bool operator==(const TableState&) const = default;
};
// Lets a failed comparison print the state readably: a table held by S1 as its own main table
// shows as D/201203050801/ with nothing after the last slash.
std::ostream& operator<<(std::ostream& out, const TableState& t) {
    return out << t.status << "/" << t.serial << "/" << t.main_table;
}

// Shared fixture: the helpers write rows straight to the database and read them back from it, so
// the checks do not depend on what the window displays.
class BookingOrderWindowTest : public test::WindowTest {
protected:
    // A fatal failure in the base set-up returns only from that function, so it is tested here
    // before seeding touches the database.
    void SetUp() override {
        test::WindowTest::SetUp();
        if (HasFatalFailure()) return;
        seed();
    }
    // Staff and catalogue; the clock in the evening sitting of 2012-3-5.
    void seed() {
        // 18:00 on this day lies inside the 晚上 period that the reservations use. Opening the
        // window on a reservation dated today therefore activates it and marks its table, while
        // one for the later day leaves the table as it is.
        ui.clock.moment = QDateTime(QDate(2012, 3, 5), QTime(18, 0, 0));
        // Two staff members are needed so that a test can give the reservation one waiter and
        // order under the other, and see which name was written.
        add_staff("张三");
        add_staff("李四");
        exec("insert into list_dishes_cate ([NUMER],[CATEGORY]) values (?,?);", {"201200000008", "热菜"});
        exec("insert into list_drinks_cate ([NUMER],[CATEGORY]) values (?,?);", {"201200000008", "啤酒"});
        // The prices are chosen for easy arithmetic: this dish costs 10, so two portions come to
        // 20. Each row's NUMER differs, because an ordered item stores it in REMARK.
        exec("insert into list_dishes ([NUMER],[CATEGORY],[DISHESNAME],[UNPRICE],[UNIT]) values (?,?,?,?,?);",
             {"201203050001", "热菜", "红烧肉", DbValue::decimal("10"), "份"});
        exec("insert into list_dishes ([NUMER],[CATEGORY],[DISHESNAME],[UNPRICE],[UNIT]) values (?,?,?,?,?);",
             {"201203050002", "热菜", "拍黄瓜", DbValue::decimal("0.1"), "份"});
        exec("insert into list_drinks ([NUMER],[CATEGORY],[DRINKNAME],[UNSALES],[UNIT]) values (?,?,?,?,?);",
             {"201203050003", "啤酒", "青岛啤酒", DbValue::decimal("12.5"), "瓶"});
    }
    // Gives each case of a looped test a fresh start without a new fixture. The login comes after
    // the globals are reset, and the recorded dialogs are cleared last so that message counts
    // begin at zero. Windows of the previous case must already be destroyed.
    void start_over() {
        test::clear_tables(db());
        core::init_globals();
        log_in_as("管理员", "管理员");
        seed();
        ui.dialogs.clear();
    }

    // The assertion ends only this helper, not the test that called it. After a failed statement
    // the test carries on, so the first reported failure is the one to read.
    void exec(const std::string& sql, const platform::DbParams& params) {
        ASSERT_TRUE(db().execute(sql, params)) << sql << ": " << db().last_error();
    }
    // Staff share one NUMER here, so tests tell them apart by name only.
    void add_staff(const std::string& name) {
        exec("insert into list_maninfo ([NUMER],[MNAME]) values (?,?);", {"201200000009", name});
    }
    // The defaults describe a free table: status K, no serial and no main table. Pass a status
    // together with S9 to make it held by another seating.
    void add_table(const std::string& name, const std::string& status = "K", const std::string& serial = "",
                   const std::string& main_table = "") {
        test::add_dining_table(db(), {name, status, serial, main_table, std::nullopt, "201200000007"});
    }
    // Writes the reservation row alone and does not touch the table's own status. The period is
    // fixed to 晚上, which must agree with the one open_for hands over.
    void add_seating(const std::string& serial, const std::string& table, const std::string& date,
                     const std::string& status = "D", const std::string& waiter = "李四") {
        exec("insert into list_booking_desk ([SERIALNUM],[CATEGORY],[BODATE],[NOONCAT],[BOOTIME],[MANNUM],"
             "[LANAME],[PHONE],[WAITER],[STATUS],[AUTOCAN],[CMINUTE],[REMARK]) values (?,?,?,?,?,?,?,?,?,?,?,?,?);",
             {serial, table, DbValue::date(date), "晚上", "19:30", "6", "王", "13800000000", waiter, status, "N", "10",
              "靠窗"});
    }
    // Records a joined table for the reservation only. The joined table's own row stays free until
    // the reservation is activated, which then sets it to A with the serial and main table.
    void add_join(const std::string& serial, const std::string& main_table, const std::string& joined,
                  const std::string& date) {
        exec("insert into list_booking_desk_add ([SERIALNUM],[PACATEGORY],[SOCATEGORY],[STATUS],[BODATE],[NOONCAT])"
             " values (?,?,?,?,?,?);",
             {serial, main_table, joined, "A", DbValue::date(date), "晚上"});
    }
    // Totals are seeded as 0 although price and quantity would give more, so a correct total after
    // a return proves it was recalculated. The item date is the later day even for a reservation
    // dated today.
    void add_item(const std::string& serial, const std::string& table, const std::string& kind,
                  const std::string& name, const std::string& quantity, const std::string& status = "D") {
        test::add_seating_item(db(), {.serial = serial,
                                      .table = table,
                                      .status = status,
                                      .date = later_day,
                                      .kind = kind,
                                      .waiter = "李四",
                                      .category = kind == "A" ? "热菜" : "啤酒",
                                      .name = name,
                                      .price = "10",
                                      .quantity = quantity,
                                      .total = "0",
                                      .discount = "0.8",
                                      .discounted = "0"});
    }

    // A failed query is reported with EXPECT because the fatal assertions cannot be used in a
    // function that returns a value. Column numbers start at 1, and an empty result gives an empty
    // vector.
    std::vector<Row> rows(const std::string& sql, const platform::DbParams& params = {}) {
        std::vector<Row> result;
        auto rs = db().query(sql, params);
        EXPECT_FALSE(rs->failed()) << sql << ": " << db().last_error();
        for (; !rs->is_after_last(); rs->move_next()) {
            Row row;
            for (int c = 1; c <= rs->column_count(); ++c) row.fields[rs->column_name(c)] = rs->read_field(c).text();
            result.push_back(row);
        }
        return result;
    }
    // A table that does not exist comes back as three empty strings. That never equals a free
    // table, whose status is K, so a missing row cannot pass for a free one.
    TableState table(const std::string& name) {
        auto found = rows("select [STATUS],[SERIALNUM],[PACATEGORY] from list_xedesk_cate where [CATEGORY]=?;", {name});
        if (found.empty()) return {};
        return {found[0]["STATUS"], found[0]["SERIALNUM"], found[0]["PACATEGORY"]};
    }
    // Returns an empty Row when the serial is unknown, so each field then reads as an empty
    // string.
    Row seating(const std::string& serial) {
        auto found = rows("select [CATEGORY],[STATUS],[WAITER],[MODIFIEDER],[MODIFIETIME] from list_booking_desk "
                          "where [SERIALNUM]=?;",
                          {serial});
        return found.empty() ? Row{} : found.front();
    }
    // Sorting by ID gives the order of insertion. The tests rely on this: the first seeded item is
    // at index 0 and the latest order is at the back. Items of every seating are returned, not
    // only those of S1.
    std::vector<Row> items() {
        return rows("select [SERIALNUM],[CATEGORY],[STATUS],[BODATE],[BILLINGVAR],[BILLINGTYPE],[WAITER],[BTYPE],"
                    "[BNAME],[BPRICE],[BNUMER],[BTOTAL],[BREBATE],[BPRICEAD],[CHECKOUT],[REMARK] from "
                    "list_booking_desk_grd order by [ID];");
    }
    // Also in insertion order, so index 0 is the join a test seeded first.
    std::vector<Row> joins() {
        return rows("select [PACATEGORY],[SOCATEGORY],[STATUS] from list_booking_desk_add order by [ID];");
    }

    // The window as the booking window opens it: the seating globals hold the
    // reservation's serial, table, date and meal period.
    std::unique_ptr<BookingOrderWindow> open_for(const std::string& serial, const std::string& main_table,
                                                 const std::string& date) {
        // The globals have to be set before the window is constructed, since it takes its
        // reservation from them. For a reservation dated today, construction already changes the
        // table's status, so snapshots of the state before an action belong after this call.
        core::seating_serial = serial;
        core::seating_table = main_table;
        core::seating_date = date;
        core::seating_period = "晚上";
        return std::make_unique<test::Shown<BookingOrderWindow>>();
    }

    // Finds the column by its title, so moving columns does not break the tests. The texts keep
    // the display order, which lets one comparison check content, count and order together.
    static std::vector<std::string> texts(const QTreeWidget* list, const std::string& title) {
        const int column = core::find_grid_column(list, title);
        std::vector<std::string> result;
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            result.push_back(list->topLevelItem(r)->text(column).toStdString());
        return result;
    }
    // Emits the signal directly instead of sending mouse events, so the window's handler runs even
    // when the list is disabled. If several rows have the same text, the first one is used.
    static void double_click(QTreeWidget* list, const std::string& title, const std::string& text) {
        const int column = core::find_grid_column(list, title);
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            QTreeWidgetItem* item = list->topLevelItem(r);
            if (item->text(column).toStdString() == text) {
                list->setCurrentItem(item);
                emit list->itemDoubleClicked(item, column);
                // Leaves at once, because the handler may have refilled the list and the item
                // pointer may no longer be valid.
                return;
            }
        }
        ADD_FAILURE() << "no row " << text;
    }
    static void order(BookingOrderWindow& w, const std::string& dish) {
        double_click(w.点菜品超级列表框, "菜品名称", dish);
    }
    // The return mode and the quantity must be in place before the double click, because that
    // click is what carries out the return.
    static void give_back(BookingOrderWindow& w, const std::string& dish, const std::string& quantity) {
        w.退单单选框->click();
        w.数量编辑框->setText(QString::fromStdString(quantity));
        double_click(w.消费菜品超级列表框, "菜品名称", dish);
    }
    static bool actions_enabled(const BookingOrderWindow& w) {
        return w.开台退桌->isEnabled() && w.开台换桌->isEnabled() && w.开台加桌->isEnabled();
    }
    // Picks the listed booking with that serial in the booking window.
    static void pick(service::BookingWindow& w, const std::string& serial) {
        // A row of -1 means the serial is not in the list. The assertion then stops this helper
        // before a missing row is made current, but the calling test continues.
        const int row = w.find_row_by_column(w.预订席桌超级框, "流水号", serial);
        ASSERT_GE(row, 0) << serial << " is not listed";
        w.预订席桌超级框->setCurrentItem(w.预订席桌超级框->topLevelItem(row));
    }
};

// ---------------------------------------------------------------- opening

TEST_F(BookingOrderWindowTest, OpensOnTheReservationWithItsPreorderedItems) {
    add_table("A01");
    add_seating(S1, "A01", later_day, "D", "李四");
    add_item(S1, "A01", "A", "红烧肉", "2");
    add_item(S1, "A01", "A", "拍黄瓜", "0");  // returned to 0: hidden
    add_item(S1, "A01", "B", "青岛啤酒", "3");
    // This item is on the same table but carries S9, so it shows that the consumption lists are
    // filtered by serial and not by table.
    add_item(S9, "A01", "A", "拍黄瓜", "1", "O");  // another seating's item on the table
    auto w = open_for(S1, "A01", later_day);

    EXPECT_EQ(w->windowTitle().toStdString(), "订席点菜 - A01");
    EXPECT_EQ(w->size(), QSize(908, 516));
    EXPECT_EQ(w->点菜品点酒水分组框->title().toStdString(), "点菜品  点酒水");
    EXPECT_EQ(w->编号编辑框->text().toStdString(), S1);
    EXPECT_EQ(w->房桌编辑框->text().toStdString(), "A01");
    EXPECT_EQ(w->开台日期框->date(), QDate(2012, 3, 9));
    EXPECT_EQ(w->服员组合框->currentText().toStdString(), "李四");
    EXPECT_EQ(texts(w->消费菜品超级列表框, "菜品名称"), std::vector<std::string>({"红烧肉"}));
    EXPECT_EQ(texts(w->消费酒水超级列表框, "酒水名称"), std::vector<std::string>({"青岛啤酒"}));
    // The catalogue lists show both dishes and the one drink from the seed data, independent of
    // what the reservation has already ordered.
    EXPECT_EQ(w->点菜品超级列表框->topLevelItemCount(), 2);
    EXPECT_EQ(w->点酒水超级列表框->topLevelItemCount(), 1);
    EXPECT_EQ(w->数量编辑框->text().toStdString(), "1.00");
    EXPECT_EQ(w->折扣编辑框->text().toStdString(), "1.00");
    EXPECT_TRUE(w->开单单选框->isChecked());
    EXPECT_TRUE(actions_enabled(*w));
    for (const char* button : {"开台退桌", "开台换桌", "开台加桌", "按钮3"})
        EXPECT_NE(w->findChild<QPushButton*>(button), nullptr) << button;
    EXPECT_EQ(w->开台退桌->text().toStdString(), "退席(&T)");
    EXPECT_EQ(w->开台换桌->text().toStdString(), "换席(&H)");
    EXPECT_EQ(w->开台加桌->text().toStdString(), "加桌(&A)");
    // Looks up by object name, so these names must not be given to any child widget of this
    // window.
    for (const char* absent : {"房桌超级框", "房桌组合框", "按钮1", "分组框1", "结账按钮", "雅室编辑框", "分组框5"})
        EXPECT_EQ(w->findChild<QWidget*>(absent), nullptr) << absent;

    // Showing returned items brings back the row with quantity 0. The other seating's item stays
    // out, so the filter by serial still applies.
    w->显示退单项->click();
    EXPECT_EQ(texts(w->消费菜品超级列表框, "菜品名称"), std::vector<std::string>({"红烧肉", "拍黄瓜"}));
    EXPECT_TRUE(ui.dialogs.messages.empty());
}

// With no serial and a blank table name each action must do nothing, and do so silently: no item,
// no question and no message.
TEST_F(BookingOrderWindowTest, WithoutAReservationTheFormIsEmptyAndNothingIsWritten) {
    add_table("A01");
    // The table name is two spaces, not an empty string, so a name made of blanks has to count as
    // no table.
    auto w = open_for("", "  ", "");
    EXPECT_EQ(w->windowTitle().toStdString(), "订席点菜");
    EXPECT_TRUE(w->房桌编辑框->text().isEmpty());
    // With no reservation to show, the serial box holds a new serial made from the clock. The
    // clock is fixed, so the expected text can be calculated here.
    EXPECT_EQ(w->编号编辑框->text().toStdString(), core::make_serial_number_at(ui.clock.moment));
    EXPECT_EQ(w->服员组合框->currentIndex(), 0);
    order(*w, "红烧肉");
    int windows_opened = 0;
    test::StandInWindow picker("SelectTableWindow", [&] { ++windows_opened; });
    test::StandInWindow join("AddTableWindow", [&] { ++windows_opened; });
    for (QPushButton* button : {w->开台换桌, w->开台加桌, w->开台退桌}) button->click();
    EXPECT_EQ(windows_opened, 0);
    EXPECT_TRUE(items().empty());
    EXPECT_TRUE(ui.dialogs.messages.empty());
}

// ---------------------------------------------------------------- ordering

TEST_F(BookingOrderWindowTest, PreorderingAddsAPreorderedItemAndLeavesEveryStatusAlone) {
    struct Case {
        const char* what;
        const char* date;
        TableState table_before;  // the reservation's table, after activation at opening
    };
    // For the active case the expected state is already D with S1, although the table is seeded as
    // free, because opening the window activates it. In the other three the reservation does not
    // hold the table, so its state must stay as seeded.
    const Case cases[] = {
        {"active now", today, {"D", S1, ""}},
        {"later day, table free", later_day, {"K", "", ""}},
        {"later day, table in use by another seating", later_day, {"O", S9, ""}},
        {"later day, table booked by another seating", later_day, {"D", S9, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_over();
        // Only a state carrying S9 is written to the table in advance. The D with S1 of the active
        // case has to come from the window itself.
        const bool held_elsewhere = c.table_before.serial == S9;
        add_table("A01", held_elsewhere ? c.table_before.status : "K", held_elsewhere ? S9 : "");
        // The waiter is left empty so that the name found after the order can only have come from
        // the order.
        add_seating(S1, "A01", c.date, "D", "");
        add_item(S1, "A01", "A", "拍黄瓜", "1", "D");
        add_item(S1, "A01", "A", "拍黄瓜", "0", "T");
        auto w = open_for(S1, "A01", c.date);
        // Confirms the state after opening, so that a later difference can be blamed on the order
        // and not on activation.
        ASSERT_EQ(table("A01"), c.table_before);
        const auto items_before = items();

        w->服员组合框->setCurrentIndex(w->服员组合框->findText("张三"));
        w->数量编辑框->setText("2");
        w->折扣编辑框->setText("0.8");
        order(*w, "红烧肉");

        EXPECT_EQ(table("A01"), c.table_before);
        const Row reservation = seating(S1);
        EXPECT_EQ(reservation["STATUS"], "D");
        EXPECT_EQ(reservation["WAITER"], "张三");
        EXPECT_EQ(reservation["MODIFIEDER"], "管理员");
        EXPECT_EQ(reservation["CATEGORY"], "A01");
        const auto stored = items();
        ASSERT_EQ(stored.size(), items_before.size() + 1);
        // The earlier rows are compared field by field, including the one with status T, so an
        // order may add a row but not touch existing ones.
        for (std::size_t i = 0; i < items_before.size(); ++i) EXPECT_EQ(stored[i].fields, items_before[i].fields);
        // The amounts follow from the form: 2 portions at 10 give a BTOTAL of 20, and the 0.8
        // discount gives a BPRICEAD of 16. REMARK holds the NUMER of the dish in the catalogue.
        const std::map<std::string, std::string> expected = {
            {"SERIALNUM", S1},    {"CATEGORY", "A01"},  {"STATUS", "D"},    {"BODATE", c.date},
            {"BILLINGVAR", "A"},  {"BILLINGTYPE", "Y"}, {"WAITER", "张三"}, {"BTYPE", "热菜"},
            {"BNAME", "红烧肉"},  {"BPRICE", "10"},     {"BNUMER", "2"},    {"BTOTAL", "20"},
            {"BREBATE", "0.8"},   {"BPRICEAD", "16"},   {"CHECKOUT", "N"},  {"REMARK", "201203050001"}};
        for (const auto& [column, value] : expected) EXPECT_EQ(stored.back()[column], value) << column;
        // Two rows are seeded for the first dish, but it is listed once because the one with
        // quantity 0 is hidden.
        EXPECT_EQ(texts(w->消费菜品超级列表框, "菜品名称"), std::vector<std::string>({"拍黄瓜", "红烧肉"}));
        EXPECT_EQ(w->开台标志->text().toStdString(), "A");
        EXPECT_EQ(w->数量编辑框->text().toStdString(), "2") << "the quantity is kept for the next order";
        EXPECT_TRUE(ui.dialogs.messages.empty());

        // A drink follows the same path and differs in BILLINGVAR, which is B instead of A. It too
        // must leave the reservation and the table as they were.
        double_click(w->点酒水超级列表框, "酒水名称", "青岛啤酒");
        EXPECT_EQ(items().back()["STATUS"], "D");
        EXPECT_EQ(items().back()["BILLINGVAR"], "B");
        EXPECT_EQ(texts(w->消费酒水超级列表框, "酒水名称"), std::vector<std::string>({"青岛啤酒"}));
        EXPECT_EQ(seating(S1)["STATUS"], "D");
        EXPECT_EQ(table("A01"), c.table_before);
    }
}

TEST_F(BookingOrderWindowTest, AnOrderOnAReservationEndedElsewhereIsRefused) {
    struct Case {
        const char* what;
        const char* status;  // the reservation's status, set by another workstation
    };
    for (const Case c : {Case{"cancelled", "T"}, Case{"settled", "W"}}) {
        SCOPED_TRACE(c.what);
        start_over();
        add_table("A01");
        add_seating(S1, "A01", later_day, "D", "李四");
        add_item(S1, "A01", "A", "红烧肉", "2");
        auto w = open_for(S1, "A01", later_day);
        // A second connection plays the other workstation. The status changes after the window has
        // loaded the reservation, so the window can notice it only by checking the database again
        // when the order is placed.
        platform::Database other;
        ASSERT_TRUE(other.open(test::test_connection_text())) << other.last_error();
        // There is no where clause because S1 is the only reservation in the table at this point.
        ASSERT_TRUE(other.execute("update list_booking_desk set [STATUS]=?;", {c.status}));

        w->服员组合框->setCurrentIndex(w->服员组合框->findText("张三"));
        order(*w, "拍黄瓜");
        ASSERT_EQ(ui.dialogs.messages.size(), 1u);
        EXPECT_EQ(ui.dialogs.messages[0].text,
                  "您好，席桌[A01]的本次消费已在其他位置结账或退席，本次操作未执行，请核对后再继续，谢谢！");
        EXPECT_EQ(ui.dialogs.messages[0].title, "订席点菜");
        // The one item is the seeded one. The waiter must also be unchanged, which shows that the
        // refusal leaves no half-finished order behind.
        EXPECT_EQ(items().size(), 1u);
        EXPECT_EQ(seating(S1)["WAITER"], "李四");
        EXPECT_EQ(seating(S1)["STATUS"], c.status);
    }
}

// The pre-ordering window refuses a discount that is no factor from 0 to 1
// as the open-table window does, under its own caption: the
// reservation keeps its waiter and gets no item.
TEST_F(BookingOrderWindowTest, ADiscountThatIsNoFactorRefusesThePreorder) {
    add_table("A01");
    add_seating(S1, "A01", later_day, "D", "李四");
    // The values cover text that is no number, a value below 0, one above 1, an empty box and a
    // comma used as the decimal point. The database is not reset between them, since a refusal
    // must write nothing.
    for (const char* typed : {"x", "-0.5", "5", "", "0,9"}) {
        SCOPED_TRACE(std::string("\"") + typed + "\"");
        ui.dialogs.clear();
        auto w = open_for(S1, "A01", later_day);
        w->服员组合框->setCurrentIndex(w->服员组合框->findText("张三"));
        w->折扣编辑框->setText(QString::fromUtf8(typed));
        order(*w, "红烧肉");
        ASSERT_EQ(ui.dialogs.messages.size(), 1u);
        EXPECT_EQ(ui.dialogs.messages[0].title, "订席点菜");
        EXPECT_EQ(ui.dialogs.messages[0].text,
                  "您好，折扣须为0到1之间的数字（例如0.85，赠送为0），本次点单未执行，请重新录入折扣，谢谢！");
        EXPECT_TRUE(items().empty());
        EXPECT_EQ(seating(S1)["WAITER"], "李四");
        // The list is checked as well as the database, so a refused dish must not appear on screen
        // either.
        EXPECT_EQ(w->消费菜品超级列表框->topLevelItemCount(), 0);
    }
    ui.dialogs.clear();
    auto w = open_for(S1, "A01", later_day);
    // A factor without a leading zero is accepted and stored as 0.85. This guards against making
    // the check on the typed text too strict.
    w->折扣编辑框->setText(QStringLiteral(".85"));
    order(*w, "红烧肉");
    EXPECT_TRUE(ui.dialogs.messages.empty());
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0]["BREBATE"], "0.85");
    EXPECT_EQ(items()[0]["STATUS"], "D");
    // A dish given free is pre-ordered at discount 0.
    w->数量编辑框->setText("2");
    w->折扣编辑框->setText(QStringLiteral("0"));
    order(*w, "红烧肉");
    EXPECT_TRUE(ui.dialogs.messages.empty());
    ASSERT_EQ(items().size(), 2u);
    EXPECT_EQ(items()[1]["BREBATE"], "0");
    // The full total is kept for a free dish: 2 portions at 10 give 20, and only the discounted
    // amount becomes 0. Both bounds of the discount range are therefore not treated as errors.
    EXPECT_EQ(items()[1]["BTOTAL"], "20");
    EXPECT_EQ(items()[1]["BPRICEAD"], "0");
    EXPECT_EQ(items()[1]["STATUS"], "D");
}

// The pre-ordering window shows the same lists in view at its design size.
TEST_F(BookingOrderWindowTest, ListsAndTitlesFitAtTheDesignSize) {
    add_table("A01");
    add_seating(S1, "A01", later_day);
    // Fills both consumption lists with twenty rows each, so the layout is checked with long lists
    // and not only with empty ones.
    for (int i = 0; i < 20; ++i) {
        add_item(S1, "A01", "A", "红烧肉", "1");
        add_item(S1, "A01", "B", "青岛啤酒", "1");
    }
    auto w = open_for(S1, "A01", later_day);
    w->show();
    // Pending show and layout events have to be handled before any geometry is measured, otherwise
    // the sizes may not be final.
    QApplication::processEvents();
    EXPECT_EQ(w->size(), QSize(908, 516));
    test::expect_ordering_lists_fit(*w);
    for (const QGroupBox* group : {w->点菜品点酒水分组框, w->分组框4}) test::expect_group_fits(group);
}

TEST_F(BookingOrderWindowTest, AFailedItemInsertIsReported) {
    add_table("A01");
    add_seating(S1, "A01", later_day);
    auto w = open_for(S1, "A01", later_day);
    {
        // The item table is out of reach only inside this block. It has to be back before items()
        // reads it below, so the order is placed here and the checks come after the block.
        test::TableOutOfReach away(db(), "list_booking_desk_grd");
        order(*w, "红烧肉");
    }
    // Only the last message is checked, so the test does not depend on how many messages come
    // before it.
    ASSERT_FALSE(ui.dialogs.messages.empty());
    EXPECT_EQ(ui.dialogs.messages.back().text, "您好，[红烧肉]点单未能保存，请稍后重试，谢谢！");
    EXPECT_EQ(ui.dialogs.messages.back().title, "订席点菜");
    EXPECT_TRUE(items().empty());
    EXPECT_EQ(w->消费菜品超级列表框->topLevelItemCount(), 0);
}

TEST_F(BookingOrderWindowTest, ReturnsLowerThePreorderedItemAndKeepItsStatus) {
    struct Case {
        const char* returned;
        const char* left;
        const char* total;
        const char* discounted;
        int listed;
        const char* quantity_box_after;
    };
    // Two portions at 10 with discount 0.8 are held. Returning 1 leaves 1, worth 10 and 8 after
    // discount; returning 2 leaves 0 and the row is hidden. Returning 2.5 is more than is held and
    // 0 is nothing, so both leave the quantity at 2 and put the box back to 1.00.
    const Case cases[] = {
        {"1", "1", "10", "8", 1, "1"},
        {"2", "0", "0", "0", 0, "2"},
        {"2.5", "2", "0", "0", 1, "1.00"},
        {"0", "2", "0", "0", 1, "1.00"},
    };
    add_table("A01");
    add_seating(S1, "A01", later_day);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.returned);
        // Only the items are reset between cases, because a return must not change the table or
        // the reservation.
        exec("delete from list_booking_desk_grd;", {});
        add_item(S1, "A01", "A", "红烧肉", "2");
        auto w = open_for(S1, "A01", later_day);
        // In order mode a double click on a consumption row returns nothing.
        double_click(w->消费菜品超级列表框, "菜品名称", "红烧肉");
        EXPECT_EQ(items()[0]["BNUMER"], "2");
        give_back(*w, "红烧肉", c.returned);
        // Disabling the list stops the mouse only. The order sent below bypasses that, so it also
        // proves that the handler itself refuses to order in return mode.
        EXPECT_FALSE(w->点菜品超级列表框->isEnabled());
        const Row item = items()[0];
        EXPECT_EQ(item["BNUMER"], c.left);
        EXPECT_EQ(item["STATUS"], "D");
        // Totals are compared only when something was really returned. A refused return
        // recalculates nothing, so the seeded zeros remain.
        if (std::string(c.left) != "2") {
            EXPECT_EQ(item["BTOTAL"], c.total);
            EXPECT_EQ(item["BPRICEAD"], c.discounted);
        }
        EXPECT_EQ(w->消费菜品超级列表框->topLevelItemCount(), c.listed);
        EXPECT_EQ(w->数量编辑框->text().toStdString(), c.quantity_box_after);
        // In return mode a double click on a dish orders nothing.
        order(*w, "拍黄瓜");
        EXPECT_EQ(items().size(), 1u);
        EXPECT_TRUE(ui.dialogs.messages.empty());
    }
}

// ---------------------------------------------------------------- cancelling

TEST_F(BookingOrderWindowTest, CancellingAsksThenEndsTheReservationAndClosesTheWindow) {
    // The booking window opens the pre-ordering window through the registry, so it has to be
    // registered before the button is clicked further down.
    service::register_booking_order_windows();
    add_table("A01");
    add_table("A05");
    // This table must come through the cancellation unchanged, which shows that only the tables of
    // S1 are freed.
    add_table("A06", "A", S9, "B01");  // joined to another seating
    add_seating(S1, "A01", today);
    add_join(S1, "A01", "A05", today);
    add_item(S1, "A01", "A", "红烧肉", "2");
    add_item(S1, "A01", "B", "青岛啤酒", "1");

    // Answered No: nothing changes and the window stays.
    {
        auto w = open_for(S1, "A01", today);
        ASSERT_EQ(table("A01"), (TableState{"D", S1, ""})) << "activated when the window opened";
        ASSERT_EQ(table("A05"), (TableState{"A", S1, "A01"}));
        // Queues one answer for the next question. Where no answer is queued in these tests, the
        // action goes ahead as if confirmed.
        ui.dialogs.answers.push_back(MessageAnswer::No);
        w->开台退桌->click();
        ASSERT_EQ(ui.dialogs.messages.size(), 1u);
        EXPECT_EQ(ui.dialogs.messages[0].text, "您好，您确定要进行席桌退席吗？");
        EXPECT_EQ(ui.dialogs.messages[0].title, "Mirvane餐饮");
        EXPECT_EQ(ui.dialogs.messages[0].icon, platform::MessageIcon::Question);
        EXPECT_EQ(seating(S1)["STATUS"], "D");
        EXPECT_EQ(w->房桌编辑框->text().toStdString(), "A01");
        // Clears the seating globals that open_for set, so that the second part gets its
        // reservation from the booking window's selection alone.
        core::init_globals();
        log_in_as("管理员", "管理员");
        ui.dialogs.clear();
    }

    // Answered Yes, from the booking window.
    test::Shown<service::BookingWindow> booking;
    pick(booking, S1);
    bool acted = false;
    test::ModalDriver driver;
    // The handler runs while the window is open modally. The cast relies on the registry creating
    // a BookingOrderWindow under this name.
    driver.on("BookingOrderWindow", [&](QWidget& w) {
        acted = true;
        static_cast<BookingOrderWindow&>(w).开台退桌->click();
    });
    // The click does not return until the modal window has closed, so everything below sees the
    // finished cancellation.
    driver.run([&] { booking.点菜订席->click(); });
    EXPECT_TRUE(acted);
    EXPECT_FALSE(driver.gave_up()) << "the window closes itself";
    for (const char* freed : {"A01", "A05"}) EXPECT_EQ(table(freed), (TableState{"K", "", ""})) << freed;
    EXPECT_EQ(table("A06"), (TableState{"A", S9, "B01"}));
    EXPECT_EQ(seating(S1)["STATUS"], "T");
    // Items are kept as rows, not deleted: status T with quantity and discounted amount 0. The
    // dish and the drink are treated alike.
    for (const Row& item : items()) {
        EXPECT_EQ(item["STATUS"], "T");
        EXPECT_EQ(item["BNUMER"], "0");
        EXPECT_EQ(item["BPRICEAD"], "0");
    }
    EXPECT_EQ(joins()[0]["STATUS"], "T");
    // The booking list must have been reloaded after the window closed. No row may stay current
    // either, since the picked booking is gone.
    EXPECT_EQ(booking.find_row_by_column(booking.预订席桌超级框, "流水号", S1), -1) << "no longer listed";
    EXPECT_EQ(booking.预订席桌超级框->currentItem(), nullptr);
}

// ---------------------------------------------------------------- changing table

TEST_F(BookingOrderWindowTest, ChangingTableMovesTheReservationItsItemsAndJoins) {
    struct Case {
        const char* what;
        const char* date;
        TableState old_table_before;  // another seating's hold, if any
        TableState old_after;
        TableState new_after;
        TableState joined_after;
    };
    // When the reservation is active, the new table takes over D with S1 and the joined table gets
    // B01 as its main table. For a later day only the reservation, its items and its joins move.
    // Table states stay as they were, including another seating's hold on the old table.
    const Case cases[] = {
        {"active now", today, {"K", "", ""}, {"K", "", ""}, {"D", S1, ""}, {"A", S1, "B01"}},
        {"later day, old table free", later_day, {"K", "", ""}, {"K", "", ""}, {"K", "", ""}, {"K", "", ""}},
        {"later day, old table in use by another seating", later_day, {"O", S9, ""}, {"O", S9, ""}, {"K", "", ""},
         {"K", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_over();
        service::register_booking_order_windows();
        add_table("A01", c.old_table_before.status, c.old_table_before.serial);
        add_table("A05");
        add_table("B01");
        add_seating(S1, "A01", c.date);
        add_join(S1, "A01", "A05", c.date);
        add_item(S1, "A01", "A", "红烧肉", "2");
        add_item(S1, "A01", "A", "拍黄瓜", "1", "T");  // cancelled: stays where it was

        test::Shown<service::BookingWindow> booking;
        pick(booking, S1);
        // Takes the place of the table picker, which returns its choice through current_table. The
        // global must be empty on opening, or an earlier choice could be mistaken for a new one.
        test::StandInWindow picker("SelectTableWindow", [] {
            EXPECT_EQ(core::current_table, "");
            core::current_table = "B01";
        });
        std::map<std::string, std::string> shown;
        bool acted = false;
        test::ModalDriver driver;
        driver.on("BookingOrderWindow", [&](QWidget& window) {
            acted = true;
            auto& w = static_cast<BookingOrderWindow&>(window);
            w.开台换桌->click();
            // The values are copied while the window still exists, because it is gone when run
            // returns. An empty dish list is turned into an empty text, so a failure shows as a
            // mismatch and not as an invalid index.
            shown = {{"caption", w.windowTitle().toStdString()},
                     {"table", w.房桌编辑框->text().toStdString()},
                     {"serial", w.编号编辑框->text().toStdString()},
                     {"dishes", texts(w.消费菜品超级列表框, "菜品名称").empty()
                                    ? ""
                                    : texts(w.消费菜品超级列表框, "菜品名称")[0]},
                     {"seating_table", core::seating_table},
                     {"current_table", core::current_table}};
            // Changing tables leaves the window open, unlike cancelling, so it has to be closed
            // here for run to finish.
            w.按钮3->click();
        });
        driver.run([&] { booking.点菜订席->click(); });
        EXPECT_TRUE(acted);
        EXPECT_FALSE(driver.gave_up());
        ASSERT_FALSE(ui.dialogs.messages.empty());
        EXPECT_EQ(ui.dialogs.messages[0].text, "您好，您确定要进行席桌更换吗？");
        EXPECT_EQ(ui.dialogs.messages[0].title, "Mirvane餐饮");
        EXPECT_EQ(ui.dialogs.messages[0].icon, platform::MessageIcon::Question);
        EXPECT_EQ(ui.dialogs.messages.size(), 1u);

        // The seating global follows to the new table, while current_table is empty again, so the
        // choice does not leak into the next window.
        const std::map<std::string, std::string> expected_shown = {
            {"caption", "订席点菜 - B01"}, {"table", "B01"},        {"serial", S1},
            {"dishes", "红烧肉"},          {"seating_table", "B01"}, {"current_table", ""}};
        EXPECT_EQ(shown, expected_shown);
        EXPECT_EQ(table("A01"), c.old_after);
        EXPECT_EQ(table("B01"), c.new_after);
        EXPECT_EQ(table("A05"), c.joined_after);
        EXPECT_EQ(seating(S1)["CATEGORY"], "B01");
        EXPECT_EQ(seating(S1)["STATUS"], "D");
        const auto stored = items();
        EXPECT_EQ(stored[0]["CATEGORY"], "B01");
        EXPECT_EQ(stored[0]["STATUS"], "D");
        // The item with status T keeps the old table name; the move applies only to items that
        // have not been cancelled.
        EXPECT_EQ(stored[1]["CATEGORY"], "A01");
        EXPECT_EQ(joins()[0]["PACATEGORY"], "B01");
        ASSERT_NE(booking.预订席桌超级框->currentItem(), nullptr) << "the moved booking is picked again";
        EXPECT_EQ(booking.预订席桌超级框->currentItem()->text(core::find_grid_column(booking.预订席桌超级框, "流水号"))
                      .toStdString(),
                  S1);
        // The booking window's own form has to follow the move as well, not only the row in its
        // list.
        EXPECT_EQ(booking.房桌组合框->currentText().toStdString(), "B01");
    }
}

TEST_F(BookingOrderWindowTest, ATableChangeThatCannotStandMovesNothing) {
    struct Case {
        const char* what;
        const char* date;
        std::function<void(platform::Database&)> meanwhile;  // while the picker is open
        const char* message;
    };
    // Each change happens after the question was answered and before the move is written. In the
    // third case B01 itself is still free and only a booking for the same date and period stands
    // in the way, so that message names the date and period.
    const std::vector<Case> cases = {
        {"new table opened elsewhere, active now", today,
         [](platform::Database& other) { service::take_free_table(other, "B01", S9, "O"); },
         "您好，席桌[B01]已不为空置状态，本次换席未执行，请核对后再继续，谢谢！"},
        {"new table opened elsewhere, later day", later_day,
         [](platform::Database& other) { service::take_free_table(other, "B01", S9, "O"); },
         "您好，席桌[B01]已不为空置状态，本次换席未执行，请核对后再继续，谢谢！"},
        {"new table booked for the same sitting", later_day,
         [](platform::Database& other) {
             ASSERT_TRUE(other.execute(
                 "insert into list_booking_desk ([SERIALNUM],[CATEGORY],[BODATE],[NOONCAT],[STATUS]) values "
                 "(?,?,?,?,?);",
                 {S9, "B01", DbValue::date(later_day), "晚上", "D"}));
         },
         "您好，席桌[B01]在2012-3-9晚上不为空置状态，请核对后再继续，谢谢！"},
        {"reservation cancelled elsewhere", later_day,
         [](platform::Database& other) {
             // Ends the reservation as another workstation would: first the seating is left, then
             // its tables are freed. The window still shows S1 as open until it tries to move it.
             service::leave_seating(other, S1, "A01");
             service::free_seating_tables(other, S1, "A01");
         },
         "您好，席桌[A01]的本次消费已在其他位置结账或退席，本次操作未执行，请核对后再继续，谢谢！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_over();
        add_table("A01");
        add_table("B01");
        add_seating(S1, "A01", c.date);
        add_item(S1, "A01", "A", "红烧肉", "2");
        auto w = open_for(S1, "A01", c.date);
        // Read after opening, so it is D with S1 for the active case and K for the later day.
        // Every refusal has to leave exactly this state.
        const TableState old_before = table("A01");
        platform::Database other;
        ASSERT_TRUE(other.open(test::test_connection_text())) << other.last_error();
        test::StandInWindow picker("SelectTableWindow", [&] {
            core::current_table = "B01";
            c.meanwhile(other);
        });
        w->开台换桌->click();
        // The first message is the question and the second the refusal, so no further message may
        // follow.
        ASSERT_EQ(ui.dialogs.messages.size(), 2u);
        EXPECT_EQ(ui.dialogs.messages[1].text, c.message);
        EXPECT_EQ(ui.dialogs.messages[1].title, "订席点菜");
        EXPECT_EQ(table("A01"), old_before);
        // Only the serial is checked, because depending on the case B01 is held by S9 or still
        // free.
        EXPECT_NE(table("B01").serial, S1);
        EXPECT_EQ(seating(S1)["CATEGORY"], "A01");
        EXPECT_EQ(items()[0]["CATEGORY"], "A01");
        EXPECT_EQ(w->房桌编辑框->text().toStdString(), "A01");
        // The global is checked too: if it already named B01, the next action would work on a
        // table the reservation does not have.
        EXPECT_EQ(core::seating_table, "A01");
    }
}

TEST_F(BookingOrderWindowTest, ChangingTableStopsWhenAnsweredNoOrThePickerIsCancelled) {
    add_table("A01");
    add_table("B01");
    add_seating(S1, "A01", today);
    auto w = open_for(S1, "A01", today);
    int picker_opened = 0;
    test::StandInWindow picker("SelectTableWindow", [&] {
        ++picker_opened;
        // The picker hands back blanks, which must count as no choice, just like an empty string.
        core::current_table = "  ";
    });
    // One answer is queued, so it applies to the first click only. The second click gets past its
    // question and reaches the picker.
    ui.dialogs.answers.push_back(MessageAnswer::No);
    w->开台换桌->click();
    EXPECT_EQ(picker_opened, 0);
    w->开台换桌->click();
    EXPECT_EQ(picker_opened, 1);
    EXPECT_EQ(table("A01"), (TableState{"D", S1, ""}));
    EXPECT_EQ(table("B01"), (TableState{"K", "", ""}));
    EXPECT_EQ(seating(S1)["CATEGORY"], "A01");
    EXPECT_EQ(ui.dialogs.messages.size(), 2u) << "two questions, nothing else";
}

// ---------------------------------------------------------------- joining tables

TEST_F(BookingOrderWindowTest, JoiningTablesKeepsTheBookingWindowsDateAndPeriod) {
    add_table("A01");
    add_table("A05");
    add_seating(S1, "A01", later_day);
    auto w = open_for(S1, "A01", later_day);
    // The period now differs from the 晚上 stored with the reservation. If the window read the
    // period from the database again, the value handed over below would not match.
    core::seating_period = "中午";  // as the booking window's form shows it
    std::map<std::string, std::string> handed;
    // Copies the globals at the moment the joining window would open, then writes a join from them
    // as that window would.
    test::StandInWindow join("AddTableWindow", [&] {
        handed = {{"serial", core::seating_serial},
                  {"table", core::seating_table},
                  {"date", core::seating_date},
                  {"period", core::seating_period}};
        add_join(core::seating_serial, core::seating_table, "A05", core::seating_date);
    });
    w->开台加桌->click();
    const std::map<std::string, std::string> expected = {
        {"serial", S1}, {"table", "A01"}, {"date", later_day}, {"period", "中午"}};
    EXPECT_EQ(handed, expected);
    // All the globals stay set after the joining window closes, because the booking window behind
    // this one still uses them.
    EXPECT_EQ(core::seating_serial, S1) << "the booking window clears the globals";
    EXPECT_EQ(core::seating_date, later_day);
    EXPECT_EQ(core::seating_period, "中午");
    EXPECT_EQ(w->房桌编辑框->text().toStdString(), "A01");
    EXPECT_TRUE(ui.dialogs.messages.empty());
}

// ---------------------------------------------------------------- rights

TEST_F(BookingOrderWindowTest, ActionsThatWriteNeedTheDataOperationRight) {
    add_user_type("收银", "YYYNN");
    add_table("A01");
    add_table("B01");
    add_seating(S1, "A01", today);
    add_item(S1, "A01", "A", "红烧肉", "2");
    struct Case {
        const char* what;
        std::function<void(BookingOrderWindow&)> act;
    };
    // The list holds the actions that write. Each one is tried in a fresh window on the same data,
    // with no reset between them, since none of them may change anything.
    const std::vector<Case> cases = {
        {"order", [](BookingOrderWindow& w) { order(w, "拍黄瓜"); }},
        {"return", [](BookingOrderWindow& w) { give_back(w, "红烧肉", "1"); }},
        {"cancel", [](BookingOrderWindow& w) { w.开台退桌->click(); }},
        {"change table", [](BookingOrderWindow& w) { w.开台换桌->click(); }},
        {"join tables", [](BookingOrderWindow& w) { w.开台加桌->click(); }},
    };
    int windows_opened = 0;
    // The picker would offer a real table, so a change of table that slipped through would show up
    // as a move to B01.
    test::StandInWindow picker("SelectTableWindow", [&] {
        ++windows_opened;
        core::current_table = "B01";
    });
    test::StandInWindow join("AddTableWindow", [&] { ++windows_opened; });
    // The login comes after the data has been seeded and applies to every window opened below.
    log_in_as("收银");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = open_for(S1, "A01", today);
        const auto items_before = items();
        c.act(*w);
        // Exactly one message means that the right is checked before any confirmation: cancelling
        // and changing tables must not ask their question first.
        ASSERT_EQ(ui.dialogs.messages.size(), 1u);
        EXPECT_EQ(ui.dialogs.messages[0].text, "无操作权限！");
        EXPECT_EQ(windows_opened, 0);
        // The table is D because opening the window activates the reservation. That happens for
        // this user too, so the missing right blocks the buttons and double clicks but not the
        // activation.
        EXPECT_EQ(table("A01"), (TableState{"D", S1, ""}));
        EXPECT_EQ(table("B01"), (TableState{"K", "", ""}));
        EXPECT_EQ(seating(S1)["STATUS"], "D");
        EXPECT_EQ(seating(S1)["CATEGORY"], "A01");
        const auto items_after = items();
        ASSERT_EQ(items_after.size(), items_before.size());
        for (std::size_t i = 0; i < items_after.size(); ++i) EXPECT_EQ(items_after[i].fields, items_before[i].fields);
        ui.dialogs.clear();
    }
}

// ---------------------------------------------------------------- served at the table

TEST_F(BookingOrderWindowTest, PreorderedItemsAreServedAtTheFirstOrderAtTheTable) {
    add_table("A01");
    add_table("A02");
    add_seating(S1, "A01", today, "D", "李四");
    {
        // The pre-ordering window lives in its own block, so it is closed and destroyed before the
        // open-table window reads the same reservation.
        auto w = open_for(S1, "A01", today);
        order(*w, "红烧肉");
        double_click(w->点酒水超级列表框, "酒水名称", "青岛啤酒");
        w->按钮3->click();
    }
    // Starts again from fresh globals, so the open-table window can find the reservation only
    // through the table and the database.
    core::init_globals();
    log_in_as("管理员", "管理员");
    EXPECT_EQ(table("A01"), (TableState{"D", S1, ""})) << "activated when the pre-ordering window opened";
    for (const Row& item : items()) EXPECT_EQ(item["STATUS"], "D");

    // The open-table window learns its table from this global during construction. It is cleared
    // straight afterwards so that nothing later picks it up.
    core::current_table = "A01";
    test::Shown<service::OpenTableOrderWindow> at_table;
    core::current_table.clear();
    EXPECT_EQ(at_table.编号编辑框->text().toStdString(), S1);
    EXPECT_EQ(texts(at_table.消费菜品超级列表框, "菜品名称"), std::vector<std::string>({"红烧肉"}));
    EXPECT_EQ(texts(at_table.消费酒水超级列表框, "酒水名称"), std::vector<std::string>({"青岛啤酒"}));
    // The first order at the table changes the table, the reservation and both pre-ordered items
    // from D to O in one go, along with storing the new dish.
    double_click(at_table.点菜品超级列表框, "菜品名称", "拍黄瓜");
    EXPECT_EQ(table("A01"), (TableState{"O", S1, ""}));
    EXPECT_EQ(seating(S1)["STATUS"], "O");
    const auto stored = items();
    // Two pre-ordered items and the new dish make three. The earlier rows are changed in place and
    // not copied.
    ASSERT_EQ(stored.size(), 3u);
    for (const Row& item : stored) EXPECT_EQ(item["STATUS"], "O") << item["BNAME"];
    // A second free table shows that the change of status is limited to the table being served.
    EXPECT_EQ(table("A02"), (TableState{"K", "", ""}));
    EXPECT_TRUE(ui.dialogs.messages.empty());
}

}  // namespace
