// The checkout window through its controls against the real database: the
// bill and its totals with the extra fees, the rights check and the zero
// question at confirmation, a scripted payment dialog, the settlement's
// effects on tables, seating, items, joins and drinks stock, a failure in the
// middle of the settlement leaving every row as it was, and two workstations
// confirming the same seating settling it once.
#include "service/checkout_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/all_windows.h"
#include "core/decimal.h"
#include "core/globals.h"
#include "core/window_registry.h"
#include "platform/text_printer.h"
#include "service/seating_model.h"
#include "service/seating_rules.h"
#include "tests/service/list_layout.h"
#include "tests/service/orders_elsewhere.h"
#include "tests/support/seating_rows.h"
#include "tests/support/test_database.h"
#include "tests/support/window_test.h"

using core::Decimal;
using platform::DbValue;
using service::CheckoutWindow;

namespace {

constexpr const char* serial = "201203050709";
constexpr const char* other_serial = "201203050101";

// The payment dialog's stand-in: answers as scripted and records what the
// checkout window handed it.
struct ScriptedPayment {
    int opened = 0;
    bool accept = true;
    // The defaults fit the seeded bill of 73.90: 100.00 - 73.90 = 26.10. They are fixed texts, so
    // the change stays 26.10 even when a test types another received amount.
    std::string paid = "100.00";
    std::string change = "26.10";
    std::string amount_due_seen;
    // Runs while the payment counts as open, between the handing over of the amount and the
    // answer. Tests use it to change the bill from another connection at just that moment.
    std::function<void()> while_open;
};
ScriptedPayment& payment() {
    static ScriptedPayment scripted;
    return scripted;
}

// Works in the order of a real payment: note the amount handed over, let the outside change
// happen, then answer. A refusal sets only payment_accepted to 0 and leaves the other payment
// globals alone; an acceptance fills all the amounts the settlement reads.
void open_scripted_payment(QWidget*) {
    ScriptedPayment& p = payment();
    ++p.opened;
    p.amount_due_seen = core::amount_due;
    if (p.while_open) p.while_open();
    core::payment_accepted = p.accept ? 1 : 0;
    if (!p.accept) return;
    core::amount_paid = p.paid;
    core::change_amount = p.change;
    core::voucher_payment = "0.00";
    core::stored_value_payment = "0.00";
    core::bank_card_payment = "0.00";
}

// Values for one ordered item, all as text. The nine strings are given in this order in brace
// lists, and status may be left out, which makes the item an open one.
struct Item {
    std::string serial, table, kind, category, name, price, quantity, total, discounted;
    std::string status = "O";
};

// Fixture with a scripted payment and a recording receipt step around the real window and
// database. Unlike a plain counter, the receipt step stores what it could see when it was called.
// SetUp seeds no rows; each test adds its own.
class CheckoutWindowTest : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        if (HasFatalFailure()) return;
        // The checkout date shown in the window comes from this clock, not from the machine.
        ui.clock.moment = QDateTime(QDate(2012, 3, 5), QTime(18, 7, 9));
        log_in_as("管理员", "收银一");
        payment() = ScriptedPayment{};
        core::register_window("PaymentWindow", open_scripted_payment);
        receipts.clear();
        // The lambda holds the fixture's this pointer, hence the reset in TearDown before the
        // fixture goes away.
        service::set_receipt_printer([this](platform::Database&, CheckoutWindow& window) { on_receipt(window); });
    }
    void TearDown() override {
        service::set_receipt_printer(nullptr);
        app::register_all_windows();  // the real payment dialog again
        test::WindowTest::TearDown();
    }

    // What the receipt step saw when it ran.
    struct Receipt {
        std::string seating_status_elsewhere;  // read on the test's own connection
        int bill_rows = 0;
        std::string received;
        std::string paid, change;
    };
    std::vector<Receipt> receipts;
    // Reads the seating status over the test's own connection, where the settlement's writes are
    // visible only once committed. A status of W here therefore proves that the receipt step runs
    // after the commit.
    void on_receipt(CheckoutWindow& window) {
        receipts.push_back({seating_field(serial, "A01", "STATUS"), window.总账列表框->topLevelItemCount(),
                            platform::ss(window.实收编辑框->text()), core::amount_paid, core::change_amount});
    }

    void add_table(const std::string& name, const std::string& status, const std::string& serial_number,
                   const std::string& main_table) {
        test::add_dining_table(db(), {name, status, serial_number, main_table, std::nullopt, "2012030500" + name});
    }
    void add_seating(const std::string& serial_number, const std::string& table, const std::string& status) {
        ASSERT_TRUE(db().execute(
            "insert into list_booking_desk ([SERIALNUM],[CATEGORY],[STATUS],[BODATE],[NOONCAT],[WAITER]) "
            "values (?,?,?,?,?,?);",
            {serial_number, table, status, DbValue::date("2012-3-5"), "晚上", "张三"}))
            << db().last_error();
    }
    // Status A marks a join in force; a settlement turns it into W. The main table comes first and
    // the joined one second.
    void add_join(const std::string& serial_number, const std::string& main_table, const std::string& joined) {
        ASSERT_TRUE(db().execute(
            "insert into list_booking_desk_add ([SERIALNUM],[PACATEGORY],[SOCATEGORY],[STATUS],[BODATE],[NOONCAT]) "
            "values (?,?,?,?,?,?);",
            {serial_number, main_table, joined, "A", DbValue::date("2012-3-5"), "晚上"}))
            << db().last_error();
    }
    // The discount is always stored as 1 and the discounted amount is given on its own, so the
    // expected receivable follows from the stored discounted amount and not from a recalculation.
    void add_item(const Item& i) {
        test::add_seating_item(db(), {.serial = i.serial,
                                      .table = i.table,
                                      .status = i.status,
                                      .kind = i.kind,
                                      .waiter = "张三",
                                      .category = i.category,
                                      .name = i.name,
                                      .price = i.price,
                                      .quantity = i.quantity,
                                      .total = i.total,
                                      .discount = "1",
                                      .discounted = i.discounted});
    }
    // The stock row starts with an older serial number, so a row touched by the settlement can be
    // told by the new serial number and the cashier on it.
    void add_stock(const std::string& category, const std::string& name, const std::string& amount) {
        ASSERT_TRUE(db().execute(
            "insert into list_drinks_num ([NUMER],[CATEGORY],[DRINKNAME],[AMOUNT],[UNIT],[SERIALNUM]) "
            "values (?,?,?,?,?,?);",
            {"D" + name, category, name, DbValue::decimal(amount), "瓶", "201203010000"}))
            << db().last_error();
    }
    void add_staff(const std::string& name) {
        ASSERT_TRUE(db().execute("insert into list_maninfo ([NUMER],[MNAME]) values (?,?);", {"M" + name, name}))
            << db().last_error();
    }

    // The seating on 1号 table A01 with table A02 joined; another open seating
    // on A03; two dishes, three drinks (one returned to nothing, one without
    // stock) and fees of 12.50.
    void seed_restaurant() {
        add_table("A01", "O", serial, "");
        // A joined table carries the serial number of its main table and names that table, which
        // is how the settlement's effect on both can be checked.
        add_table("A02", "A", serial, "A01");
        add_table("A03", "O", other_serial, "");
        add_table("A04", "K", "", "");
        add_seating(serial, "A01", "O");
        add_seating(other_serial, "A03", "O");
        add_join(serial, "A01", "A02");
        // The sums used throughout: dishes 36 + 8 = 44, drinks 18 + 0 + 3 = 21, fees 12.50, so
        // gross is 77.50. Discounted, the items make 32.4 + 8 + 18 + 3 = 61.40, and with the fees
        // the receivable is 73.90.
        add_item({serial, "A01", "A", "热菜", "鱼香肉丝", "18", "2", "36", "32.4"});
        add_item({serial, "A01", "A", "凉菜", "拍黄瓜", "8", "1", "8", "8"});
        add_item({serial, "A01", "B", "啤酒", "青岛", "6", "3", "18", "18"});
        add_item({serial, "A01", "B", "啤酒", "雪花", "5", "0", "0", "0"});
        add_item({serial, "A01", "B", "饮料", "可乐", "3", "1", "3", "3"});
        add_item({other_serial, "A03", "A", "热菜", "鱼香肉丝", "18", "2", "36", "36"});
        add_stock("啤酒", "青岛", "24");
        add_stock("啤酒", "雪花", "10");
        add_staff("李四");
        add_staff("张三");
        // The waiter is deliberately none of the staff added above, and the takeaway amount abc
        // reads as nothing, so the fees are 10 + 2.5 = 12.50.
        hand_over(serial, "A01", "王五", "10", "2.5", "", "abc");
    }
    // Fees are handed over twice, as typed text in the globals and as numbers on the seating row.
    // Both must agree, because a fee changed on the row alone counts as a change made elsewhere.
    // Call it after add_seating; without a seating row the update touches nothing and only the
    // globals count.
    void hand_over(const std::string& serial_number, const std::string& table, const std::string& waiter,
                   const std::string& room, const std::string& napkin, const std::string& condiment,
                   const std::string& takeaway) {
        core::seating_serial = serial_number;
        core::seating_table = table;
        core::seating_waiter = waiter;
        core::room_fee = room;
        core::napkin_fee = napkin;
        core::condiment_fee = condiment;
        core::takeaway_amount = takeaway;
        core::checkout_done = 0;
        // The opener saves the fees on the seating as it hands them over.
        ASSERT_TRUE(db().execute(
            "update list_booking_desk set [YCOSTFEEA]=?,[ZCOSTFEEB]=?,[WCOSTFEEC]=?,[MCOSTFEED]=? where [SERIALNUM]=? "
            "and [CATEGORY]=?;",
            {DbValue::decimal(Decimal::parse(room).to_plain_text()),
             DbValue::decimal(Decimal::parse(napkin).to_plain_text()),
             DbValue::decimal(Decimal::parse(condiment).to_plain_text()),
             DbValue::decimal(Decimal::parse(takeaway).to_plain_text()), serial_number, table}))
            << db().last_error();
    }

    std::string seating_field(const std::string& serial_number, const std::string& table, const std::string& column) {
        auto rs = db().query("select [" + column + "] from list_booking_desk where [SERIALNUM]=? and [CATEGORY]=?;",
                             {serial_number, table});
        return rs->read_field(1).text();
    }
    // One text per row of the table: every column, in ID order.
    std::vector<std::string> dump(const std::string& table) {
        // Every column takes part, and the order by ID is fixed, so two dumps are equal only if no
        // row was added, removed or altered.
        std::vector<std::string> rows;
        auto rs = db().query("select * from " + table + " order by [ID];");
        for (; !rs->is_after_last(); rs->move_next()) {
            std::string row;
            for (int c = 1; c <= rs->column_count(); ++c) row += rs->read_field(c).text() + "|";
            rows.push_back(row);
        }
        return rows;
    }
    // The five tables a settlement writes: tables, seatings, joins, items and drinks stock.
    // Comparing this before and after is how a test shows that nothing was changed.
    std::vector<std::vector<std::string>> dump_service_tables() {
        return {dump("list_xedesk_cate"), dump("list_booking_desk"), dump("list_booking_desk_add"),
                dump("list_booking_desk_grd"), dump("list_drinks_num")};
    }
    std::vector<std::string> rows_of(const std::string& sql, const platform::DbParams& params = {}) {
        std::vector<std::string> rows;
        auto rs = db().query(sql, params);
        for (; !rs->is_after_last(); rs->move_next()) {
            std::string row;
            for (int c = 1; c <= rs->column_count(); ++c) row += (c > 1 ? "/" : "") + rs->read_field(c).text();
            rows.push_back(row);
        }
        return rows;
    }
    // Reads the first row found for the name and ignores the category, so it fits tests with one
    // stock row per drink.
    Decimal stock_of(const std::string& name) {
        auto rs = db().query("select [AMOUNT] from list_drinks_num where [DRINKNAME]=?;", {name});
        return Decimal::parse(rs->read_field(1).text());
    }
    // Comparing as Decimal makes 70 and 70.00 equal, so a check does not hang on how many places
    // the database returns.
    Decimal number(const std::string& text) { return Decimal::parse(text); }
    std::string cell(CheckoutWindow& w, int row, int column) {
        return platform::ss(w.总账列表框->topLevelItem(row)->text(column));
    }
};

