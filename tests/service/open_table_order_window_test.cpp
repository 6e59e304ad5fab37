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
#include "core/decimal.h"
#include "core/globals.h"
#include "core/shared_services.h"
#include "core/window_registry.h"
#include "platform/database.h"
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
using service::OpenTableOrderWindow;

// Compared as the whole message text, so the window's wording has to match it to the character.
constexpr const char* no_right = "无操作权限！";

// One result row, keyed by column name and with every value as text, so that expectations are
// written as the database layer prints them, such as "2012-3-5" or "0.8".
struct Row {
    std::map<std::string, std::string> fields;
    // A column that the query did not select reads as an empty text instead of throwing. An
    // expectation of "" therefore also holds for a misspelt column or an empty Row, so pair it
    // with a check of a column that has to hold something, such as STATUS "K".
    const std::string& operator[](const std::string& name) const {
        // Static because the method returns a reference, which has to outlive the call even when
        // nothing was found.
        static const std::string none;
        auto it = fields.find(name);
        return it == fields.end() ? none : it->second;
    }
};

// Fixture with the starting data, one insert helper per table, readers that return stored rows as
// text, and helpers that act on the window as a user would. The helpers only write what they are
// told: an occupied table needs add_table and add_seating with the same serial number, and
// add_item with that serial and table name.
class OpenTableOrderWindowTest : public test::WindowTest {
protected:
    // The base class is set up first, since seed already writes through db() and sets ui.clock.
    void SetUp() override {
        test::WindowTest::SetUp();
        seed();
    }
    // The catalogue and staff every case starts from, on a fresh clock.
    void seed() {
        // The moment is fixed so that values derived from it can be written out in the
        // expectations: a new seating gets the date "2012-3-5" and the time "14:7", both without
        // leading zeros, and a serial number that make_serial_number_at can repeat.
        ui.clock.moment = QDateTime(QDate(2012, 3, 5), QTime(14, 7, 9));
        add_staff("张三");
        add_staff("李四");
        add_category("list_dishes_cate", "热菜");
        add_category("list_dishes_cate", "凉菜");
        add_category("list_drinks_cate", "啤酒");
        add_dish("红烧肉", "热菜", "10", "201203050001");
        add_dish("拍黄瓜", "凉菜", "0.1", "201203050002");
        add_drink("青岛啤酒", "啤酒", "12.5", "201203050003");
    }
    // For cases that loop over several situations in one test. The rows and the clock go back to
    // the start, but nothing here touches the dialogs recorded so far, so such loops clear
    // ui.dialogs themselves before they count messages again.
    void start_over() {
        test::clear_tables(db());
        seed();
    }

    // A fatal assertion returns only from this method, not from the test that called it: after a
    // failed insert the test runs on with the row missing, and the SQL text and database error
    // printed here explain the failures that follow. ASSERT_TRUE also requires the method to
    // return void.
    void exec(const std::string& sql, const platform::DbParams& params) {
        ASSERT_TRUE(db().execute(sql, params)) << sql << ": " << db().last_error();
    }
    // All staff rows share one NUMER, so the cases tell staff apart by name only.
    void add_staff(const std::string& name) {
        exec("insert into list_maninfo ([NUMER],[MNAME]) values (?,?);", {"201200000009", name});
    }
    // A table name cannot be a bound parameter, so it is joined into the statement. Pass only
    // fixed names here, as seed does; the category itself is bound.
    void add_category(const std::string& table, const std::string& name) {
        exec("insert into " + table + " ([NUMER],[CATEGORY]) values (?,?);", {"201200000008", name});
    }
    // The price goes in as decimal text, so that 0.1 is not first turned into a binary fraction.
    // The number matters beyond the catalogue: an ordered item is expected to carry it in its
    // REMARK, for example "201203050001" for 红烧肉.
    void add_dish(const std::string& name, const std::string& category, const std::string& price,
                  const std::string& number) {
        exec("insert into list_dishes ([NUMER],[CATEGORY],[DISHESNAME],[UNPRICE],[UNIT]) values (?,?,?,?,?);",
             {number, category, name, DbValue::decimal(price), "份"});
    }
    // Drinks keep their price in UNSALES, where dishes use UNPRICE.
    void add_drink(const std::string& name, const std::string& category, const std::string& price,
                   const std::string& number) {
        exec("insert into list_drinks ([NUMER],[CATEGORY],[DRINKNAME],[UNSALES],[UNIT]) values (?,?,?,?,?);",
             {number, category, name, DbValue::decimal(price), "瓶"});
    }
    // The status decides where the window lists the table: "K" is free and appears in 房桌组合框, "D"
    // (booked) and "O" (open) appear in 房桌超级框, and "A" (joined to the table named in main_table)
    // appears in neither. Only the table's own row is written; its seating has to be added
    // separately under the same serial.
    void add_table(const std::string& name, const std::string& status = "K", const std::string& serial = "",
                   const std::string& main_table = "") {
        test::add_dining_table(db(), {name, status, serial, main_table, std::nullopt, "201200000007"});
    }
    // The fixed values differ on purpose from what a new seating gets: the date is a day before
    // the clock's, there are 6 guests instead of 8, and the fees are 20, 2, 1.5 and 0. A form that
    // shows them must have loaded the row rather than kept its defaults.
    void add_seating(const std::string& serial, const std::string& table, const std::string& status,
                     const std::string& waiter = "李四") {
        exec("insert into list_booking_desk ([SERIALNUM],[CATEGORY],[BODATE],[NOONCAT],[BOOTIME],[MANNUM],"
             "[LANAME],[PHONE],[WAITER],[STATUS],[AUTOCAN],[CMINUTE],[REMARK],[YCOSTFEEA],[ZCOSTFEEB],"
             "[WCOSTFEEC],[MCOSTFEED]) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);",
             {serial, table, DbValue::date("2012-3-4"), "晚上", "18:30", "6", "王", "13800000000", waiter, status,
              "N", "10", "", DbValue::decimal("20"), DbValue::decimal("2"), DbValue::decimal("1.5"),
              DbValue::decimal("0")});
    }
    // Records the join under the main table's seating. The joined table's own row is separate and
    // needs add_table with status "A", the same serial and the main table's name.
    void add_join(const std::string& serial, const std::string& main_table, const std::string& joined) {
        exec("insert into list_booking_desk_add ([SERIALNUM],[PACATEGORY],[SOCATEGORY],[STATUS],[BODATE],[NOONCAT])"
             " values (?,?,?,?,?,?);",
             {serial, main_table, joined, "A", DbValue::date("2012-3-5"), "晚上"});
    }
    // Kind "A" makes a dish, any other kind a drink. Total and discounted amount are stored as "0"
    // whatever the price and quantity are, so a correct amount read back later can only have been
    // calculated and written by the window. Pass status "D" for items ordered ahead with a
    // booking.
    void add_item(const std::string& serial, const std::string& table, const std::string& kind,
                  const std::string& name, const std::string& quantity, const std::string& price = "10",
                  const std::string& discount = "0.8", const std::string& status = "O") {
        test::add_seating_item(db(), {.serial = serial,
                                      .table = table,
                                      .status = status,
                                      .kind = kind,
                                      .waiter = "李四",
                                      .category = kind == "A" ? "热菜" : "啤酒",
                                      .name = name,
                                      .price = price,
                                      .quantity = quantity,
                                      .total = "0",
                                      .discount = discount,
                                      .discounted = "0"});
    }

    // Reads the whole result into memory, each value under its column name. A failed query is
    // reported but does not stop the test, so callers that index the result should check its size
    // first where it may be empty. Rows come in a defined order only if the statement has an order
    // by.
    std::vector<Row> rows(const std::string& sql, const platform::DbParams& params = {}) {
        std::vector<Row> result;
        auto rs = db().query(sql, params);
        EXPECT_FALSE(rs->failed()) << sql << ": " << db().last_error();
        for (; !rs->is_after_last(); rs->move_next()) {
            Row row;
            // Result columns are counted from 1, not from 0.
            for (int c = 1; c <= rs->column_count(); ++c) row.fields[rs->column_name(c)] = rs->read_field(c).text();
            result.push_back(row);
        }
        return result;
    }
    // An unknown table gives an empty Row, whose columns all read as "", so a check against a
    // status letter fails instead of reading past the end of the result.
    Row table_row(const std::string& name) {
        auto found = rows("select [STATUS],[SERIALNUM],[PACATEGORY] from list_xedesk_cate where [CATEGORY]=?;", {name});
        return found.empty() ? Row{} : found.front();
    }
    // Ordered by ID, so index 0 is the seating inserted first; the cases rely on that when they
    // read seatings()[0].
    std::vector<Row> seatings() {
        return rows("select [SERIALNUM],[CATEGORY],[BODATE],[NOONCAT],[BOOTIME],[MANNUM],[LANAME],[PHONE],[WAITER],"
                    "[STATUS],[AUTOCAN],[CMINUTE],[REMARK],[YCOSTFEEA],[ZCOSTFEEB],[WCOSTFEEC],[MCOSTFEED] from "
                    "list_booking_desk order by [ID];");
    }
    // Ordered by ID as well: items a case inserted come first and what the window adds follows, so
    // with one item seeded the window's own order is at index 1.
    std::vector<Row> items() {
        return rows("select [SERIALNUM],[CATEGORY],[STATUS],[BODATE],[BILLINGVAR],[BILLINGTYPE],[WAITER],[BTYPE],"
                    "[BNAME],[BPRICE],[BNUMER],[BTOTAL],[BREBATE],[BPRICEAD],[CHECKOUT],[REMARK] from "
                    "list_booking_desk_grd order by [ID];");
    }

