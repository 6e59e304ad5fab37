// The member card at checkout through the real checkout window and the real
// payment dialog against the real database: the card check with its
// refusals (nothing charged), the member price under the comdiscoun setting,
// a bill paid partly by stored value and partly in cash with the member's
// counters, grade, log row and cash-back exact, a failure in the member step
// rolling the whole settlement back, a card spent elsewhere in the meantime,
// and a second workstation settling the same seating not charging the card
// again.
#include "service/checkout_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <string>
#include <vector>

#include "app/all_windows.h"
#include "core/decimal.h"
#include "core/globals.h"
#include "core/text_cipher.h"
#include "core/window_registry.h"
#include "service/payment_window.h"
#include "tests/support/seating_rows.h"
#include "tests/support/test_database.h"
#include "tests/support/window_test.h"

using core::Decimal;
using platform::DbValue;
using platform::ss;
using service::CheckoutWindow;
using service::PaymentWindow;

namespace {

constexpr const char* serial = "202612211830";
constexpr const char* card = "8001";

// How the payment dialog is answered: the real dialog, driven by its
// controls, combined way when a stored-value part is given.
struct PaymentScript {
    std::string cash;
    std::string stored;  // "" = cash alone
    int opened = 0;
};
// One shared instance, because the window registry calls the opener with a parent widget only; a
// test writes its answers here and the opener reads them. SetUp assigns a fresh PaymentScript, so
// nothing carries over from the test before.
PaymentScript& script() {
    static PaymentScript s;
    return s;
}

// Runs in place of the registered payment opener. The dialog is shown, not run in a loop of its
// own, so the clicks below follow straight on and the function returns to the checkout window once
// the pay button has been handled. The result travels back through the core globals, not through a
// return value.
void pay_through_the_dialog(QWidget* parent) {
    PaymentScript& s = script();
    ++s.opened;
    test::Shown<PaymentWindow> dialog(parent);
    dialog.show();
    if (!s.stored.empty()) {
        // The combined way has to be chosen before its stored-value part is typed. With an empty
        // stored text the dialog keeps the payment way it opened with and gets cash alone.
        dialog.销售付款单选框5->click();
        dialog.销售付款编辑框3->setText(QString::fromStdString(s.stored));
    }
    dialog.销售付款编辑框1->setText(QString::fromStdString(s.cash));
    dialog.付款按钮->click();
}

// Fixture for one open seating and one member. The payment dialog stays real and only its driving
// is scripted, while the receipt printer is replaced by a counter. Each test gets freshly seeded
// rows from SetUp.
class CheckoutMemberTest : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        // A fatal failure in the base SetUp leaves only that function, so it is checked here
        // before anything touches the database or the windows.
        if (HasFatalFailure()) return;
        // The fixed moment serves two checks: its date equals the member's expiry date, which
        // makes the seeded card valid on its last day, and date and time together appear in the
        // log row as 2026-12-21 18:30:05.
        ui.clock.moment = QDateTime(QDate(2026, 12, 21), QTime(18, 30, 5));
        log_in_as("管理员", "收银一");
        script() = PaymentScript{};
        core::register_window("PaymentWindow", pay_through_the_dialog);
        receipts = 0;
        // The callback captures the fixture, so it must not outlive it; TearDown takes it out
        // again first.
        service::set_receipt_printer([this](platform::Database&, CheckoutWindow&) { ++receipts; });
        seed();
    }
    void TearDown() override {
        service::set_receipt_printer(nullptr);
        // Puts the regular openers back over the scripted PaymentWindow one, since the registry is
        // shared by all tests in the process.
        app::register_all_windows();
        test::WindowTest::TearDown();
    }

    // Seating on A01: gross 100.00, receivable 85.20 (the dish discounted).
    // Member M001 on card 8001 in grade 普通 (0..99 points, 1 point per
    // 10), password "123", stored value 50.3, cash-back 5 from 50.
    void seed() {
        test::add_dining_table(db(), {.name = "A01", .status = "O", .serial = serial, .number = "T01"});
        exec("insert into list_booking_desk ([SERIALNUM],[CATEGORY],[STATUS],[BODATE],[NOONCAT],[WAITER]) "
             "values (?,?,?,?,?,?);",
             {serial, "A01", "O", DbValue::date("2026-12-21"), "晚上", "张三"});
        test::add_seating_item(db(), {.serial = serial,
                                      .table = "A01",
                                      .date = "2026-12-21",
                                      .waiter = "张三",
                                      .category = "热菜",
                                      .name = "全鱼",
                                      .price = "100",
                                      .quantity = "1",
                                      .total = "100",
                                      .discount = "0.852",
                                      .discounted = "85.2"});
        // The two point ranges meet without overlap, 0..99 and 100..999, so a total of 103 belongs
        // to the second grade alone. The rates differ too: 85.20 earns 8 points at 1 per 10 but
        // would earn 16 at 2 per 10, which tells which grade's rate was used.
        add_grade("普通", "0", "99", "10", "1");
        add_grade("银卡", "100", "999", "10", "2");
        // The start values are picked so that every counter moves visibly on a bill of 85.20:
        // visits 2 to 3, last points 3 to 8 (replaced, not added), total points 95 to 103,
        // consumption 1000.1 to 1085.3, and the kept remainder 0.1 + 5.2 = 5.3. The password is
        // stored enciphered, as the card check expects it.
        exec("insert into list_member ([NUMER],[MEMNAME],[CARDNUM],[TODATE],[MEMPASS],[MSTATUS],[MGRADE],"
             "[CONSUNUME],[TOTPOINT],[STOVAAMO],[TOTACONSU],[MDISCOUN],[MSPENDIN],[MCABACK],[MECENABLE],[HAVETODA],"
             "[AUTOUPAD],[MEMPOINT],[APOINTER]) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);",
             {"M001", "王会员", card, DbValue::date("2026-12-21"), core::encipher_text("123", core::text_cipher_key()),
              "正常", "普通", DbValue::decimal("2"), DbValue::decimal("95"), DbValue::decimal("50.3"),
              DbValue::decimal("1000.1"), DbValue::decimal("0.9"), DbValue::decimal("50"), DbValue::decimal("5"),
              "Y", "Y", "Y", DbValue::decimal("3"), DbValue::decimal("0.1")});
        // The seating reaches the checkout window through these globals, so they must be set
        // before a CheckoutWindow is constructed. checkout_done starts at 0 so that a 1 later can
        // only come from a settlement.
        core::seating_serial = serial;
        core::seating_table = "A01";
        core::seating_waiter = "张三";
        core::checkout_done = 0;
    }
    void add_grade(const std::string& name, const std::string& lower, const std::string& upper,
                   const std::string& each, const std::string& points) {
        exec("insert into list_member_grad ([CATEGORY],[CRLOWER],[CRUPPER],[EACHSPEND],[COINTEG]) "
             "values (?,?,?,?,?);",
             {name, DbValue::decimal(lower), DbValue::decimal(upper), DbValue::decimal(each),
              DbValue::decimal(points)});
    }
    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper; the
    // message then carries the database error and the statement.
    void exec(const std::string& sql, const platform::DbParams& params = {}) {
        ASSERT_TRUE(db().execute(sql, params)) << db().last_error() << "\n" << sql;
    }
    std::string member(const std::string& column) {
        // A column name cannot be a bound parameter, so it is joined into the text; the card
        // number is bound. Fields are read from 1 upwards.
        auto rs = db().query("select [" + column + "] from list_member where [CARDNUM]=?;", {card});
        return rs->read_field(1).text();
    }
    // Turns a result into one text per row with the columns joined by slashes, so a whole row
    // compares in one EXPECT_EQ. No rows give an empty vector, which the tests use to show that
    // nothing was logged.
    std::vector<std::string> rows_of(const std::string& sql) {
        std::vector<std::string> rows;
        auto rs = db().query(sql);
        for (; !rs->is_after_last(); rs->move_next()) {
            std::string row;
            for (int c = 1; c <= rs->column_count(); ++c) row += (c > 1 ? "/" : "") + rs->read_field(c).text();
            rows.push_back(row);
        }
        return rows;
    }
    // The seven columns a settlement may change, in this order: grade, visits, last points, total
    // points, stored value, consumption, remainder. Expected texts such as
    // 银卡/3/8/103/20.2/1085.3/5.3 depend on it, and so do the before and after comparisons.
    std::vector<std::string> member_row() {
        return rows_of("select [MGRADE],[CONSUNUME],[MEMPOINT],[TOTPOINT],[STOVAAMO],[TOTACONSU],[APOINTER] "
                       "from list_member order by [ID];");
    }
    std::string seating_status() {
        auto rs = db().query("select [STATUS] from list_booking_desk where [SERIALNUM]=?;", {serial});
        return rs->read_field(1).text();
    }
    // Ticks the member box with the card number and password answered.
    void tick_member_box(CheckoutWindow& w, std::vector<std::optional<std::string>> answers) {
        // The answers are queued and taken in the order the prompts appear, card number first and
        // password second. A nullopt entry stands for a cancelled prompt.
        for (auto& a : answers) ui.dialogs.text_answers.push_back(a);
        w.会员选择框->click();
    }

    // Needed between rounds in one test: a prompt that never came leaves its answer in the queue,
    // and the next card prompt would then receive, say, the password of the round before.
    void reset_dialogs() {
        ui.dialogs.clear();
        ui.dialogs.text_answers.clear();
        ui.dialogs.input_prompts.clear();
        ui.dialogs.input_titles.clear();
        ui.dialogs.input_masked.clear();
    }

    int receipts = 0;
};