// ---------------------------------------------------------------- bill and totals

TEST_F(CheckoutWindowTest, BillAndTotalsCountUnsettledListedItemsAndTheFees) {
    struct Case {
        const char* what;
        std::vector<Item> items;
        std::vector<std::string> fees;  // room, napkin, condiment, takeaway
        std::string gross, receivable;
        std::vector<std::string> names;  // 品名 of the bill rows
    };
    // Worked sums: 36 + 18 + 10 = 64.00 gross and 32.4 + 18 + 10 = 60.40 receivable; 0.335 + 0.67
    // = 1.005 becomes 1.01. Fees of 1 and -1 add up to 0, so no fees row appears, and the fee x
    // counts as 0. In the last case the three items left out differ from the billed one by
    // quantity 0, by table and by serial number.
    const std::vector<Case> cases = {
        {"nothing", {}, {"", "", "", ""}, "0.00", "0.00", {}},
        {"fees only", {}, {"5", "0.1", "0.2", "x"}, "5.30", "5.30", {"其他费用"}},
        {"fees cancelling out add no row", {{serial, "A01", "A", "热菜", "鱼", "9", "1", "9", "9"}},
         {"1", "-1", "", ""}, "9.00", "9.00", {"鱼"}},
        {"discounted items and fees",
         {{serial, "A01", "A", "热菜", "鱼", "18", "2", "36", "32.4"},
          {serial, "A01", "B", "啤酒", "青岛", "6", "3", "18", "18"}},
         {"10", "", "", ""}, "64.00", "60.40", {"鱼", "青岛", "其他费用"}},
        {"half a cent rounds away from zero exactly",
         {{serial, "A01", "A", "热菜", "鱼", "0.335", "1", "0.335", "0.335"},
          {serial, "A01", "A", "热菜", "汤", "0.67", "1", "0.67", "0.67"}},
         {"", "", "", ""}, "1.01", "1.01", {"鱼", "汤"}},
        {"returned, settled, cancelled-seating and other seatings' items are not billed",
         {{serial, "A01", "A", "热菜", "鱼", "9", "1", "9", "9"},
          {serial, "A01", "A", "热菜", "退", "9", "0", "0", "0"},
          {serial, "A02", "A", "热菜", "别桌", "9", "1", "9", "9"},
          {other_serial, "A01", "A", "热菜", "别单", "9", "1", "9", "9"}},
         {"", "", "", ""}, "9.00", "9.00", {"鱼"}},
    };
    for (const auto& c : cases) {
        // Only the items are cleared between rounds, as no other table is filled in this test.
        ASSERT_TRUE(db().execute("delete from list_booking_desk_grd;"));
        for (const auto& item : c.items) add_item(item);
        hand_over(serial, "A01", "张三", c.fees[0], c.fees[1], c.fees[2], c.fees[3]);
        // The window is never shown here: constructing it is enough to load the bill and to set
        // amount_due.
        test::Shown<CheckoutWindow> w;
        EXPECT_EQ(platform::ss(w.金额编辑框->text()), c.gross) << c.what;
        EXPECT_EQ(platform::ss(w.应收编辑框->text()), c.receivable) << c.what;
        EXPECT_EQ(platform::ss(w.实收编辑框->text()), c.receivable) << c.what;
        EXPECT_EQ(core::amount_due, c.receivable) << c.what;
        std::vector<std::string> names;
        for (int r = 0; r < w.总账列表框->topLevelItemCount(); ++r) names.push_back(cell(w, r, 1));
        EXPECT_EQ(names, c.names) << c.what;
        // The totals are SQL sums: they agree exactly with the rows listed
        // (the fees row carries the fees in 金额 and nothing in 折后).
        Decimal listed_gross, listed_discounted;
        for (int r = 0; r < w.总账列表框->topLevelItemCount(); ++r) {
            listed_gross += Decimal::parse(cell(w, r, 4));
            listed_discounted += Decimal::parse(cell(w, r, 5));
        }
        // The fees are added back to the discounted sum because their row leaves that column
        // empty, and an empty cell parses as 0.
        const Decimal fees = Decimal::parse(c.fees[0]) + Decimal::parse(c.fees[1]) + Decimal::parse(c.fees[2]) +
                             Decimal::parse(c.fees[3]);
        EXPECT_EQ(listed_gross.to_amount_text(), c.gross) << c.what;
        EXPECT_EQ((listed_discounted + fees).to_amount_text(), c.receivable) << c.what;
    }
}