    // Hands the table over the way a calling window does, through core::current_table, which is
    // read while the window is being created. It is cleared at once so that a later window or
    // table picker does not start from a leftover choice. An empty name opens the window as from
    // the menu, with no table chosen.
    std::unique_ptr<OpenTableOrderWindow> open_on(const std::string& table) {
        core::current_table = table;
        auto window = std::make_unique<test::Shown<OpenTableOrderWindow>>();
        core::current_table.clear();
        return window;
    }

    // The column is looked up by its header title, so the expectations survive a change in column
    // order. Rows are returned in the order shown.
    static std::vector<std::string> texts(const QTreeWidget* list, const std::string& title) {
        const int column = core::find_grid_column(list, title);
        std::vector<std::string> result;
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            result.push_back(list->topLevelItem(r)->text(column).toStdString());
        return result;
    }
    // Returns the entries in their order in the box, so a comparison checks the order as well as
    // the content.
    static std::vector<std::string> combo_texts(const QComboBox* combo) {
        std::vector<std::string> result;
        for (int i = 0; i < combo->count(); ++i) result.push_back(combo->itemText(i).toStdString());
        return result;
    }
    // Makes the row with that text current and double-clicks it.
    static void double_click(QTreeWidget* list, const std::string& title, const std::string& text) {
        const int column = core::find_grid_column(list, title);
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            QTreeWidgetItem* item = list->topLevelItem(r);
            if (item->text(column).toStdString() == text) {
                // The row becomes current before the signal goes out, as with a real double click,
                // where the press selects the row first; a handler may read either the current row
                // or the item it is passed.
                list->setCurrentItem(item);
                // Emitting the signal skips mouse handling, so it reaches the window even when the
                // list is disabled. That lets a case check that the handler itself refuses, and
                // not just that the list cannot be clicked.
                emit list->itemDoubleClicked(item, column);
                return;
            }
        }
        // Without this failure a missing row would look like a double click that had no effect,
        // and the cases that expect nothing to happen would pass for the wrong reason.
        ADD_FAILURE() << "no row " << text;
    }
    // Quantity and discount are taken from their boxes at the moment of the double click, so set
    // them before calling this. It works in order mode only.
    static void order(OpenTableOrderWindow& w, const std::string& dish) {
        double_click(w.点菜品超级列表框, "菜品名称", dish);
    }
    static void order_drink(OpenTableOrderWindow& w, const std::string& drink) {
        double_click(w.点酒水超级列表框, "酒水名称", drink);
    }
    // Switches to return mode, enters the quantity and double-clicks the row in the consumption
    // list. The window stays in return mode afterwards, so a case that goes on to order has to
    // click 开单单选框 first.
    static void give_back(OpenTableOrderWindow& w, const std::string& dish, const std::string& quantity) {
        w.退单单选框->click();
        w.数量编辑框->setText(QString::fromStdString(quantity));
        double_click(w.消费菜品超级列表框, "菜品名称", dish);
    }
    static bool actions_enabled(const OpenTableOrderWindow& w) {
        return w.开台退桌->isEnabled() && w.开台换桌->isEnabled() && w.开台加桌->isEnabled() && w.结账按钮->isEnabled();
    }
    // Not the negation of actions_enabled: when only some of the four buttons are enabled both
    // methods return false, so a half-switched form fails whichever one a case expects.
    static bool actions_disabled(const OpenTableOrderWindow& w) {
        return !w.开台退桌->isEnabled() && !w.开台换桌->isEnabled() && !w.开台加桌->isEnabled() &&
               !w.结账按钮->isEnabled();
    }
};

// ---------------------------------------------------------------- creation

TEST_F(OpenTableOrderWindowTest, FromTheMenuTheFormIsEmptyAndOrdersNothing) {
    // One table of each status, to show where each is listed: A01 (K) in the combo, A02 (D) and
    // A03 (O) in the list, and A04 (A, joined to A03) in neither.
    add_table("A01");
    add_table("A02", "D", "201203050001");
    add_seating("201203050001", "A02", "D");
    add_table("A03", "O", "201203050002");
    add_seating("201203050002", "A03", "O");
    add_table("A04", "A", "201203050002", "A03");
    auto w = open_on("");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("开台点菜"));
    EXPECT_EQ(w->size(), QSize(1020, 516));
    EXPECT_EQ(combo_texts(w->房桌组合框), std::vector<std::string>({"A01"}));
    EXPECT_EQ(w->房桌组合框->currentIndex(), -1);
    EXPECT_EQ(texts(w->房桌超级框, "席桌"), std::vector<std::string>({"A02", "A03"}));
    EXPECT_EQ(w->服员组合框->count(), 2);
    EXPECT_EQ(w->服员组合框->currentIndex(), 0);
    EXPECT_TRUE(w->房桌编辑框->text().isEmpty());
    EXPECT_EQ(w->编号编辑框->text().toStdString(), core::make_serial_number_at(ui.clock.moment));
    EXPECT_EQ(w->数量编辑框->text(), QStringLiteral("1.00"));
    EXPECT_EQ(w->折扣编辑框->text(), QStringLiteral("1.00"));
    EXPECT_EQ(w->雅室编辑框->text(), QStringLiteral("0.00"));
    EXPECT_TRUE(w->开单单选框->isChecked());
    EXPECT_TRUE(actions_disabled(*w));
    // The flag is 0 only while the form holds a new seating that has not been written yet. With no
    // table chosen there is nothing to save, so it reads 1.
    EXPECT_EQ(core::seating_is_saved, 1);
    EXPECT_EQ(w->点菜品超级列表框->topLevelItemCount(), 2);
    EXPECT_EQ(w->点酒水超级列表框->topLevelItemCount(), 1);
    EXPECT_EQ(w->点菜类别超级列表框->topLevelItemCount(), 2);

    // With no table in the form the double click is ignored without a message: no item is stored
    // and the two seatings inserted above remain the only ones.
    order(*w, "红烧肉");
    EXPECT_TRUE(items().empty());
    EXPECT_EQ(seatings().size(), 2u);
    EXPECT_TRUE(ui.dialogs.messages.empty());
}

// Choosing a free table only prepares the form: the serial number is made and seating_is_saved
// drops to 0, while the table stays "K" and no seating row exists. The first order is what writes,
// so closing the window here leaves nothing to undo.
TEST_F(OpenTableOrderWindowTest, PreselectedFreeTableStartsANewSeatingWithoutWriting) {
    add_table("A01");
    add_table("A02");
    auto w = open_on("A02");
    EXPECT_EQ(w->房桌编辑框->text(), QStringLiteral("A02"));
    EXPECT_EQ(w->房桌组合框->currentText(), QStringLiteral("A02"));
    EXPECT_EQ(w->编号编辑框->text().toStdString(), core::make_serial_number_at(ui.clock.moment));
    EXPECT_EQ(core::seating_is_saved, 0);
    EXPECT_TRUE(actions_disabled(*w));
    EXPECT_TRUE(seatings().empty());
    EXPECT_EQ(table_row("A02")["STATUS"], "K");
}

TEST_F(OpenTableOrderWindowTest, PickingAFreeTableInTheComboStartsANewSeating) {
    add_table("A01");
    add_table("A02");
    auto w = open_on("");
    // The clock moves on between opening and picking, so the expected serial number is the one for
    // the moment of the pick, not the one the form made when it opened.
    ui.clock.moment = ui.clock.moment.addSecs(7);
    w->房桌组合框->setCurrentIndex(1);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand.
    emit w->房桌组合框->activated(1);
    EXPECT_EQ(w->房桌编辑框->text(), QStringLiteral("A02"));
    EXPECT_EQ(w->编号编辑框->text().toStdString(), core::make_serial_number_at(ui.clock.moment));
    EXPECT_EQ(core::seating_is_saved, 0);
}

// The date shown is the stored 4 March, not the clock's 5 March, and the fees read "20", "2",
// "1.5" and "0" as stored, where an empty form shows "0.00". Since the booking already has a row,
// seating_is_saved is 1 and the four actions are available.
TEST_F(OpenTableOrderWindowTest, PreselectedBookedTableLoadsTheBooking) {
    add_table("A02", "D", "201203050001");
    add_seating("201203050001", "A02", "D", "李四");
    add_item("201203050001", "A02", "A", "红烧肉", "2", "10", "1", "D");
    add_item("201203050001", "A02", "B", "青岛啤酒", "3", "12.5", "1", "D");
    auto w = open_on("A02");
    EXPECT_EQ(w->房桌编辑框->text(), QStringLiteral("A02"));
    EXPECT_EQ(w->编号编辑框->text(), QStringLiteral("201203050001"));
    EXPECT_EQ(w->开台日期框->date(), QDate(2012, 3, 4));
    EXPECT_EQ(w->服员组合框->currentText(), QStringLiteral("李四"));
    EXPECT_EQ(w->雅室编辑框->text(), QStringLiteral("20"));
    EXPECT_EQ(w->纸巾编辑框->text(), QStringLiteral("2"));
    EXPECT_EQ(w->味碟编辑框->text(), QStringLiteral("1.5"));
    EXPECT_EQ(w->外卖编辑框->text(), QStringLiteral("0"));
    EXPECT_EQ(texts(w->消费菜品超级列表框, "菜品名称"), std::vector<std::string>({"红烧肉"}));
    EXPECT_EQ(texts(w->消费酒水超级列表框, "酒水名称"), std::vector<std::string>({"青岛啤酒"}));
    EXPECT_EQ(texts(w->消费酒水超级列表框, "数量"), std::vector<std::string>({"3"}));
    EXPECT_TRUE(actions_enabled(*w));
    EXPECT_EQ(core::seating_is_saved, 1);
}