TEST_F(CheckoutMemberTest, StoredValueAndCashPayTheBillAndTheMemberCountersAreExact) {
    test::Shown<CheckoutWindow> w;
    w.show();
    tick_member_box(w, {card, "123"});
    ASSERT_TRUE(ui.dialogs.messages.empty()) << ui.dialogs.last()->text;
    // Asserted before the lists are indexed. Two prompts mean that the card number was accepted
    // and the password was asked for.
    ASSERT_EQ(ui.dialogs.input_prompts.size(), 2u);
    EXPECT_EQ(ui.dialogs.input_titles[0], "会员信息");
    EXPECT_EQ(ui.dialogs.input_prompts[0], "请输入会员卡号：");
    EXPECT_FALSE(ui.dialogs.input_masked[0]);
    EXPECT_EQ(ui.dialogs.input_titles[1], "会员密码");
    EXPECT_EQ(ui.dialogs.input_prompts[1], "请输入会员密码");
    EXPECT_TRUE(ui.dialogs.input_masked[1]);
    EXPECT_TRUE(w.会员选择框->isChecked());
    EXPECT_EQ(core::member_card_number, card);
    EXPECT_EQ(core::member_card_balance, "50.3");
    // 100.00 x 0.9 = 90.00 is above the receivable 85.20: the lower is taken.
    EXPECT_EQ(ss(w.实收编辑框->text()), "85.20");

    // 30.10 from the card, 60 in cash: 4.90 change.
    script().stored = "30.10";
    // 30.10 + 60 = 90.10 against 85.20 due leaves 4.90, so the change comes out of both parts
    // together.
    script().cash = "60";
    w.确定按钮->click();
    ASSERT_EQ(script().opened, 1);
    EXPECT_EQ(core::checkout_done, 1);
    EXPECT_EQ(core::change_amount, "4.90");
    EXPECT_EQ(seating_status(), "W");
    EXPECT_EQ(receipts, 1);

    // 85.2 at 10 per point: 8 points, 5.2 kept; 95 + 8 = 103 points moves
    // the member into 银卡; 50.3 - 30.1 = 20.2 left on the card.
    EXPECT_EQ(member_row(), (std::vector<std::string>{"银卡/3/8/103/20.2/1085.3/5.3"}));
    // The log holds the whole amount of 85.2, not just the 30.10 taken from the card, together
    // with the cash-back, the cashier logged in and the time of the test clock.
    EXPECT_EQ(rows_of("select [NUMER],[MEMNAME],[CARDNUM],[SERIALNUM],[MAMOUNT],[MCABACK],[CREATER],[CREATETIME] "
                      "from list_member_grd;"),
              (std::vector<std::string>{std::string("M001/王会员/8001/") + serial +
                                        "/85.2/5/收银一/2026-12-21 18:30:05"}));
    // 85.20 reaches the threshold of 50 once: 5.00 back.
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.last()->title, "会员返现");
    // The cash-back is announced and logged only. It is not booked onto the card, whose balance is
    // exactly 50.3 - 30.1 = 20.2.
    EXPECT_EQ(ui.dialogs.last()->text, "当前会员消费返现金额：5.00");
    // The card is forgotten after the settlement, so the next checkout cannot charge it without a
    // new check.
    EXPECT_EQ(core::member_card_number, "");
    EXPECT_EQ(core::member_card_balance, "");
}