// The bill shows its amounts whole, 折后 included, without a horizontal
// scroll bar, at the window's design size.
TEST_F(CheckoutWindowTest, TheBillShowsItsLongestAmountsWhole) {
    add_table("A01", "O", serial, "");
    add_seating(serial, "A01", "O");
    // Long values on purpose: 1234.56 x 12.5 = 15432, with a discounted amount of eight
    // characters. The second item adds negative amounts, whose sign takes room as well.
    add_item({serial, "A01", "A", "热菜", "鱼香肉丝", "1234.56", "12.5", "15432", "12345.67"});
    add_item({serial, "A01", "B", "啤酒", "青岛", "-6.5", "1", "-6.5", "-6.5"});
    hand_over(serial, "A01", "王五", "10", "2.5", "", "");
    test::Shown<CheckoutWindow> w;
    w.show();
    // The column checks look at the laid-out list, so the window must really be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_EQ(w.总账列表框->topLevelItemCount(), 3);
    test::expect_values_shown_whole(w.总账列表框);
    test::expect_column_in_view(w.总账列表框, "折后");
}

TEST_F(CheckoutWindowTest, CreationFillsTheHeaderTheBillRowsAndClearsTheHandOver) {
    seed_restaurant();
    // Leftovers of an earlier checkout. Creating the window must empty them, otherwise an old card
    // or an old payment could enter this settlement.
    core::amount_paid = "1";
    core::member_card_number = "88";
    core::member_card_balance = "500";
    core::stored_value_payment = "2";
    test::Shown<CheckoutWindow> w;
    EXPECT_EQ(w.windowTitle().toStdString(), "结账收银");
    EXPECT_EQ(w.size(), QSize(466, 350));
    EXPECT_EQ(platform::ss(w.流水编辑框->text()), serial);
    EXPECT_EQ(platform::ss(w.房桌编辑框->text()), "A01");
    EXPECT_EQ(platform::ss(w.服员组合框->currentText()), "王五");  // not a staff name, shown as handed over
    // Two entries, the staff names; 王五 stands in the edit field without being added to the list.
    ASSERT_EQ(w.服员组合框->count(), 2);
    EXPECT_GE(w.服员组合框->findText("李四"), 0);
    EXPECT_GE(w.服员组合框->findText("张三"), 0);
    EXPECT_EQ(platform::ss(w.收员编辑框->text()), "收银一");
    EXPECT_EQ(w.结帐日期框->date(), QDate(2012, 3, 5));
    EXPECT_FALSE(w.会员选择框->isChecked());
    EXPECT_EQ(platform::ss(w.金额编辑框->text()), "77.50");
    EXPECT_EQ(platform::ss(w.应收编辑框->text()), "73.90");
    EXPECT_EQ(platform::ss(w.实收编辑框->text()), "73.90");
    for (const std::string* global : {&core::amount_paid, &core::member_card_number, &core::member_card_balance,
                                      &core::stored_value_payment})
        EXPECT_EQ(*global, "");

    // Four listed items in order, then the fees row.
    ASSERT_EQ(w.总账列表框->topLevelItemCount(), 5);
    EXPECT_EQ(cell(w, 0, 0), "热菜");
    EXPECT_EQ(cell(w, 0, 1), "鱼香肉丝");
    EXPECT_EQ(number(cell(w, 0, 2)), Decimal(18));
    EXPECT_EQ(number(cell(w, 0, 3)), Decimal(2));
    EXPECT_EQ(number(cell(w, 0, 4)), Decimal(36));
    EXPECT_EQ(number(cell(w, 0, 5)), Decimal::parse("32.4"));
    EXPECT_EQ(cell(w, 3, 1), "可乐");
    EXPECT_EQ(cell(w, 4, 0), "其他");
    EXPECT_EQ(cell(w, 4, 1), "其他费用");
    // The fees row fills only the amount column. Joining the three other cells checks in one go
    // that each is empty.
    EXPECT_EQ(cell(w, 4, 4), "12.50");
    EXPECT_EQ(cell(w, 4, 2) + cell(w, 4, 3) + cell(w, 4, 5), "");
}