TEST_F(OpenTableOrderWindowTest, TheOpenTableWindowIsOpenedByNameWithThePickedTable) {
    add_table("A01");
    // Set directly and not through open_on, because here the registry creates the window from its
    // name.
    core::current_table = "A01";
    std::string shown_table;
    // Once the modal window is up, reads it and closes it.
    test::ModalDriver driver;
    // The call to open_window does not return until the modal window closes, so the form has to be
    // read and closed from inside this handler. The cast relies on the name being registered for
    // exactly this class.
    driver.on("OpenTableOrderWindow", [&](QWidget& window) {
        auto& w = static_cast<OpenTableOrderWindow&>(window);
        shown_table = w.房桌编辑框->text().toStdString();
        w.按钮3->click();
    });
    driver.run([&] { EXPECT_TRUE(core::open_window("OpenTableOrderWindow", nullptr)); });
    EXPECT_EQ(shown_table, "A01");
    // The global outlives the test and would otherwise preselect A01 in a window created later.
    core::current_table.clear();
}

// ---------------------------------------------------------------- ordering

TEST_F(OpenTableOrderWindowTest, FirstOrderOnAFreeTableInsertsTheWalkInSeating) {
    add_table("A01");
    add_table("A02");
    auto w = open_on("A01");
    // Read before the order, so that the stored rows are compared with the number the user saw on
    // the free table.
    const std::string serial = w->编号编辑框->text().toStdString();
    const std::string first_waiter = w->服员组合框->itemText(0).toStdString();
    // 红烧肉 costs 10, so 2 portions make a total of 20, and the discount of 0.8 brings it to 16.
    w->数量编辑框->setText("2");
    w->折扣编辑框->setText("0.8");
    order(*w, "红烧肉");

    const Row table = table_row("A01");
    EXPECT_EQ(table["STATUS"], "O");
    EXPECT_EQ(table["SERIALNUM"], serial);
    const auto seated = seatings();
    ASSERT_EQ(seated.size(), 1u);
    // Date and time come from the clock, the waiter from the form and the rest are fixed defaults,
    // since a walk-in guest leaves no name or phone. The time has no leading zeros: 14:07 is
    // stored as "14:7".
    const std::map<std::string, std::string> walk_in = {
        {"SERIALNUM", serial}, {"CATEGORY", "A01"}, {"BODATE", "2012-3-5"}, {"NOONCAT", "晚上"},
        {"BOOTIME", "14:7"},  {"MANNUM", "8"},     {"LANAME", "默认"},    {"PHONE", "默认"},
        {"WAITER", first_waiter}, {"STATUS", "O"},     {"AUTOCAN", "N"},       {"CMINUTE", "10"},
        {"REMARK", "默认"}};
    for (const auto& [column, value] : walk_in) EXPECT_EQ(seated[0][column], value) << column;

    const auto ordered = items();
    ASSERT_EQ(ordered.size(), 1u);
    // The item repeats the seating's serial, table, date and waiter, and keeps price, total and
    // discounted amount side by side. REMARK holds the catalogue number of the dish.
    const std::map<std::string, std::string> item = {
        {"SERIALNUM", serial}, {"CATEGORY", "A01"}, {"STATUS", "O"},     {"BODATE", "2012-3-5"},
        {"BILLINGVAR", "A"},   {"BILLINGTYPE", "Y"}, {"WAITER", first_waiter}, {"BTYPE", "热菜"},
        {"BNAME", "红烧肉"},   {"BPRICE", "10"},     {"BNUMER", "2"},    {"BTOTAL", "20"},
        {"BREBATE", "0.8"},    {"BPRICEAD", "16"},   {"CHECKOUT", "N"},  {"REMARK", "201203050001"}};
    for (const auto& [column, value] : item) EXPECT_EQ(ordered[0][column], value) << column;

    // Opening the table moves it from the combo of free tables to the list of occupied ones, while
    // the form stays on it so that ordering can go on.
    EXPECT_EQ(combo_texts(w->房桌组合框), std::vector<std::string>({"A02"}));
    EXPECT_EQ(texts(w->房桌超级框, "席桌"), std::vector<std::string>({"A01"}));
    EXPECT_EQ(texts(w->消费菜品超级列表框, "菜品名称"), std::vector<std::string>({"红烧肉"}));
    EXPECT_EQ(texts(w->消费菜品超级列表框, "折后价"), std::vector<std::string>({"16"}));
    EXPECT_EQ(w->房桌编辑框->text(), QStringLiteral("A01"));
    EXPECT_EQ(core::seating_is_saved, 1);
    // The four actions stay disabled after the first order, although the seating is now saved;
    // they are enabled in a window opened on a table that already has a seating.
    EXPECT_TRUE(actions_disabled(*w));
    EXPECT_EQ(w->开台标志->text(), QStringLiteral("A"));

    // The next order updates the seating instead of inserting another.
    const std::string second_waiter = w->服员组合框->itemText(1).toStdString();
    // A waiter changed between two orders has to reach the existing seating row, which shows that
    // the second order updates that row.
    w->服员组合框->setCurrentIndex(1);
    order_drink(*w, "青岛啤酒");
    ASSERT_EQ(seatings().size(), 1u);
    EXPECT_EQ(seatings()[0]["WAITER"], second_waiter);
    EXPECT_EQ(items().size(), 2u);
    EXPECT_EQ(texts(w->消费酒水超级列表框, "酒水名称"), std::vector<std::string>({"青岛啤酒"}));
    EXPECT_TRUE(ui.dialogs.messages.empty());
}

// The first three fields are what is ordered and typed; the rest are the stored texts and what the
// quantity box shows afterwards.
struct AmountCase {
    const char* dish;
    const char* quantity;
    const char* discount;
    const char* quantity_written;
    const char* total;
    const char* discounted;
    const char* quantity_box_after;
};

TEST_F(OpenTableOrderWindowTest, AmountsAreWrittenAsExactDecimalTexts) {
    add_dish("米饭", "热菜", "12.5", "201203050009");
    const AmountCase cases[] = {
        {"红烧肉", "2", "0.8", "2", "20", "16", "2"},
        {"拍黄瓜", "3", "1.00", "3", "0.3", "0.3", "3"},
        {"米饭", "0", "1.00", "1", "12.5", "12.5", "1.00"},
        {"米饭", "-2", "1.00", "1", "12.5", "12.5", "1.00"},
        {"米饭", "abc", "0.9", "1", "12.5", "11.25", "1.00"},
        {"米饭", "", "0.9", "1", "12.5", "11.25", "1.00"},
        {"拍黄瓜", "1.5", ".5", "1.5", "0.15", "0.075", "1.5"},
    };
    add_table("A01");
    for (const AmountCase& c : cases) {
        SCOPED_TRACE(std::string(c.dish) + " x " + c.quantity + " x " + c.discount);
        // Only the items are deleted. The first pass opens A01 and the later ones order on the
        // seating it left open, so the amounts are checked for a new and for an existing seating.
        exec("delete from list_booking_desk_grd;", {});
        auto w = open_on("A01");
        w->数量编辑框->setText(QString::fromUtf8(c.quantity));
        w->折扣编辑框->setText(QString::fromUtf8(c.discount));
        order(*w, c.dish);
        const auto ordered = items();
        ASSERT_EQ(ordered.size(), 1u);
        EXPECT_EQ(ordered[0]["BNUMER"], c.quantity_written);
        EXPECT_EQ(ordered[0]["BTOTAL"], c.total);
        EXPECT_EQ(ordered[0]["BPRICEAD"], c.discounted);
        EXPECT_EQ(w->数量编辑框->text().toStdString(), c.quantity_box_after);
    }
}