TEST_F(CheckoutMemberTest, ARefusedCardIsUntickedAndNothingIsCharged) {
    struct Case {
        const char* name;
        const char* change;  // applied to the member before the check; "" none
        std::vector<std::optional<std::string>> answers;
        const char* message;  // "" none
        size_t inputs;
    };
    // The input count shows where the check stopped: 1 is before the password prompt, 2 is after
    // it. Card number and password are compared exactly, so a trailing space refuses. A cancelled
    // or blank card number ends without a message, whereas a cancelled password is reported as a
    // wrong one.
    const std::vector<Case> cases = {
        {"unknown card", "", {"9999"}, "此会员卡所属会员不存在，不能作为消费使用，谢谢！", 1},
        {"card number differs by a space", "", {"8001 "}, "此会员卡所属会员不存在，不能作为消费使用，谢谢！", 1},
        {"card not enabled", "update list_member set [MECENABLE]='N';", {card},
         "此会员卡还没有被启用，暂时不能作为消费使用，谢谢！", 1},
        {"member not normal", "update list_member set [MSTATUS]='挂失';", {card},
         "此会员卡所属会员状态不正常，暂时不能作为消费使用，谢谢！", 1},
        {"expired yesterday", "update list_member set [TODATE]=?;", {card},
         "此会员卡所属会员已过期，暂时不能作为消费使用，谢谢！", 1},
        {"wrong password", "", {card, "1234"}, "此会员卡所属会员密码输入不正确，暂时不能作为消费使用，谢谢！", 2},
        {"password differs by a space", "", {card, "123 "},
         "此会员卡所属会员密码输入不正确，暂时不能作为消费使用，谢谢！", 2},
        {"password cancelled", "", {card, std::nullopt},
         "此会员卡所属会员密码输入不正确，暂时不能作为消费使用，谢谢！", 2},
        {"card number cancelled", "", {std::nullopt}, "", 1},
        {"card number blank", "", {"   "}, "", 1},
    };
    const auto before = member_row();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_dialogs();
        // Every round starts from a member who would pass, so the refusal is due to that round's
        // change or answers alone. The date is the clock's own day, which is still valid; the
        // expired case moves it back to 2026-12-20.
        exec("update list_member set [MECENABLE]='Y',[MSTATUS]='正常',[TODATE]=?;", {DbValue::date("2026-12-21")});
        // This is the one change that needs a bound date, so it is recognised by its text; the
        // other non-empty changes run without parameters.
        if (std::string(c.change) == "update list_member set [TODATE]=?;")
            exec(c.change, {DbValue::date("2026-12-20")});
        else if (*c.change)
            exec(c.change);
        // Leftovers from an earlier card: they must be gone after a refusal, otherwise the payment
        // could still draw on that card.
        core::member_card_number = "stale";
        core::member_card_balance = "stale";
        test::Shown<CheckoutWindow> w;
        w.show();
        w.实收编辑框->setText("85.20");
        tick_member_box(w, c.answers);
        EXPECT_EQ(ui.dialogs.input_prompts.size(), c.inputs);
        if (*c.message) {
            ASSERT_EQ(ui.dialogs.messages.size(), 1u);
            EXPECT_EQ(ui.dialogs.last()->text, c.message);
            EXPECT_EQ(ui.dialogs.last()->title, "Mirvane餐饮");
            EXPECT_EQ(ui.dialogs.last()->icon, platform::MessageIcon::Information);
        } else {
            EXPECT_TRUE(ui.dialogs.messages.empty());
        }
        EXPECT_FALSE(w.会员选择框->isChecked());
        EXPECT_EQ(core::member_card_number, "");
        EXPECT_EQ(core::member_card_balance, "");
        EXPECT_EQ(ss(w.实收编辑框->text()), "85.20");
    }

    // Settling after a refused card charges nothing and logs nothing.
    exec("update list_member set [MECENABLE]='Y',[MSTATUS]='正常';");
    reset_dialogs();
    test::Shown<CheckoutWindow> w;
    w.show();
    // After the refusal the window is settled as for a guest without a card: the script's stored
    // part is still empty, so 85.20 is paid in cash.
    tick_member_box(w, {card, "bad"});
    script().cash = "85.20";
    w.确定按钮->click();
    EXPECT_EQ(core::checkout_done, 1);
    // The snapshot was taken before the loop. It still compares, because the loop changed the
    // enabled flag, the status and the expiry date, and none of these is among the columns of
    // member_row.
    EXPECT_EQ(member_row(), before);
    EXPECT_TRUE(rows_of("select [ID] from list_member_grd;").empty());
}