// ---------------------------------------------------------------- confirmation

TEST_F(CheckoutWindowTest, ConfirmingWithoutTheDataOperationRightChangesNothing) {
    seed_restaurant();
    // The type differs from full rights by a single N, so the refusal can be put down to that one
    // right.
    add_user_type("服务", "YYYNY");
    log_in_as("服务", "服务一");
    const auto before = dump_service_tables();
    test::Shown<CheckoutWindow> w;
    w.确定按钮->click();
    ASSERT_NE(ui.dialogs.last(), nullptr);
    EXPECT_EQ(ui.dialogs.last()->text, "无操作权限！");
    // The rights check comes first: neither the payment dialog nor any write may happen before it.
    EXPECT_EQ(payment().opened, 0);
    EXPECT_EQ(dump_service_tables(), before);
    EXPECT_EQ(core::checkout_done, 0);
}

TEST_F(CheckoutWindowTest, AZeroReceivedAmountAsksBeforeThePaymentDialogOpens) {
    struct Case {
        std::string received;
        bool asked;
        platform::MessageAnswer answer;
        int payment_opened;
    };
    // Empty text and abc read as 0, and so does 0.00000005, while 0.01 is a real amount and is not
    // asked about. Answering No keeps the payment dialog closed; Yes opens it.
    const std::vector<Case> cases = {
        {"0", true, platform::MessageAnswer::No, 0},
        {"", true, platform::MessageAnswer::No, 0},
        {"0.00000005", true, platform::MessageAnswer::No, 0},
        {"abc", true, platform::MessageAnswer::Yes, 1},
        {"0.01", false, platform::MessageAnswer::Yes, 1},
    };
    seed_restaurant();
    for (const auto& c : cases) {
        payment() = ScriptedPayment{};
        // Payment is refused in every round, so the seating stays open and a single seeding serves
        // all cases.
        payment().accept = false;
        ui.dialogs.clear();
        ui.dialogs.answers = {c.answer};
        test::Shown<CheckoutWindow> w;
        w.实收编辑框->setText(platform::qs(c.received));
        w.确定按钮->click();
        EXPECT_EQ(payment().opened, c.payment_opened) << c.received;
        if (c.asked) {
            ASSERT_EQ(ui.dialogs.messages.size(), 1u) << c.received;
            EXPECT_EQ(ui.dialogs.last()->title, "结帐收银");
            EXPECT_EQ(ui.dialogs.last()->text, "您好，实收金额为 0，是否继续结帐？");
            EXPECT_EQ(ui.dialogs.last()->icon, platform::MessageIcon::Information);
            EXPECT_EQ(ui.dialogs.last()->buttons, platform::MessageButtons::YesNo);
        } else {
            EXPECT_TRUE(ui.dialogs.messages.empty()) << c.received;
        }
        if (c.payment_opened) {
            // The dialog receives the text exactly as typed, abc included, not the number read
            // from it.
            EXPECT_EQ(payment().amount_due_seen, c.received);
        }
    }
}