// A discount box that holds no factor from 0 to 1 refuses the
// order with the window's caption before anything is written: a new seating
// is not opened, a booking is not turned open, and no item is added.
TEST_F(OpenTableOrderWindowTest, ADiscountThatIsNoFactorRefusesTheOrder) {
    // A01 is free and A02 booked, because the first order takes a different path for each: one
    // would insert a seating, the other would turn table, seating and items from "D" to "O". Both
    // have to be stopped before their first write.
    add_table("A01");
    add_table("A02", "D", "201203050002");
    add_seating("201203050002", "A02", "D");
    add_item("201203050002", "A02", "A", "拍黄瓜", "1", "0.1", "1", "D");
    const std::vector<Row> seatings_before = seatings();
    const std::vector<Row> items_before = items();
    for (const char* table : {"A01", "A02"}) {
        // Besides values outside 0 to 1, the list holds texts that a plain reading of the leading
        // number would accept: "0,9" and "0 .8" would both become 0 and give the dish away. "-0"
        // is refused although "0" is valid, and so is "0.00004", which is not 0 but would be 0 at
        // four decimals.
        for (const char* typed : {"x", "-0.5", "5", "", "-0", "0,9", "0 .8", "1.5", "1.2", "0.00004", "折0.8"}) {
            SCOPED_TRACE(std::string(table) + " \"" + typed + "\"");
            ui.dialogs.clear();
            auto w = open_on(table);
            // A01 starts with no listed dish and A02 with the one booked ahead, so the count is
            // taken before the order and compared after it.
            const int listed = w->消费菜品超级列表框->topLevelItemCount();
            w->折扣编辑框->setText(QString::fromUtf8(typed));
            order(*w, "红烧肉");
            ASSERT_EQ(ui.dialogs.messages.size(), 1u);
            EXPECT_EQ(ui.dialogs.messages[0].title, "开台点菜");
            EXPECT_EQ(ui.dialogs.messages[0].text,
                      "您好，折扣须为0到1之间的数字（例如0.85，赠送为0），本次点单未执行，请重新录入折扣，谢谢！");
            EXPECT_EQ(ui.dialogs.messages[0].icon, platform::MessageIcon::Information);
            EXPECT_EQ(table_row("A01")["STATUS"], "K");
            EXPECT_EQ(table_row("A02")["STATUS"], "D");
            ASSERT_EQ(seatings().size(), seatings_before.size());
            EXPECT_EQ(seatings()[0].fields, seatings_before[0].fields);
            ASSERT_EQ(items().size(), items_before.size());
            EXPECT_EQ(items()[0].fields, items_before[0].fields);
            EXPECT_EQ(w->消费菜品超级列表框->topLevelItemCount(), listed);
            EXPECT_EQ(w->折扣编辑框->text(), QString::fromUtf8(typed));
            // For A01 the form must still count as a new, unsaved seating, or the next order with
            // a valid discount would not open the table. A02 has its booking row and stays at 1.
            EXPECT_EQ(core::seating_is_saved, std::string(table) == "A01" ? 0 : 1);
        }
    }
    // Once the discount is a factor, the same order goes through.
    ui.dialogs.clear();
    auto w = open_on("A01");
    // Spaces around the number are accepted, and the value is stored without them.
    w->折扣编辑框->setText(QStringLiteral(" 0.9 "));
    order(*w, "红烧肉");
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_EQ(table_row("A01")["STATUS"], "O");
    // The item booked on A02 is still at index 0, so the orders accepted here follow at index 1
    // and 2.
    ASSERT_EQ(items().size(), 2u);
    EXPECT_EQ(items()[1]["BREBATE"], "0.9");
    EXPECT_EQ(items()[1]["BPRICEAD"], "9");
    // The box is read as every number box is: the number at its front.
    w->折扣编辑框->setText(QStringLiteral("0.8折"));
    order(*w, "红烧肉");
    EXPECT_TRUE(ui.dialogs.messages.empty());
    ASSERT_EQ(items().size(), 3u);
    EXPECT_EQ(items()[2]["BREBATE"], "0.8");
    EXPECT_EQ(items()[2]["BPRICEAD"], "8");
}

// A dish given free is ordered at discount 0: its amount before the
// discount stays, the amount after it is 0.
TEST_F(OpenTableOrderWindowTest, ADishGivenFreeIsOrderedAtDiscountZero) {
    // Two portions at 10 keep a total of 20 while the discounted amount becomes 0, so the value
    // given away stays on record. Both spellings are stored as "0".
    add_table("A01");
    for (const char* typed : {"0", "0.00"}) {
        SCOPED_TRACE(typed);
        exec("delete from list_booking_desk_grd;", {});
        ui.dialogs.clear();
        auto w = open_on("A01");
        w->数量编辑框->setText("2");
        w->折扣编辑框->setText(QString::fromUtf8(typed));
        order(*w, "红烧肉");
        EXPECT_TRUE(ui.dialogs.messages.empty());
        const auto ordered = items();
        ASSERT_EQ(ordered.size(), 1u);
        EXPECT_EQ(ordered[0]["BNAME"], "红烧肉");
        EXPECT_EQ(ordered[0]["STATUS"], "O");
        EXPECT_EQ(ordered[0]["BNUMER"], "2");
        EXPECT_EQ(ordered[0]["BTOTAL"], "20");
        EXPECT_EQ(ordered[0]["BREBATE"], "0");
        EXPECT_EQ(ordered[0]["BPRICEAD"], "0");
        EXPECT_EQ(table_row("A01")["STATUS"], "O");
        EXPECT_EQ(w->消费菜品超级列表框->topLevelItemCount(), 1);
    }
}

// A quantity above 0 that the database would keep as 0 at its four decimals
// refuses the order with the window's caption: no item of quantity 0 beside
// a total that is not 0, and no seating opened for it.
TEST_F(OpenTableOrderWindowTest, AQuantityTheDatabaseWouldKeepAsZeroRefusesTheOrder) {
    struct Case {
        const char* typed;
        const char* stored;  // nullptr: refused
    };
    // The bounds lie at the fourth decimal: 0.00004 would be kept as 0 and is refused, while
    // 0.0001 is accepted with a total of 0.001. A typed "0" is not refused but counts as 1, and
    // "2份" is read as the 2 at its front.
    const Case cases[] = {{"0.00004", nullptr}, {"0.00001", nullptr}, {"0.0001", "0.0001"}, {"0", "1"}, {"2份", "2"}};
    add_table("A01");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        exec("delete from list_booking_desk_grd;", {});
        exec("delete from list_booking_desk;", {});
        // Together with the two deletes above, this makes A01 free again. Otherwise every pass
        // after an accepted order would find the table open, and the checks that a refusal opens
        // no seating would mean nothing.
        exec("update list_xedesk_cate set [STATUS]=?,[SERIALNUM]=?;", {"K", ""});
        ui.dialogs.clear();
        auto w = open_on("A01");
        w->数量编辑框->setText(QString::fromUtf8(c.typed));
        order(*w, "红烧肉");
        if (!c.stored) {
            ASSERT_EQ(ui.dialogs.messages.size(), 1u);
            EXPECT_EQ(ui.dialogs.messages[0].title, "开台点菜");
            EXPECT_EQ(ui.dialogs.messages[0].text, "您好，数量须不小于0.0001，本次点单未执行，请重新录入数量，谢谢！");
            EXPECT_TRUE(items().empty());
            EXPECT_TRUE(seatings().empty());
            EXPECT_EQ(table_row("A01")["STATUS"], "K");
            EXPECT_EQ(w->数量编辑框->text(), QString::fromUtf8(c.typed));
            continue;
        }
        EXPECT_TRUE(ui.dialogs.messages.empty());
        ASSERT_EQ(items().size(), 1u);
        // Compared as numbers, so the spelling of the stored text does not matter here. The total
        // follows from the price of 10, with the discount box left at 1.00.
        EXPECT_EQ(core::Decimal::parse(items()[0]["BNUMER"]), core::Decimal::parse(c.stored));
        EXPECT_EQ(core::Decimal::parse(items()[0]["BTOTAL"]), core::Decimal::parse(c.stored) * core::Decimal(10));
    }
}

// At the design size the columns of every list are in view, 折后价 of a long
// order included, and no group title is cut.
TEST_F(OpenTableOrderWindowTest, ListsAndTitlesFitAtTheDesignSize) {
    add_table("A03", "O", "201203050002");
    add_seating("201203050002", "A03", "O");
    // Twenty rows of each kind make a long order, the situation in which a vertical scroll bar
    // takes width from the columns.
    for (int i = 0; i < 20; ++i) {
        add_item("201203050002", "A03", "A", "红烧肉", "1");
        add_item("201203050002", "A03", "B", "青岛啤酒", "1");
    }
    auto w = open_on("A03");
    w->show();
    // Pending show and layout events have to run first; before that the widths of columns,
    // viewports and boxes need not be the ones the user sees.
    QApplication::processEvents();
    EXPECT_EQ(w->size(), QSize(1020, 516));
    test::expect_ordering_lists_fit(*w);
    test::expect_columns_fit(w->房桌超级框, {{"席桌", 60}});
    for (const QGroupBox* group : {w->分组框1, w->点菜品点酒水分组框, w->分组框4, w->分组框5}) test::expect_group_fits(group);
}

TEST_F(OpenTableOrderWindowTest, OrderingOnABookingOpensTableSeatingAndPreorderedItems) {
    add_table("A02", "D", "201203050001");
    add_seating("201203050001", "A02", "D");
    // Booked ahead with status "D": the first order on the table has to turn this row to "O" too,
    // along with the table and the seating, and not just add its own item.
    add_item("201203050001", "A02", "A", "拍黄瓜", "1", "0.1", "1", "D");
    auto w = open_on("A02");
    order(*w, "红烧肉");
    EXPECT_EQ(table_row("A02")["STATUS"], "O");
    EXPECT_EQ(seatings()[0]["STATUS"], "O");
    EXPECT_EQ(seatings()[0]["WAITER"], "李四");
    const auto ordered = items();
    ASSERT_EQ(ordered.size(), 2u);
    for (const Row& item : ordered) EXPECT_EQ(item["STATUS"], "O");
    EXPECT_EQ(ordered[1]["BODATE"], "2012-3-4");  // the date shown in the form
    EXPECT_EQ(texts(w->消费菜品超级列表框, "菜品名称"), std::vector<std::string>({"拍黄瓜", "红烧肉"}));
}