TEST_F(CheckoutMemberTest, CardsWithoutPasswordOrExpiryDateAreAcceptedWithoutAsking) {
    struct Case {
        const char* name;
        std::string password;  // plain, enciphered before storing; "" = empty column
        const char* has_to_date;
        const char* to_date;
        size_t inputs;
    };
    const Case cases[] = {
        {"empty password", "", "Y", "2026-12-21", 1},
        {"password of spaces", "   ", "Y", "2026-12-21", 1},
        {"no expiry date kept", "123", "N", "2020-1-1", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_dialogs();
        // An empty password is stored as an empty column, while three spaces are enciphered first;
        // both count as having no password, so one prompt is enough. In the third case HAVETODA is
        // N, so the date of 2020 is ignored, and the password is asked for as usual.
        exec("update list_member set [MEMPASS]=?,[HAVETODA]=?,[TODATE]=?;",
             {c.password.empty() ? std::string() : core::encipher_text(c.password, core::text_cipher_key()),
              c.has_to_date, DbValue::date(c.to_date)});
        test::Shown<CheckoutWindow> w;
        w.show();
        // The password answer is queued in every round, even when no prompt takes it, so the
        // prompt count is what tells whether it was asked.
        tick_member_box(w, {card, "123"});
        EXPECT_EQ(ui.dialogs.input_prompts.size(), c.inputs);
        EXPECT_TRUE(ui.dialogs.messages.empty());
        EXPECT_TRUE(w.会员选择框->isChecked());
        EXPECT_EQ(core::member_card_number, card);
    }
}

TEST_F(CheckoutMemberTest, TheMemberPriceFollowsTheSettingAndTheFactor) {
    struct Case {
        const char* comdiscoun;  // nullptr: key missing
        const char* factor;      // nullptr: column empty
        const char* received;
    };
    // Gross is 100.00 and receivable 85.20. With the setting at 1 or missing, the lower of factor
    // price and receivable is taken: 0.9 gives 85.20, 0.8 gives 80.00. With 0 the factor price
    // stands even when higher, 90.00. The text 1.00000001 still counts as 1, and abc acts like 0.
    // An empty factor counts as 0, so the price is 0.00.
    const Case cases[] = {
        {nullptr, "0.9", "85.20"}, {"1", "0.8", "80.00"}, {"0", "0.9", "90.00"},
        {"1.00000001", "0.9", "85.20"}, {"abc", "0.9", "90.00"}, {"1", nullptr, "0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.comdiscoun ? c.comdiscoun : "(missing)") + " " + (c.factor ? c.factor : "(empty)"));
        reset_dialogs();
        // A null entry leaves the setting as it is, so the missing-key case has to stay first in
        // the table; any later round would find the value of the round before.
        if (c.comdiscoun) set_setting("codrinkset", "comdiscoun", c.comdiscoun);
        if (c.factor)
            exec("update list_member set [MDISCOUN]=?;", {DbValue::decimal(c.factor)});
        else
            exec("update list_member set [MDISCOUN]=null;");
        test::Shown<CheckoutWindow> w;
        w.show();
        tick_member_box(w, {card, "123"});
        EXPECT_EQ(ss(w.实收编辑框->text()), c.received);
        // Unticking keeps the member price but forgets the card.
        w.会员选择框->click();
        EXPECT_EQ(ss(w.实收编辑框->text()), c.received);
        EXPECT_EQ(core::member_card_number, "");
        EXPECT_EQ(core::member_card_balance, "");
    }
}

TEST_F(CheckoutMemberTest, AFailedMemberStepLeavesTheSeatingOpenAndTheCardUncharged) {
    const auto before = member_row();
    test::Shown<CheckoutWindow> w;
    w.show();
    tick_member_box(w, {card, "123"});
    script().stored = "30.10";
    script().cash = "60";
    // The log table is away: the member's counters were already written in
    // the transaction when its insert fails.
    test::TableOutOfReach away(db(), "list_member_grd");
    // Without this check a table that stayed in place would let the settlement succeed and the
    // failure path would go untested.
    ASSERT_TRUE(away.moved());
    w.确定按钮->click();
    // The table must be back before the rows are read and before the second confirmation.
    ASSERT_TRUE(away.restore());

    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.last()->title, "结账收银");
    EXPECT_EQ(ui.dialogs.last()->text,
              "您好，会员卡数据更新失败，本次结账未做任何保存（会员卡也未扣款），请稍后再试，谢谢！");
    EXPECT_EQ(core::checkout_done, 0);
    EXPECT_EQ(seating_status(), "O");
    EXPECT_EQ(member_row(), before);
    EXPECT_EQ(receipts, 0);
    EXPECT_TRUE(w.isVisible());

    // Confirming again once the database works settles and charges once.
    reset_dialogs();
    // The same window is used without ticking the box again: the rollback keeps the checked card,
    // so the second attempt charges it. The balance of 20.2 shows that the first attempt's 30.10
    // was not taken as well.
    w.确定按钮->click();
    EXPECT_EQ(core::checkout_done, 1);
    EXPECT_EQ(member("STOVAAMO"), "20.2");
    EXPECT_EQ(rows_of("select [CARDNUM] from list_member_grd;").size(), 1u);
}

TEST_F(CheckoutMemberTest, ACardSpentElsewhereMeanwhileIsNotDrivenBelowZero) {
    test::Shown<CheckoutWindow> w;
    w.show();
    tick_member_box(w, {card, "123"});
    // Another workstation spends the card after the check.
    exec("update list_member set [STOVAAMO]=?;", {DbValue::decimal("20")});
    // Taken after the other workstation's spending, so equality shows that this checkout wrote
    // nothing of its own.
    const auto before = member_row();
    script().stored = "30.10";
    script().cash = "60";
    w.确定按钮->click();
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    // The payment dialog let 30.10 pass because the balance remembered at the check was 50.3. The
    // settlement looks at the stored balance again, finds 20.00 and refuses.
    EXPECT_EQ(ui.dialogs.last()->text,
              "您好，该会员卡的储值余额（20.00）已不足以支付储值卡付款金额，本次结账未做任何保存，请重新付款，谢谢！");
    EXPECT_EQ(core::checkout_done, 0);
    EXPECT_EQ(seating_status(), "O");
    EXPECT_EQ(member_row(), before);
    EXPECT_TRUE(rows_of("select [ID] from list_member_grd;").empty());
}

TEST_F(CheckoutMemberTest, ASecondWorkstationSettlingTheSameSeatingDoesNotChargeTheCardAgain) {
    // No cash-back at this threshold: the log shows 0.00 and no message.
    exec("update list_member set [MSPENDIN]=?;", {DbValue::decimal("100")});
    test::Shown<CheckoutWindow> first;
    // Both windows are built before the first box is ticked, since creating a checkout window
    // clears the remembered card number and balance.
    test::Shown<CheckoutWindow> second;
    first.show();
    second.show();
    tick_member_box(first, {card, "123"});
    script().stored = "30.10";
    script().cash = "60";
    first.确定按钮->click();
    ASSERT_EQ(core::checkout_done, 1);
    EXPECT_TRUE(ui.dialogs.messages.empty());
    // Kept for the comparison after the second attempt: any further charge, visit or point would
    // show up in this row.
    const auto after_first = member_row();
    EXPECT_EQ(after_first, (std::vector<std::string>{"银卡/3/8/103/20.2/1085.3/5.3"}));
    EXPECT_EQ(rows_of("select [MCABACK] from list_member_grd;"), (std::vector<std::string>{"0"}));

    core::checkout_done = 0;
    tick_member_box(second, {card, "123"});
    // 20 + 65.20 = 85.20, and 20 is within the 20.2 left on the card. The payment itself is
    // therefore in order, and the refusal comes from the seating being settled already.
    script().stored = "20";
    script().cash = "65.20";
    second.确定按钮->click();
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.last()->text,
              "您好，该席桌的本次消费已在其他地方结账或已不在使用中，本次结账未做任何更改，谢谢！");
    EXPECT_EQ(member_row(), after_first);
    EXPECT_EQ(rows_of("select [MCABACK] from list_member_grd;").size(), 1u);
}