TEST_F(CheckoutWindowTest, ACancelledPaymentKeepsTheWindowAndEveryRow) {
    seed_restaurant();
    payment().accept = false;
    const auto before = dump_service_tables();
    test::Shown<CheckoutWindow> w;
    w.show();
    w.实收编辑框->setText("70");
    w.确定按钮->click();
    EXPECT_EQ(payment().opened, 1);
    EXPECT_EQ(payment().amount_due_seen, "70");
    EXPECT_TRUE(w.isVisible());
    // A result of 0 together with a visible window means that the dialog was never closed, so the
    // cashier can go on with the amount typed.
    EXPECT_EQ(w.result(), 0);
    EXPECT_EQ(platform::ss(w.实收编辑框->text()), "70");
    EXPECT_EQ(dump_service_tables(), before);
    EXPECT_EQ(core::checkout_done, 0);
    EXPECT_TRUE(receipts.empty());
}

TEST_F(CheckoutWindowTest, TheBackButtonLeavesTheSeatingUnsettled) {
    seed_restaurant();
    const auto before = dump_service_tables();
    test::Shown<CheckoutWindow> w;
    w.show();
    // Set to 1 beforehand so that the 0 below can come only from the back button. Whoever opened
    // the checkout reads this flag to learn whether it was settled.
    core::checkout_done = 1;
    w.返回按钮->click();
    EXPECT_EQ(core::checkout_done, 0);
    EXPECT_FALSE(w.isVisible());
    // QDialog::Rejected is 0, which is also the result of a dialog not yet closed; the visibility
    // check above is what shows the closing.
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_EQ(dump_service_tables(), before);
}

TEST_F(CheckoutWindowTest, EditingStaffRefillsTheWaitersAndKeepsTheChosenName) {
    seed_restaurant();
    // Replaces the staff window by one that adds 赵六 each time it is opened, so the list grows from
    // 2 to 3 and then to 4 entries. That shows a refill on every click.
    core::register_window("StaffWindow", [this](QWidget*) { add_staff("赵六"); });
    test::Shown<CheckoutWindow> w;
    w.服员组合框->setCurrentIndex(w.服员组合框->findText("李四"));
    w.按钮1->click();
    EXPECT_EQ(w.服员组合框->count(), 3);
    EXPECT_EQ(platform::ss(w.服员组合框->currentText()), "李四");
    // A name typed by hand and absent from the list must survive the refill as well, not only a
    // chosen entry.
    w.服员组合框->setEditText("王五");
    w.按钮1->click();
    EXPECT_EQ(w.服员组合框->count(), 4);
    EXPECT_EQ(platform::ss(w.服员组合框->currentText()), "王五");
}

// ---------------------------------------------------------------- settlement

// The received amount is stored as the number the confirmation read: the
// number at the front of the text typed.
TEST_F(CheckoutWindowTest, AReceivedAmountTypedWithAUnitIsStoredAsItsNumber) {
    seed_restaurant();
    test::Shown<CheckoutWindow> w;
    w.show();
    w.实收编辑框->setText("70元");
    w.确定按钮->click();
    EXPECT_TRUE(ui.dialogs.messages.empty()) << "not taken for a zero amount";
    EXPECT_EQ(core::checkout_done, 1);
    EXPECT_EQ(number(seating_field(serial, "A01", "PAIDUP")), Decimal(70));
    // The receivable is kept apart from the received amount: typing 70 does not lower the stored
    // total of 73.9.
    EXPECT_EQ(number(seating_field(serial, "A01", "TOTALCO")), Decimal::parse("73.9"));
}

TEST_F(CheckoutWindowTest, AnAcceptedPaymentSettlesTheSeatingInOneGo) {
    seed_restaurant();
    test::Shown<CheckoutWindow> w;
    w.show();
    w.服员组合框->setCurrentIndex(w.服员组合框->findText("李四"));
    // 70 differs from the receivable of 73.90, so the checks further down can tell the two stored
    // amounts apart.
    w.实收编辑框->setText("70");
    w.确定按钮->click();

    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_EQ(core::checkout_done, 1);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_FALSE(w.isVisible());

    // Main and joined table free; the other seating's table and the free one untouched.
    EXPECT_EQ(rows_of("select [CATEGORY],[STATUS],[SERIALNUM],[PACATEGORY],[MODIFIEDER] from list_xedesk_cate "
                      "order by [ID];"),
              (std::vector<std::string>{"A01/K///收银一", "A02/K///收银一",
                                        std::string("A03/O/") + other_serial + "//", "A04/K///"}));
    // The seating settled with waiter, cashier and totals; the other one still open.
    EXPECT_EQ(seating_field(serial, "A01", "STATUS"), "W");
    EXPECT_EQ(seating_field(serial, "A01", "WAITER"), "李四");
    EXPECT_EQ(seating_field(serial, "A01", "CASHIER"), "收银一");
    // Dish and drink sums are taken before the discount, 36 + 8 and 18 + 0 + 3, whereas the total
    // below is the discounted one with the fees.
    EXPECT_EQ(number(seating_field(serial, "A01", "DISHESCO")), Decimal(44));
    EXPECT_EQ(number(seating_field(serial, "A01", "BEVERACO")), Decimal(21));
    EXPECT_EQ(number(seating_field(serial, "A01", "TOTALCO")), Decimal::parse("73.9"));
    EXPECT_EQ(number(seating_field(serial, "A01", "PAIDUP")), Decimal(70));
    EXPECT_EQ(seating_field(other_serial, "A03", "STATUS"), "O");
    // Every item of the seating settled, the returned one too; the other seating's item not.
    EXPECT_EQ(rows_of("select [BNAME],[STATUS],[CHECKOUT] from list_booking_desk_grd order by [ID];"),
              (std::vector<std::string>{"鱼香肉丝/W/Y", "拍黄瓜/W/Y", "青岛/W/Y", "雪花/W/Y", "可乐/W/Y",
                                        "鱼香肉丝/O/N"}));
    EXPECT_EQ(rows_of("select [SOCATEGORY],[STATUS] from list_booking_desk_add;"),
              (std::vector<std::string>{"A02/W"}));
    // Stock lowered by the quantities sold; a drink without stock creates no row.
    EXPECT_EQ(stock_of("青岛"), Decimal(21));
    // Nothing was sold of this drink, so its amount stays at 10, yet its row still receives the
    // serial number and the cashier because the drink is on the bill with quantity 0.
    EXPECT_EQ(stock_of("雪花"), Decimal(10));
    EXPECT_EQ(rows_of("select [DRINKNAME],[SERIALNUM],[MODIFIEDER] from list_drinks_num order by [ID];"),
              (std::vector<std::string>{std::string("青岛/") + serial + "/收银一",
                                        std::string("雪花/") + serial + "/收银一"}));

    // The receipt ran once, after the commit (another connection already saw
    // the seating settled), with the bill and the payment hand-over.
    ASSERT_EQ(receipts.size(), 1u);
    EXPECT_EQ(receipts[0].seating_status_elsewhere, "W");
    EXPECT_EQ(receipts[0].bill_rows, 5);
    EXPECT_EQ(receipts[0].received, "70");
    EXPECT_EQ(receipts[0].paid, "100.00");
    EXPECT_EQ(receipts[0].change, "26.10");
    EXPECT_EQ(core::member_card_number, "");
    EXPECT_EQ(core::member_card_balance, "");
    // The payment amounts outlive the settlement while the card data is cleared.
    EXPECT_EQ(core::amount_paid, "100.00");
    EXPECT_EQ(core::change_amount, "26.10");
}