TEST_F(OpenTableOrderWindowTest, CategoryPickShowsThatCategoryOnly) {
    auto w = open_on("");
    // Makes the category current without a double click, since selecting alone is what filters the
    // list. The assertion inside returns only from the lambda, so if a category is missing the
    // checks that follow still run.
    auto pick = [](QTreeWidget* list, const char* category) {
        const auto found = list->findItems(QString::fromUtf8(category), Qt::MatchExactly, 0);
        ASSERT_EQ(found.size(), 1);
        list->setCurrentItem(found[0]);
    };
    // Set by hand so that the pick has something to clear.
    w->开台标志->setText("A");
    pick(w->点菜类别超级列表框, "凉菜");
    EXPECT_EQ(texts(w->点菜品超级列表框, "菜品名称"), std::vector<std::string>({"拍黄瓜"}));
    EXPECT_TRUE(w->开台标志->text().isEmpty());
    pick(w->点菜类别超级列表框, "热菜");
    EXPECT_EQ(texts(w->点菜品超级列表框, "菜品名称"), std::vector<std::string>({"红烧肉"}));
    // The seed holds a single drink, so a second one in another category is needed for the filter
    // to have anything to leave out.
    add_drink("雪碧", "饮料", "5", "201203050004");
    pick(w->点酒类别超级列表框, "啤酒");
    EXPECT_EQ(texts(w->点酒水超级列表框, "酒水名称"), std::vector<std::string>({"青岛啤酒"}));
}

// ---------------------------------------------------------------- returns and modes

struct ReturnCase {
    // The quantity the row holds before the return; the price is 10 and the discount 0.8 in every
    // case.
    const char* held;
    const char* returned;
    const char* left;  // BNUMER afterwards
    // Compared only when the return was made. In the refused cases the "0" is just the amount
    // add_item stores.
    const char* total;
    const char* discounted;
    bool listed;  // still in the list (quantity above 0)
    // A refused return resets the box to "1.00"; an accepted one leaves the typed quantity.
    const char* quantity_box_after;
};

// An accepted return recalculates both amounts from the rest: 3 - 0.3 leaves 2.7, which makes 27
// and, at 0.8, 21.6. Returning 1.1 of 1.1 has to reach exactly 0. At the fourth decimal, 0.9999 of
// 1 leaves 0.0001 with 0.001 and 0.0008, while 0.99996 would leave 0.00004, which cannot be kept,
// so nothing is returned.
TEST_F(OpenTableOrderWindowTest, ReturnsLowerTheRowWithinWhatItHolds) {
    const ReturnCase cases[] = {
        {"2", "1", "1", "10", "8", true, "1"},
        {"2", "2", "0", "0", "0", false, "2"},
        {"2", "2.1", "2", "0", "0", true, "1.00"},
        {"2", "0", "2", "0", "0", true, "1.00"},
        {"2", "-1", "2", "0", "0", true, "1.00"},
        {"2", "abc", "2", "0", "0", true, "1.00"},
        {"1.1", "1.1", "0", "0", "0", false, "1.1"},
        {"3", "0.3", "2.7", "27", "21.6", true, "0.3"},
        // A return or a rest that the database would keep as 0 although it
        // is not 0 returns nothing.
        {"1", "0.00004", "1", "0", "0", true, "1.00"},
        {"1", "0.99996", "1", "0", "0", true, "1.00"},
        {"1", "0.9999", "0.0001", "0.001", "0.0008", true, "0.9999"},
    };
    add_table("A03", "O", "201203050002");
    add_seating("201203050002", "A03", "O");
    for (const ReturnCase& c : cases) {
        SCOPED_TRACE(std::string(c.held) + " - " + c.returned);
        exec("delete from list_booking_desk_grd;", {});
        add_item("201203050002", "A03", "A", "红烧肉", c.held, "10", "0.8");
        auto w = open_on("A03");
        give_back(*w, "红烧肉", c.returned);
        const auto stored = items();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0]["BNUMER"], c.left);
        EXPECT_EQ(stored[0]["STATUS"], "O");
        // In the refused cases the row was never rewritten, so there are no calculated amounts to
        // compare.
        if (std::string(c.left) != c.held) {
            EXPECT_EQ(stored[0]["BTOTAL"], c.total);
            EXPECT_EQ(stored[0]["BPRICEAD"], c.discounted);
        }
        // A row returned to 0 leaves the list but stays in the table with status "O", which is why
        // exactly one stored row was required above.
        EXPECT_EQ(w->消费菜品超级列表框->topLevelItemCount(), c.listed ? 1 : 0);
        EXPECT_EQ(w->数量编辑框->text().toStdString(), c.quantity_box_after);
        EXPECT_EQ(w->开台标志->text(), QStringLiteral("A"));
        EXPECT_TRUE(ui.dialogs.messages.empty());
    }
}

TEST_F(OpenTableOrderWindowTest, OrderModeAndReturnModeExcludeEachOther) {
    add_table("A03", "O", "201203050002");
    add_seating("201203050002", "A03", "O");
    add_item("201203050002", "A03", "A", "红烧肉", "2");
    auto w = open_on("A03");

    // Order mode: a double click on a consumption row returns nothing.
    double_click(w->消费菜品超级列表框, "菜品名称", "红烧肉");
    EXPECT_EQ(items()[0]["BNUMER"], "2");

    // Return mode: the item lists are disabled and ordering does nothing.
    w->退单单选框->click();
    EXPECT_FALSE(w->点菜品超级列表框->isEnabled());
    EXPECT_FALSE(w->点酒水超级列表框->isEnabled());
    EXPECT_FALSE(w->点菜类别超级列表框->isEnabled());
    EXPECT_FALSE(w->点酒类别超级列表框->isEnabled());
    // The helper emits the signal in spite of the disabled list, so this checks that the order
    // handler looks at the mode itself.
    order(*w, "拍黄瓜");
    EXPECT_EQ(items().size(), 1u);

    w->开单单选框->click();
    EXPECT_TRUE(w->点菜品超级列表框->isEnabled());
    EXPECT_TRUE(w->点酒类别超级列表框->isEnabled());
    order(*w, "拍黄瓜");
    EXPECT_EQ(items().size(), 2u);
}

TEST_F(OpenTableOrderWindowTest, ShowingReturnedItemsListsRowsReturnedToZero) {
    add_table("A03", "O", "201203050002");
    add_seating("201203050002", "A03", "O");
    add_item("201203050002", "A03", "A", "红烧肉", "2");
    // Quantity 0 marks an item returned in full. Such rows are hidden until 显示退单项 is clicked; the
    // switch applies to dishes and drinks alike, and a second click hides them again.
    add_item("201203050002", "A03", "A", "拍黄瓜", "0");
    add_item("201203050002", "A03", "B", "青岛啤酒", "0", "12.5");
    auto w = open_on("A03");
    EXPECT_EQ(texts(w->消费菜品超级列表框, "菜品名称"), std::vector<std::string>({"红烧肉"}));
    EXPECT_EQ(w->消费酒水超级列表框->topLevelItemCount(), 0);
    w->显示退单项->click();
    EXPECT_EQ(texts(w->消费菜品超级列表框, "菜品名称"), std::vector<std::string>({"红烧肉", "拍黄瓜"}));
    EXPECT_EQ(texts(w->消费酒水超级列表框, "酒水名称"), std::vector<std::string>({"青岛啤酒"}));
    w->显示退单项->click();
    EXPECT_EQ(w->消费菜品超级列表框->topLevelItemCount(), 1);
    EXPECT_EQ(w->消费酒水超级列表框->topLevelItemCount(), 0);
}

// ---------------------------------------------------------------- leaving

TEST_F(OpenTableOrderWindowTest, LeavingAsksThenEndsTheSeatingAndFreesItsTables) {
    // A03 and the joined A05 share the seating's serial and have to be freed together. A06 is
    // joined too, but under another serial and main table, so it shows that freeing does not reach
    // every table with status "A".
    add_table("A03", "O", "201203050002");
    add_table("A05", "A", "201203050002", "A03");
    add_table("A06", "A", "201203059999", "B01");  // joined to another seating
    add_seating("201203050002", "A03", "O");
    add_join("201203050002", "A03", "A05");
    add_item("201203050002", "A03", "A", "红烧肉", "2");
    add_item("201203050002", "A03", "B", "青岛啤酒", "0", "12.5");

    auto w = open_on("A03");
    // The queued answers are used up in order: the first click gets No and must change nothing,
    // the second gets Yes.
    ui.dialogs.answers.push_back(MessageAnswer::No);
    w->开台退桌->click();
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.messages[0].text, "您好，您确定要进行席桌退席吗？");
    EXPECT_EQ(ui.dialogs.messages[0].title, "Mirvane餐饮");
    EXPECT_EQ(ui.dialogs.messages[0].icon, platform::MessageIcon::Question);
    EXPECT_EQ(table_row("A03")["STATUS"], "O");
    EXPECT_EQ(seatings()[0]["STATUS"], "O");
    EXPECT_EQ(w->房桌编辑框->text(), QStringLiteral("A03"));

    ui.dialogs.answers.push_back(MessageAnswer::Yes);
    w->开台退桌->click();
    for (const char* freed : {"A03", "A05"}) {
        EXPECT_EQ(table_row(freed)["STATUS"], "K") << freed;
        EXPECT_EQ(table_row(freed)["SERIALNUM"], "") << freed;
        EXPECT_EQ(table_row(freed)["PACATEGORY"], "") << freed;
    }
    EXPECT_EQ(table_row("A06")["STATUS"], "A");
    EXPECT_EQ(seatings()[0]["STATUS"], "T");
    // Both items have to end up as "T" with zero amounts, including the drink that was already at
    // 0.
    for (const Row& item : items()) {
        EXPECT_EQ(item["STATUS"], "T");
        EXPECT_EQ(item["BNUMER"], "0");
        EXPECT_EQ(item["BTOTAL"], "0");
        EXPECT_EQ(item["BPRICEAD"], "0");
    }
    EXPECT_EQ(rows("select [STATUS] from list_booking_desk_add;")[0]["STATUS"], "T");
    EXPECT_TRUE(w->房桌编辑框->text().isEmpty());
    EXPECT_TRUE(actions_disabled(*w));
    // The freed tables are offered again as free ones. A06 keeps its status "A" and so appears
    // neither here nor in the list of occupied tables.
    EXPECT_EQ(combo_texts(w->房桌组合框), std::vector<std::string>({"A03", "A05"}));
    EXPECT_EQ(w->房桌超级框->topLevelItemCount(), 0);
}