TEST_F(CheckoutMemberTest, ByCardAloneTheCardPaysTheAmountDue) {
    test::Shown<CheckoutWindow> w;
    w.show();
    tick_member_box(w, {card, "123"});
    // Replaces the fixture's opener for this test: the third payment way is chosen and no amount
    // is typed, so the dialog has to take the amount due by itself. The later confirmation uses it
    // too.
    core::register_window("PaymentWindow", [](QWidget* parent) {
        test::Shown<PaymentWindow> dialog(parent);
        dialog.show();
        dialog.销售付款单选框3->click();
        dialog.付款按钮->click();
    });
    w.确定按钮->click();
    // 85.2 is above the 50.3 on the card: the dialog refuses, nothing settles.
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    // 50.3 - 85.2 = -34.9. The refusal happens inside the dialog, so the checkout gets no accepted
    // payment and leaves the seating open.
    EXPECT_EQ(ui.dialogs.last()->text, "当前储值卡金额小于储值卡付款金额！差额为：-34.9");
    EXPECT_EQ(core::checkout_done, 0);
    EXPECT_EQ(seating_status(), "O");
    EXPECT_EQ(member("STOVAAMO"), "50.3");

    exec("update list_member set [STOVAAMO]=?;", {DbValue::decimal("100")});
    reset_dialogs();
    test::Shown<CheckoutWindow> again;
    again.show();
    // The card is checked again so that the new balance of 100 is the one remembered; the
    // settlement then leaves 100 - 85.2 = 14.8.
    tick_member_box(again, {card, "123"});
    again.确定按钮->click();
    EXPECT_EQ(core::checkout_done, 1);
    EXPECT_EQ(seating_status(), "W");
    EXPECT_EQ(member("STOVAAMO"), "14.8");
}

}  // namespace