TEST_F(CheckoutWindowTest, ADrinkSoldOnSeveralItemsLowersItsStockByAllOfThem) {
    struct Sale {
        const char* category;
        const char* name;
        const char* quantity;
    };
    struct Stock {
        const char* category;
        const char* name;
        const char* amount;
    };
    struct Case {
        const char* what;
        std::vector<Sale> sold;
        std::vector<Stock> stock;
        std::vector<std::string> amounts_after;  // every stock row, in ID order
    };
    // The quantities of one drink are summed before the stock is lowered: 1.1 + 2.2 + 0.7 = 4
    // takes 24 to 20. Category and name together identify a drink. With two stock rows of 24 and 5
    // and 3 sold, both end at 24 - 3 = 21, so the second row's own 5 plays no part. Stock may turn
    // negative: 5 - 7 = -2.
    const Case cases[] = {
        {"decimal quantities of one drink add up exactly",
         {{"啤酒", "青岛", "1.1"}, {"啤酒", "青岛", "2.2"}, {"啤酒", "青岛", "0.7"}},
         {{"啤酒", "青岛", "24"}},
         {"20"}},
        {"an item returned to nothing counts nothing; other drinks keep their stock",
         {{"啤酒", "青岛", "2"}, {"啤酒", "青岛", "0"}, {"饮料", "可乐", "3"}},
         {{"啤酒", "青岛", "24"}, {"啤酒", "雪花", "10"}, {"饮料", "可乐", "5"}},
         {"22", "10", "2"}},
        {"the same name in another category is another drink",
         {{"啤酒", "青岛", "1"}, {"饮料", "青岛", "4"}},
         {{"啤酒", "青岛", "24"}, {"饮料", "青岛", "6"}},
         {"23", "2"}},
        {"two stock rows of one drink both take the first row's amount less the sale",
         {{"啤酒", "青岛", "1"}, {"啤酒", "青岛", "2"}},
         {{"啤酒", "青岛", "24"}, {"啤酒", "青岛", "5"}},
         {"21", "21"}},
        {"the stock may go below nothing",
         {{"啤酒", "青岛", "3"}, {"啤酒", "青岛", "4"}},
         {{"啤酒", "青岛", "5"}},
         {"-2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round needs empty tables, since the amounts are read from every stock row, and
        // leftovers would shift the list.
        test::clear_tables(db());
        add_table("A01", "O", serial, "");
        add_seating(serial, "A01", "O");
        for (const Sale& sale : c.sold)
            add_item({serial, "A01", "B", sale.category, sale.name, "6", sale.quantity, "0", "0"});
        for (const Stock& stock : c.stock) add_stock(stock.category, stock.name, stock.amount);
        hand_over(serial, "A01", "张三", "0", "0", "0", "0");
        {
            test::Shown<CheckoutWindow> w;
            w.show();
            // Items and fees are all 0 here; typing 1 keeps the zero question from coming up.
            w.实收编辑框->setText("1");
            w.确定按钮->click();
            ASSERT_EQ(core::checkout_done, 1);
        }
        std::vector<std::string> amounts;
        auto rs = db().query("select [AMOUNT] from list_drinks_num order by [ID];");
        for (; !rs->is_after_last(); rs->move_next())
            amounts.push_back(number(rs->read_field(1).text()).to_plain_text());
        // Released before the next round clears the tables, so no open result stands in the way.
        rs->close_recordset();
        EXPECT_EQ(amounts, c.amounts_after);
    }
}

TEST_F(CheckoutWindowTest, AFailureInTheMiddleRollsEverythingBackAndCanBeRetried) {
    seed_restaurant();
    const auto before = dump_service_tables();
    test::Shown<CheckoutWindow> w;
    w.show();
    {
        // The stock lowering, after the tables, seating, items and joins were
        // written, fails.
        test::TableOutOfReach away(db(), "list_drinks_num");
        // The table is unreachable only inside this block. It returns when the block ends, which
        // the dump further down needs, as it reads the stock table too.
        w.确定按钮->click();
    }
    EXPECT_EQ(payment().opened, 1);
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.last()->title, "结账收银");
    EXPECT_EQ(ui.dialogs.last()->text, "您好，结账时数据库操作失败，本次结账未做任何保存，请稍后再试，谢谢！");
    EXPECT_EQ(ui.dialogs.last()->icon, platform::MessageIcon::Information);
    // The writes made ahead of the stock step are gone as well: all five tables read as before the
    // confirmation.
    EXPECT_EQ(dump_service_tables(), before);
    EXPECT_TRUE(receipts.empty());
    EXPECT_EQ(core::checkout_done, 0);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.result(), 0);

    // Confirming again once the database works settles it.
    ui.dialogs.clear();
    // The second attempt uses the same window and pays again. Stock of 21 is 24 - 3, lowered once,
    // and the single receipt belongs to this attempt.
    w.确定按钮->click();
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_EQ(core::checkout_done, 1);
    EXPECT_EQ(seating_field(serial, "A01", "STATUS"), "W");
    EXPECT_EQ(stock_of("青岛"), Decimal(21));
    EXPECT_EQ(receipts.size(), 1u);
}