// ---------------------------------------------------------------- changing table

TEST_F(OpenTableOrderWindowTest, ChangingTableMovesSeatingItemsJoinsAndStatus) {
    struct Case {
        const char* status;
    };
    // An open seating and a booking move in the same way, and the new table takes over the status
    // of the old one: "O" stays "O" and "D" stays "D".
    for (const Case c : {Case{"O"}, Case{"D"}}) {
        SCOPED_TRACE(c.status);
        start_over();
        add_table("A03", c.status, "201203050002");
        add_table("A05", "A", "201203050002", "A03");
        add_table("A06", "A", "201203050002", "A03");
        add_table("B01");
        add_seating("201203050002", "A03", c.status);
        add_join("201203050002", "A03", "A05");
        add_join("201203050002", "A03", "A06");
        add_item("201203050002", "A03", "A", "红烧肉", "2");
        auto w = open_on("A03");
        // Takes the place of the table picker while it is in scope. The real exchange goes through
        // core::current_table: the window has to clear it before opening the picker, and whatever
        // it holds afterwards is the choice.
        test::StandInWindow picker("SelectTableWindow", [] {
            EXPECT_EQ(core::current_table, "");
            core::current_table = "B01";
        });
        // No answer is queued here and the change is expected to go through, so an unanswered
        // question counts as Yes.
        w->开台换桌->click();
        EXPECT_EQ(ui.dialogs.messages.at(0).text, "您好，您确定要进行席桌更换吗？");
        EXPECT_EQ(ui.dialogs.messages.at(0).icon, platform::MessageIcon::Question);
        EXPECT_EQ(table_row("B01")["STATUS"], c.status);
        EXPECT_EQ(table_row("B01")["SERIALNUM"], "201203050002");
        EXPECT_EQ(table_row("A03")["STATUS"], "K");
        EXPECT_EQ(table_row("A03")["SERIALNUM"], "");
        // Joined tables do not move: they keep status "A" and are pointed at the new main table,
        // as are the rows in list_booking_desk_add. If one were missed, it would stay tied to A03,
        // which is free by now.
        for (const char* joined : {"A05", "A06"}) {
            EXPECT_EQ(table_row(joined)["STATUS"], "A");
            EXPECT_EQ(table_row(joined)["PACATEGORY"], "B01");
        }
        EXPECT_EQ(seatings()[0]["CATEGORY"], "B01");
        EXPECT_EQ(items()[0]["CATEGORY"], "B01");
        for (const Row& join : rows("select [PACATEGORY] from list_booking_desk_add;"))
            EXPECT_EQ(join["PACATEGORY"], "B01");
        EXPECT_EQ(w->房桌编辑框->text(), QStringLiteral("B01"));
        EXPECT_EQ(texts(w->消费菜品超级列表框, "菜品名称"), std::vector<std::string>({"红烧肉"}));
        EXPECT_TRUE(actions_enabled(*w));
        EXPECT_EQ(core::current_table, "");
        // start_over does not clear the recorded messages, and the next pass looks for its
        // question at index 0 again.
        ui.dialogs.messages.clear();
    }
}

TEST_F(OpenTableOrderWindowTest, ChangingTableStopsWhenAnsweredNoOrPickerCancelled) {
    add_table("A03", "O", "201203050002");
    add_table("B01");
    add_seating("201203050002", "A03", "O");
    auto w = open_on("A03");
    int picker_opened = 0;
    test::StandInWindow picker("SelectTableWindow", [&] {
        ++picker_opened;
        // A cancelled picker may leave blanks rather than an empty text, and blanks must not be
        // taken for a table name.
        core::current_table = "  ";
    });
    ui.dialogs.answers.push_back(MessageAnswer::No);
    w->开台换桌->click();
    EXPECT_EQ(picker_opened, 0);
    w->开台换桌->click();  // Yes, then cancelled in the picker
    EXPECT_EQ(picker_opened, 1);
    EXPECT_EQ(table_row("A03")["STATUS"], "O");
    EXPECT_EQ(table_row("B01")["STATUS"], "K");
    EXPECT_EQ(seatings()[0]["CATEGORY"], "A03");
    EXPECT_EQ(w->房桌编辑框->text(), QStringLiteral("A03"));
}

TEST_F(OpenTableOrderWindowTest, ChangingTableOfASeatingEndedElsewhereStopsAndLeavesTheNewTableFree) {
    add_table("A03", "O", "201203050002");
    add_table("B01");
    add_seating("201203050002", "A03", "O");
    auto w = open_on("A03");

    platform::Database other;
    ASSERT_TRUE(other.open(test::test_connection_text())) << other.last_error();
    // Happens after the window has loaded A03, so the form still shows a live seating when the
    // button is clicked. The window has to notice from the database that it has ended.
    service::free_seating_tables(other, "201203050002", "A03");
    service::leave_seating(other, "201203050002", "A03");

    test::StandInWindow picker("SelectTableWindow", [] { core::current_table = "B01"; });
    w->开台换桌->click();
    // The first message is the question, the second the refusal. B01 must remain free: claiming it
    // for a seating that has already ended would block the table.
    ASSERT_EQ(ui.dialogs.messages.size(), 2u);
    EXPECT_EQ(ui.dialogs.messages[1].text, "您好，席桌[A03]已不为开台或预订状态，本次换席未执行，请核对后再继续，谢谢！");
    EXPECT_EQ(ui.dialogs.messages[1].title, "开台点菜");
    EXPECT_EQ(table_row("B01")["STATUS"], "K");
    EXPECT_EQ(table_row("B01")["SERIALNUM"], "");
    EXPECT_EQ(seatings()[0]["CATEGORY"], "A03");
    EXPECT_EQ(seatings()[0]["STATUS"], "T");
    EXPECT_TRUE(w->房桌编辑框->text().isEmpty());
}

TEST_F(OpenTableOrderWindowTest, ChangingToATableTakenMeanwhileLeavesTheSeatingWhereItIs) {
    add_table("A03", "O", "201203050002");
    add_table("B01");
    add_seating("201203050002", "A03", "O");
    add_item("201203050002", "A03", "A", "红烧肉", "2");
    auto w = open_on("A03");
    platform::Database other;
    ASSERT_TRUE(other.open(test::test_connection_text())) << other.last_error();
    test::StandInWindow picker("SelectTableWindow", [&] {
        core::current_table = "B01";
        // Run from inside the picker, so B01 is taken after the user was asked and before the
        // window tries to claim it. A check made before the picker opens would miss this.
        service::take_free_table(other, "B01", "201203059999", "O");  // another workstation opens it
    });
    w->开台换桌->click();
    ASSERT_EQ(ui.dialogs.messages.size(), 2u);
    EXPECT_EQ(ui.dialogs.messages[1].text, "您好，席桌[B01]已不为空置状态，本次换席未执行，请核对后再继续，谢谢！");
    EXPECT_EQ(table_row("A03")["STATUS"], "O");
    EXPECT_EQ(table_row("A03")["SERIALNUM"], "201203050002");
    // B01 keeps the other seating's serial and nothing of this seating has moved. The form stays
    // on A03 because its seating is still live, unlike when the seating itself has ended.
    EXPECT_EQ(table_row("B01")["SERIALNUM"], "201203059999");
    EXPECT_EQ(seatings()[0]["CATEGORY"], "A03");
    EXPECT_EQ(items()[0]["CATEGORY"], "A03");
    EXPECT_EQ(w->房桌编辑框->text(), QStringLiteral("A03"));
}

// ---------------------------------------------------------------- other workstations

TEST_F(OpenTableOrderWindowTest, OrderOnASeatingEndedOrGivenAwayElsewhereIsRefused) {
    struct Case {
        const char* what;
        std::function<void(platform::Database&)> meanwhile;
        // The statuses and the serial describe the state the other workstation left, since the
        // refused order must not change it.
        const char* table_status;
        const char* table_serial;
        const char* seating_status;
        const char* message;
    };
    // Which text is shown depends on the seating's own row. If that has ended, the guest's visit
    // is over and this text applies, even if another seating already holds the table, as in the
    // last case. The second text is for a seating that is still "O" while its table carries a
    // foreign serial.
    const char* ended = "您好，席桌[A03]的本次消费已在其他位置结账或退席，本次操作未执行，请核对后再继续，谢谢！";
    const char* taken = "您好，席桌[A03]已被其他消费占用，本次操作未执行，请核对后再继续，谢谢！";
    const std::vector<Case> cases = {
        {"settled",
         [](platform::Database& other) {
             service::free_seating_tables(other, "201203050002", "A03");
             service::settle_seating(other, "201203050002", "A03", {"李四", "管理员", "20", "0", "20", "20"});
             service::settle_items(other, "201203050002", "A03");
         },
         "K", "", "W", ended},
        {"left",
         [](platform::Database& other) {
             service::free_seating_tables(other, "201203050002", "A03");
             service::leave_seating(other, "201203050002", "A03");
             service::cancel_items_of_seating(other, "201203050002", "A03");
         },
         "K", "", "T", ended},
        {"table given to another seating",
         [](platform::Database& other) {
             // The table is wrongly held by another seating while this one is live.
             ASSERT_TRUE(other.execute("update list_xedesk_cate set [SERIALNUM]=? where [CATEGORY]=?;",
                                       {"201203059999", "A03"}));
         },
         "O", "201203059999", "O", taken},
        {"left, then opened by another seating",
         [](platform::Database& other) {
             service::free_seating_tables(other, "201203050002", "A03");
             service::leave_seating(other, "201203050002", "A03");
             service::take_free_table(other, "A03", "201203059999", "O");
         },
         "O", "201203059999", "T", ended},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_over();
        add_table("A03", "O", "201203050002");
        add_seating("201203050002", "A03", "O");
        add_item("201203050002", "A03", "A", "红烧肉", "2");
        auto w = open_on("A03");
        platform::Database other;
        ASSERT_TRUE(other.open(test::test_connection_text())) << other.last_error();
        c.meanwhile(other);
        // Taken after the other workstation's writes, so any difference found later comes from
        // this window's refused order.
        const auto items_before = items();

        order(*w, "拍黄瓜");
        ASSERT_EQ(ui.dialogs.messages.size(), 1u);
        EXPECT_EQ(ui.dialogs.messages[0].text, c.message);
        EXPECT_EQ(ui.dialogs.messages[0].title, "开台点菜");
        EXPECT_EQ(table_row("A03")["STATUS"], c.table_status);
        EXPECT_EQ(table_row("A03")["SERIALNUM"], c.table_serial);
        EXPECT_EQ(seatings()[0]["STATUS"], c.seating_status);
        const auto items_after = items();
        ASSERT_EQ(items_after.size(), items_before.size());
        for (std::size_t i = 0; i < items_after.size(); ++i) EXPECT_EQ(items_after[i].fields, items_before[i].fields);
        EXPECT_TRUE(w->房桌编辑框->text().isEmpty());
        EXPECT_TRUE(actions_disabled(*w));
        ui.dialogs.messages.clear();
    }
}

TEST_F(OpenTableOrderWindowTest, TwoWorkstationsOpeningOneFreeTableMakeOneSeating) {
    // With 0 seconds between them both forms hold the same serial number, with 3 seconds different
    // ones. The second order has to be refused either way, so comparing serial numbers is not
    // enough to tell whose seating it is.
    for (int seconds_apart : {0, 3}) {
        SCOPED_TRACE(seconds_apart);
        start_over();
        add_table("A01");
        auto first = open_on("A01");
        ui.clock.moment = ui.clock.moment.addSecs(seconds_apart);
        auto second = open_on("A01");
        order(*first, "红烧肉");
        // The second workstation has globals of its own: its form still holds a new seating.
        core::seating_is_saved = 0;
        order(*second, "拍黄瓜");
        ASSERT_EQ(seatings().size(), 1u);
        // The first order wins, and the second adds neither a seating nor an item to it. The
        // second form is emptied, so its user has to pick the table again.
        EXPECT_EQ(seatings()[0]["SERIALNUM"], first->编号编辑框->text().toStdString());
        ASSERT_EQ(items().size(), 1u);
        EXPECT_EQ(items()[0]["BNAME"], "红烧肉");
        EXPECT_EQ(table_row("A01")["SERIALNUM"], seatings()[0]["SERIALNUM"]);
        ASSERT_EQ(ui.dialogs.messages.size(), 1u);
        EXPECT_EQ(ui.dialogs.messages[0].text,
                  "您好，席桌[A01]已被其他消费占用，本次操作未执行，请核对后再继续，谢谢！");
        EXPECT_TRUE(second->房桌编辑框->text().isEmpty());
        ui.dialogs.messages.clear();
    }
}

TEST_F(OpenTableOrderWindowTest, AReturnAlreadyMadeElsewhereIsNotCountedTwice) {
    add_table("A03", "O", "201203050002");
    add_seating("201203050002", "A03", "O");
    add_item("201203050002", "A03", "A", "红烧肉", "2");
    auto w = open_on("A03");
    platform::Database other;
    ASSERT_TRUE(other.open(test::test_connection_text())) << other.last_error();
    // The window still lists 2 while 1 is stored. Going by the list, returning 1 would write 2 - 1
    // = 1, the value already there, and two returns would count as one. The stored quantity looks
    // the same either way, so the message is what shows that the second return was refused. The
    // list then reloads to 1.
    ASSERT_TRUE(other.execute("update list_booking_desk_grd set [BNUMER]=?;", {DbValue::decimal("1")}));
    give_back(*w, "红烧肉", "1");
    EXPECT_EQ(items()[0]["BNUMER"], "1");
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.messages[0].text,
              "您好，[红烧肉]已在其他位置变更或结账，本次退单未执行，请核对后再继续，谢谢！");
    EXPECT_EQ(texts(w->消费菜品超级列表框, "数量"), std::vector<std::string>({"1"}));
}

// ---------------------------------------------------------------- failed writes

TEST_F(OpenTableOrderWindowTest, FailedWritesAreReportedAndNotShownAsOrdered) {
    // The first order of a new seating opens the table and saves the item
    // together or not at all; a later order leaves the open seating as it is.
    struct Case {
        // The table that cannot be reached while the order is being made.
        const char* unreachable;
        bool seating_open_before;
        const char* message;
        const char* table_status;
        std::size_t seatings;
    };
    // In the second case only the item table fails, so the table and seating writes that belong to
    // the same order must not remain: A01 is "K" again with no seating. In the third case the
    // seating existed before, so only the item is missing.
    const Case cases[] = {
        {"list_booking_desk", false, "您好，席桌[A01]开台未能保存，本次点单未执行，请稍后重试，谢谢！", "K", 0},
        {"list_booking_desk_grd", false, "您好，席桌[A01]开台未能保存，本次点单未执行，请稍后重试，谢谢！", "K", 0},
        {"list_booking_desk_grd", true, "您好，[红烧肉]点单未能保存，请稍后重试，谢谢！", "O", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unreachable) + (c.seating_open_before ? " (later order)" : " (first order)"));
        start_over();
        if (c.seating_open_before) {
            add_table("A01", "O", "201203050002");
            add_seating("201203050002", "A01", "O");
        } else {
            add_table("A01");
        }
        auto w = open_on("A01");
        {
            // The block ends the outage before the checks below, which have to read the same
            // tables.
            test::TableOutOfReach away(db(), c.unreachable);
            order(*w, "红烧肉");
        }
        ASSERT_FALSE(ui.dialogs.messages.empty());
        // Only the last message is compared, so others may come before it.
        EXPECT_EQ(ui.dialogs.messages.back().text, c.message);
        EXPECT_EQ(ui.dialogs.messages.back().title, "开台点菜");
        EXPECT_EQ(table_row("A01")["STATUS"], c.table_status);
        EXPECT_EQ(seatings().size(), c.seatings);
        EXPECT_TRUE(items().empty());
        EXPECT_EQ(w->消费菜品超级列表框->topLevelItemCount(), 0);
        ui.dialogs.messages.clear();
    }
}

// ---------------------------------------------------------------- hand-overs

TEST_F(OpenTableOrderWindowTest, CheckoutSavesNormalisedFeesAndShowsThePayment) {
    add_table("A03", "O", "201203050002");
    add_seating("201203050002", "A03", "O", "李四");
    auto w = open_on("A03");
    // One box for each way of typing a fee: no number and an empty box both become "0", "5.50"
    // loses its trailing zero and "3" stays. The stored fees of 20, 2, 1.5 and 0 have to be
    // overwritten with the same values that are handed to the checkout.
    w->雅室编辑框->setText("abc");
    w->纸巾编辑框->setText("");
    w->味碟编辑框->setText("5.50");
    w->外卖编辑框->setText("3");
    std::map<std::string, std::string> handed;
    test::StandInWindow checkout("CheckoutWindow", [&] {
        // Copied while the checkout is open, because that is when the globals have to be filled.
        // checkout_done must read 0 here, so that a result from an earlier checkout cannot pass
        // for this one.
        handed = {{"room", core::room_fee},           {"napkin", core::napkin_fee},
                  {"condiment", core::condiment_fee}, {"takeaway", core::takeaway_amount},
                  {"serial", core::seating_serial},   {"table", core::seating_table},
                  {"waiter", core::seating_waiter},   {"done", std::to_string(core::checkout_done)}};
        // The result travels back through globals as well: the three amounts appear unchanged in
        // the closing message, and checkout_done = 1 is what tells the window that the guest has
        // paid.
        core::amount_due = "100.00";
        core::amount_paid = "120.00";
        core::change_amount = "20.00";
        core::checkout_done = 1;
    });
    w->结账按钮->click();
    const std::map<std::string, std::string> expected = {
        {"room", "0"},        {"napkin", "0"},  {"condiment", "5.5"}, {"takeaway", "3"},
        {"serial", "201203050002"}, {"table", "A03"}, {"waiter", "李四"},   {"done", "0"}};
    EXPECT_EQ(handed, expected);
    const Row seating = seatings()[0];
    EXPECT_EQ(seating["YCOSTFEEA"], "0");
    EXPECT_EQ(seating["ZCOSTFEEB"], "0");
    EXPECT_EQ(seating["WCOSTFEEC"], "5.5");
    EXPECT_EQ(seating["MCOSTFEED"], "3");
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.messages[0].text,
              "您好，顾客结账完成！结账付款情况：\r\n实收金额：￥100.00\r\n付款金额：￥120.00\r\n找零金额：￥20.00\r\n谢谢！");
    EXPECT_EQ(ui.dialogs.messages[0].title, "Mirvane餐饮");
    EXPECT_TRUE(w->房桌编辑框->text().isEmpty());
    EXPECT_TRUE(actions_disabled(*w));
}