TEST_F(CheckoutWindowTest, TwoWorkstationsConfirmingTheSameSeatingSettleItOnce) {
    seed_restaurant();
    // Both checkouts are open on the same seating, each on its own connection.
    test::Shown<CheckoutWindow> first;
    test::Shown<CheckoutWindow> second;
    first.show();
    second.show();
    log_in_as("管理员", "收银一");
    first.确定按钮->click();
    ASSERT_EQ(core::checkout_done, 1);
    // The state the second workstation must leave alone, down to the last column.
    const auto after_first = dump_service_tables();

    core::checkout_done = 0;
    // A different cashier, so that a second write would show in the CASHIER column, which must
    // still name the first one.
    log_in_as("管理员", "收银二");
    second.确定按钮->click();
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.last()->title, "结账收银");
    EXPECT_EQ(ui.dialogs.last()->text,
              "您好，该席桌的本次消费已在其他地方结账或已不在使用中，本次结账未做任何更改，谢谢！");
    EXPECT_EQ(dump_service_tables(), after_first);
    EXPECT_EQ(seating_field(serial, "A01", "CASHIER"), "收银一");
    EXPECT_EQ(stock_of("青岛"), Decimal(21));
    EXPECT_EQ(receipts.size(), 1u);
    EXPECT_EQ(core::checkout_done, 0);
    // Here the window closes as rejected, because there is nothing left to settle. After a
    // database failure or a changed bill it stays open for another try.
    EXPECT_FALSE(second.isVisible());
    EXPECT_EQ(second.result(), QDialog::Rejected);
}

// The bill changes on another workstation while the payment dialog is open:
// the settlement settles nothing, the cashier is told, and the window shows
// the new bill with its received amount; paying again settles that bill.
TEST_F(CheckoutWindowTest, ABillChangedElsewhereDuringPaymentSettlesNothingAndShowsTheNewBill) {
    struct Case {
        const char* what;
        // Applies the change through a connection of its own, using the same service functions as
        // a second workstation where there is one.
        std::function<void(platform::Database& other)> change;
        std::string receivable;  // of the new bill
        int rows;                // of the new bill, the fees row included
    };
    // Starting from 73.90 and 5 rows: a dish of 30 makes 103.90; a drink going from 18 to 6 makes
    // 61.90; the 3.00 drink removed makes 70.90 with 4 rows; fees of 22.50 instead of 12.50 make
    // 83.90. Joining or removing a table leaves the amount at 73.90, yet it must stop the
    // settlement too, as the tables to be freed have changed.
    const std::vector<Case> cases = {
        {"a dish ordered",
         [](platform::Database& other) { test::order_dish_elsewhere(other, serial, "热菜", "全鱼", "30"); },
         "103.90", 6},
        {"a drink returned",
         [](platform::Database& other) {
             auto rs = other.query("select [ID] from list_booking_desk_grd where [BNAME]=?;", {"青岛"});
             const long long id = std::stoll(rs->read_field(1).text());
             // The result is closed before the same connection is used for the change.
             rs->close_recordset();
             EXPECT_TRUE(service::lower_item_quantity(other, id, serial, "A01", "B", "啤酒", "青岛", "3", "1", "6", "6"));
         },
         "61.90", 5},
        {"a drink returned to nothing",
         [](platform::Database& other) {
             auto rs = other.query("select [ID] from list_booking_desk_grd where [BNAME]=?;", {"可乐"});
             const long long id = std::stoll(rs->read_field(1).text());
             rs->close_recordset();
             EXPECT_TRUE(service::lower_item_quantity(other, id, serial, "A01", "B", "饮料", "可乐", "1", "0", "0", "0"));
         },
         "70.90", 4},
        {"the fees saved anew",
         [](platform::Database& other) {
             EXPECT_TRUE(service::save_seating_fees(other, serial, "A01", "20", "2.5", "0", "0"));
         },
         "83.90", 5},
        {"a table joined",
         [](platform::Database& other) {
             EXPECT_EQ(service::join_table(other, serial, "A01", "A04", "2012-3-5", "晚上"), service::Claim::done);
         },
         "73.90", 5},
        {"a joined table removed",
         [](platform::Database& other) {
             auto rs = other.query("select [ID] from list_booking_desk_add where [SOCATEGORY]=?;", {"A02"});
             const long long id = std::stoll(rs->read_field(1).text());
             rs->close_recordset();
             EXPECT_TRUE(service::cancel_join(other, serial, "A01", "A02", id));
         },
         "73.90", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::clear_tables(db());
        seed_restaurant();
        ui.dialogs.clear();
        receipts.clear();
        payment() = ScriptedPayment{};
        platform::Database other;
        ASSERT_TRUE(other.open(test::test_connection_text())) << other.last_error();
        test::Shown<CheckoutWindow> w;
        w.show();
        ASSERT_EQ(platform::ss(w.应收编辑框->text()), "73.90");
        std::vector<std::vector<std::string>> after_change;
        // Captures the round's locals by reference, so it must be dropped before they go out of
        // scope. The dump is taken after the change, which lets the later comparison show that the
        // settlement itself wrote nothing.
        payment().while_open = [&] {
            c.change(other);
            after_change = dump_service_tables();
        };
        w.确定按钮->click();
        ASSERT_EQ(payment().opened, 1);
        ASSERT_EQ(ui.dialogs.messages.size(), 1u);
        EXPECT_EQ(ui.dialogs.last()->title, "结账收银");
        EXPECT_EQ(ui.dialogs.last()->icon, platform::MessageIcon::Information);
        EXPECT_EQ(ui.dialogs.last()->text,
                  "您好，该席桌的消费已在其他工作站变更（点单、退单、加桌或附加费用），本次结账未做任何更改。\r\n"
                  "结账单已按最新消费重新显示，请核对金额后重新收款，谢谢！");
        // Nothing settled, no receipt; the window open on the new bill.
        EXPECT_EQ(dump_service_tables(), after_change);
        EXPECT_TRUE(receipts.empty());
        EXPECT_EQ(core::checkout_done, 0);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(platform::ss(w.应收编辑框->text()), c.receivable);
        // The received amount is reset with the bill; keeping the old figure would let the cashier
        // collect the wrong sum.
        EXPECT_EQ(platform::ss(w.实收编辑框->text()), c.receivable);
        EXPECT_EQ(w.总账列表框->topLevelItemCount(), c.rows);

        // Without this the change would be made a second time during the next payment and the
        // settlement would be stopped again.
        payment().while_open = nullptr;
        w.确定按钮->click();
        ASSERT_EQ(payment().opened, 2);
        // The second payment is asked for the new receivable, which shows that the reloaded bill
        // also reached the amount handed to the dialog.
        EXPECT_EQ(payment().amount_due_seen, c.receivable);
        EXPECT_EQ(core::checkout_done, 1);
        ASSERT_EQ(receipts.size(), 1u);
        EXPECT_EQ(receipts[0].bill_rows, c.rows);
        EXPECT_EQ(seating_field(serial, "A01", "STATUS"), "W");
        EXPECT_EQ(number(seating_field(serial, "A01", "TOTALCO")), number(c.receivable));
        EXPECT_TRUE(rows_of("select [ID] from list_booking_desk_grd where [SERIALNUM]=? and [CHECKOUT]=?;",
                            {serial, "N"})
                        .empty());
        // No join may remain in force, and that includes a table joined while the payment was
        // open.
        EXPECT_TRUE(rows_of("select [ID] from list_booking_desk_add where [STATUS]=?;", {"A"}).empty());
    }
}

TEST_F(CheckoutWindowTest, ABookedSeatingWithoutItemsOrJoinsSettles) {
    // Status D is a booked table; the settlement accepts it like an open one. With no items and
    // empty fees the total is 0, which is why the zero question comes up.
    add_table("B01", "D", serial, "");
    add_seating(serial, "B01", "D");
    hand_over(serial, "B01", "张三", "", "", "", "");
    test::Shown<CheckoutWindow> w;
    w.确定按钮->click();  // zero question answered Yes
    EXPECT_EQ(payment().opened, 1);
    EXPECT_EQ(core::checkout_done, 1);
    EXPECT_EQ(seating_field(serial, "B01", "STATUS"), "W");
    EXPECT_EQ(number(seating_field(serial, "B01", "TOTALCO")), Decimal(0));
    EXPECT_EQ(rows_of("select [STATUS],[SERIALNUM] from list_xedesk_cate;"), (std::vector<std::string>{"K/"}));
    EXPECT_EQ(receipts.size(), 1u);
}

TEST_F(CheckoutWindowTest, TheSettlementPrintsTheTillReceiptWhenPrintingIsOn) {
    struct Case {
        std::string print_setting;  // possale/prinposppa; "" = key missing
        int documents;
    };
    // The missing key prints like 1 and has to come first, because the setting stays in place once
    // a round has written it.
    const std::vector<Case> cases = {{"", 1}, {"1", 1}, {"0", 0}};
    for (const auto& c : cases) {
        ASSERT_TRUE(db().execute("delete from list_xedesk_cate;"));
        ASSERT_TRUE(db().execute("delete from list_booking_desk;"));
        ASSERT_TRUE(db().execute("delete from list_booking_desk_add;"));
        ASSERT_TRUE(db().execute("delete from list_booking_desk_grd;"));
        ASSERT_TRUE(db().execute("delete from list_drinks_num;"));
        ASSERT_TRUE(db().execute("delete from list_maninfo;"));
        seed_restaurant();
        if (!c.print_setting.empty()) set_setting("possale", "prinposppa", c.print_setting);
        // Takes out the recording step from SetUp, so the regular receipt printing runs and writes
        // to the text printer below.
        service::set_receipt_printer(nullptr);
        platform::RecordingTextPrinter printer;
        platform::set_text_printer(&printer);
        test::Shown<CheckoutWindow> w;
        w.确定按钮->click();
        // The printer is a local of this round, so the global pointer to it is cleared before it
        // goes away.
        platform::set_text_printer(nullptr);
        EXPECT_EQ(core::checkout_done, 1) << c.print_setting;
        // Started and ended are both counted, so a document left open would be noticed.
        EXPECT_EQ(printer.started, c.documents) << c.print_setting;
        EXPECT_EQ(printer.ended, c.documents) << c.print_setting;
        if (c.documents == 0) continue;
        EXPECT_EQ(printer.document_name, std::string("打印-") + serial);
        std::string all;
        for (const auto& line : printer.texts()) all += line + "\n";
        // A bill row, the fees row and the captions come from the checkout; 26.10 and 100.00 are
        // the change and the paid amount of the scripted payment.
        for (const char* expected : {"热菜/鱼香肉丝", "其他/其他费用", "合计: ", "找零: ", "26.10", "100.00"})
            EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;
    }
}

}  // namespace