TEST_F(OpenTableOrderWindowTest, GoingBackFromCheckoutKeepsTheForm) {
    add_table("A03", "O", "201203050002");
    add_seating("201203050002", "A03", "O");
    auto w = open_on("A03");
    int opened = 0;
    test::StandInWindow checkout("CheckoutWindow", [&] { ++opened; });
    w->结账按钮->click();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_EQ(w->房桌编辑框->text(), QStringLiteral("A03"));
    EXPECT_TRUE(actions_enabled(*w));
}

TEST_F(OpenTableOrderWindowTest, ASeatingSettledElsewhereIsNotHandedToCheckout) {
    add_table("A03", "O", "201203050002");
    add_seating("201203050002", "A03", "O");
    auto w = open_on("A03");
    platform::Database other;
    ASSERT_TRUE(other.open(test::test_connection_text())) << other.last_error();
    // The seating is settled before the button is clicked, so the window has to look at the stored
    // state before it opens the checkout, not only after it returns.
    service::free_seating_tables(other, "201203050002", "A03");
    service::settle_seating(other, "201203050002", "A03", {"李四", "管理员", "0", "0", "0", "0"});
    int opened = 0;
    test::StandInWindow checkout("CheckoutWindow", [&] { ++opened; });
    w->结账按钮->click();
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.messages[0].title, "开台点菜");
    EXPECT_TRUE(w->房桌编辑框->text().isEmpty());
}

// The checkout finds the seating settled or left on another workstation and
// says so: the window then reloads as after its own checkout, the table
// listed as free again and the form empty.
TEST_F(OpenTableOrderWindowTest, ASeatingEndedElsewhereDuringCheckoutReloadsTheWindow) {
    enum class End { settled, left };
    for (End end : {End::settled, End::left}) {
        SCOPED_TRACE(end == End::settled ? "settled" : "left");
        start_over();
        add_table("A03", "O", "201203050002");
        // A second open table that nobody touches: after the reload it has to be the only one
        // listed as occupied, while A03 is back among the free ones.
        add_table("A04", "O", "201203050004");
        add_seating("201203050002", "A03", "O");
        add_seating("201203050004", "A04", "O");
        add_item("201203050002", "A03", "A", "红烧肉", "1");
        ui.dialogs.clear();
        auto w = open_on("A03");
        ASSERT_TRUE(actions_enabled(*w));
        platform::Database other;
        ASSERT_TRUE(other.open(test::test_connection_text())) << other.last_error();
        test::StandInWindow checkout("CheckoutWindow", [&] {
            // Meanwhile on the other workstation; the checkout finds it so.
            if (end == End::settled) {
                service::free_seating_tables(other, "201203050002", "A03");
                service::settle_seating(other, "201203050002", "A03", {"李四", "管理员", "0", "0", "0", "0"});
                service::settle_items(other, "201203050002", "A03");
            } else {
                service::leave_whole_seating(other, "201203050002", "A03");
            }
            // The flag is the same as when the user simply goes back, so the window can tell the
            // two apart only by reading the seating again once the checkout has closed.
            core::checkout_done = 0;
        });
        w->结账按钮->click();
        EXPECT_TRUE(w->房桌编辑框->text().isEmpty());
        EXPECT_TRUE(actions_disabled(*w));
        EXPECT_EQ(texts(w->房桌超级框, "席桌"), std::vector<std::string>{"A04"});
        EXPECT_EQ(combo_texts(w->房桌组合框), std::vector<std::string>{"A03"});
        EXPECT_EQ(w->消费菜品超级列表框->topLevelItemCount(), 0);
        EXPECT_TRUE(ui.dialogs.messages.empty());
    }
}

TEST_F(OpenTableOrderWindowTest, AddingTablesHandsTheSeatingToTheJoinWindow) {
    add_table("A03", "O", "201203050002");
    add_table("A05");
    add_table("A06");
    add_seating("201203050002", "A03", "O");
    auto w = open_on("A03");
    std::map<std::string, std::string> handed;
    test::StandInWindow join("AddTableWindow", [&] {
        // The date and period are those of the seating, 4 March, not the clock's day. They are
        // copied here because the globals have to be empty again once the button's handler is
        // done.
        handed = {{"serial", core::seating_serial},
                  {"table", core::seating_table},
                  {"date", core::seating_date},
                  {"period", core::seating_period}};
        // Joins A05 for real, so that the window has a change to pick up: afterwards only A06 is
        // offered as free.
        service::join_table_to(db(), "A05", core::seating_serial, core::seating_table);
    });
    w->开台加桌->click();
    const std::map<std::string, std::string> expected = {
        {"serial", "201203050002"}, {"table", "A03"}, {"date", "2012-3-4"}, {"period", "晚上"}};
    EXPECT_EQ(handed, expected);
    EXPECT_EQ(combo_texts(w->房桌组合框), std::vector<std::string>({"A06"}));
    EXPECT_TRUE(core::seating_serial.empty() && core::seating_table.empty() && core::seating_date.empty() &&
                core::seating_period.empty());
    EXPECT_EQ(w->房桌编辑框->text(), QStringLiteral("A03"));
}

TEST_F(OpenTableOrderWindowTest, CatalogueButtonsRefillTheirListsAndKeepTheChoice) {
    add_table("A01");
    add_table("A02");
    auto w = open_on("A02");
    {
        test::StandInWindow tables("TableAdminWindow", [&] { add_table("A00"); });
        w->按钮1->click();
    }
    // The new table comes last although its name sorts first, so the entries are not in
    // alphabetical order.
    EXPECT_EQ(combo_texts(w->房桌组合框), std::vector<std::string>({"A01", "A02", "A00"}));
    EXPECT_EQ(w->房桌组合框->currentText(), QStringLiteral("A02"));
    // Refilling the combo must not count as picking a table: the form still holds the unsaved
    // seating for A02.
    EXPECT_EQ(core::seating_is_saved, 0);
    w->服员组合框->setCurrentIndex(w->服员组合框->findText("李四"));
    {
        // The refill has to find the chosen waiter again by name, since the new entry may shift
        // positions.
        test::StandInWindow staff("StaffWindow", [&] { add_staff("阿强"); });
        w->按钮2->click();
    }
    EXPECT_EQ(combo_texts(w->服员组合框).size(), 3u);
    EXPECT_EQ(w->服员组合框->currentText(), QStringLiteral("李四"));
}

// ---------------------------------------------------------------- rights

TEST_F(OpenTableOrderWindowTest, ActionsThatWriteNeedTheDataOperationRight) {
    add_user_type("收银", "YYYNN");
    add_table("A03", "O", "201203050002");
    add_table("A05", "A", "201203050002", "A03");
    add_table("B01");
    add_seating("201203050002", "A03", "O");
    add_item("201203050002", "A03", "A", "红烧肉", "2");
    struct Case {
        const char* what;
        // Runs the action on an open window. Each one would succeed for a user with the right, so
        // an unchanged database is down to the refusal.
        std::function<void(OpenTableOrderWindow&)> act;
    };
    const std::vector<Case> cases = {
        {"order", [](OpenTableOrderWindow& w) { order(w, "拍黄瓜"); }},
        {"return", [](OpenTableOrderWindow& w) { give_back(w, "红烧肉", "1"); }},
        {"leave", [](OpenTableOrderWindow& w) { w.开台退桌->click(); }},
        {"change table", [](OpenTableOrderWindow& w) { w.开台换桌->click(); }},
        {"add tables", [](OpenTableOrderWindow& w) { w.开台加桌->click(); }},
    };
    int windows_opened = 0;
    // Counts any window that opens. It also picks B01, so if a table change got past the check,
    // B01 would no longer be "K".
    test::StandInWindow picker("SelectTableWindow", [&] {
        ++windows_opened;
        core::current_table = "B01";
    });
    test::StandInWindow join("AddTableWindow", [&] { ++windows_opened; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log_in_as("收银");
        auto w = open_on("A03");
        const auto items_before = items();
        c.act(*w);
        // Exactly one message: for leaving and changing table, the refusal has to come in place of
        // the confirmation question, not after it.
        ASSERT_EQ(ui.dialogs.messages.size(), 1u);
        EXPECT_EQ(ui.dialogs.messages[0].text, no_right);
        EXPECT_EQ(windows_opened, 0);
        EXPECT_EQ(table_row("A03")["STATUS"], "O");
        EXPECT_EQ(table_row("B01")["STATUS"], "K");
        EXPECT_EQ(seatings()[0]["STATUS"], "O");
        const auto items_after = items();
        ASSERT_EQ(items_after.size(), items_before.size());
        // Every field is compared, so an item that kept its quantity but changed its status or
        // amounts would be noticed too.
        for (std::size_t i = 0; i < items_after.size(); ++i) EXPECT_EQ(items_after[i].fields, items_before[i].fields);
        ui.dialogs.messages.clear();
    }
    // Checkout asks for no right here; the checkout window checks it.
    int checkout_opened = 0;
    test::StandInWindow checkout("CheckoutWindow", [&] { ++checkout_opened; });
    // Still logged in as 收银 from the last pass, which is what makes the opened checkout
    // meaningful.
    auto w = open_on("A03");
    w->结账按钮->click();
    EXPECT_EQ(checkout_opened, 1);
    EXPECT_TRUE(ui.dialogs.messages.empty());
}

}  // namespace
