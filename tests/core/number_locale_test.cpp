// Numbers are read and written with a decimal point whatever the system's
// locale. The conversions are checked with the C library switched to a
// decimal-comma locale; scripts/test.sh also runs these tests and a short
// window road with the whole program started under such a locale
// (PLATTERO_TEST_LOCALE names it then).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <clocale>
#include <cstdlib>
#include <string>

#include "backoffice/drink_purchase_window.h"
#include "core/account_set_files.h"
#include "core/database_connection.h"
#include "core/decimal.h"
#include "core/globals.h"
#include "core/login_window.h"
#include "core/shared_services.h"
#include "core/text_cipher.h"
#include "masterdata/catalogue_editor.h"
#include "masterdata/dish_admin_window.h"
#include "tests/masterdata/catalogue_test_support.h"
#include "tests/support/test_database.h"
#include "tests/support/window_test.h"

namespace {

using core::Decimal;

// The locale asked for by the test run, else the usual decimal-comma one.
std::string decimal_comma_locale() {
    const char* asked = std::getenv("PLATTERO_TEST_LOCALE");
    return asked && *asked ? asked : "de_DE.UTF-8";
}

bool run_asks_for_a_locale() {
    const char* asked = std::getenv("PLATTERO_TEST_LOCALE");
    return asked && *asked;
}

// Switches the C library's number conversions to a decimal-comma locale for
// the test and back afterwards.
class NumberTexts : public ::testing::Test {
protected:
    void SetUp() override {
        before_ = std::setlocale(LC_NUMERIC, nullptr);
        if (!std::setlocale(LC_NUMERIC, decimal_comma_locale().c_str())) {
            if (run_asks_for_a_locale()) FAIL() << "the locale " << decimal_comma_locale() << " is not installed";
            GTEST_SKIP() << "the locale " << decimal_comma_locale() << " is not installed";
        }
        ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
    }
    void TearDown() override { std::setlocale(LC_NUMERIC, before_.c_str()); }

private:
    std::string before_;
};

TEST_F(NumberTexts, ReadWithADecimalPoint) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {{"1.5", 1.5},   {" 12.5元", 12.5}, {"-2.25", -2.25}, {"1,5", 1},     {".5", 0.5},
                          {"+3.5", 3.5},  {"2.5e1", 25},     {"abc", 0},       {"0x10", 0},    {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(core::text_to_number(c.text), c.value);
        EXPECT_DOUBLE_EQ(Decimal::parse(c.text).to_double(), c.value);
        EXPECT_DOUBLE_EQ(masterdata::amount_of(c.text).to_double(), c.value);
    }
}

TEST_F(NumberTexts, WrittenWithADecimalPoint) {
    struct Case {
        double value;
        const char* amount;
        const char* plain;
    };
    const Case cases[] = {{12.5, "12.50", "12.5"}, {0.5, "0.50", "0.5"}, {-2.675, "-2.68", "-2.675"},
                          {10.0 / 24, "0.42", "0.4166666667"}, {123.891, "123.89", "123.891"}, {1234567.5, "1234567.50", "1234567.5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(core::format_amount(c.value), c.amount);
        EXPECT_EQ(Decimal::from_double(c.value).to_plain_text(), c.plain);
    }
}

TEST_F(NumberTexts, AnAccountSetsProductNumberIsReadWithADecimalPoint) {
    struct Case {
        const char* text;
        int product;
    };
    const Case cases[] = {{"5.0", core::product_access}, {"7.00", core::product_postgresql},
                          {" 4.0 ", core::product_custom}, {"5,0", core::product_mysql}};
    for (const auto& c : cases) EXPECT_EQ(core::product_from_type_text(c.text), c.product) << c.text;
}

// The test run that starts the program under a decimal-comma locale must
// really have one: the window system took it from the environment, while
// the C library's conversions were kept to the decimal point at start-up
// and the program's own default locale is Chinese (China).
TEST(NumberLocale, TheProgramStartsUnderTheLocaleOfItsEnvironment) {
    if (!run_asks_for_a_locale()) GTEST_SKIP() << "the run asks for no locale";
    EXPECT_EQ(QLocale::system().decimalPoint(), QStringLiteral(","));
    EXPECT_EQ(std::string(std::localeconv()->decimal_point), ".");
    EXPECT_EQ(QLocale().name(), QStringLiteral("zh_CN"));
}

// A short road through the windows: an account set whose product is written
// "4.0" connects at login, a dish price and a purchase quantity are read,
// stored and shown with a decimal point.
class DecimalPointRoad : public test::WindowTest {};

TEST_F(DecimalPointRoad, NumbersTravelWithADecimalPoint) {
    ASSERT_TRUE(db().execute("insert into list_user_info ([NUMER],[USERNAME],[USERPASS],[USERTYPE]) values (?,?,?,?);",
                             {"201200000000", "管理员", core::encipher_text("", core::text_cipher_key()), "管理员"}));
    ASSERT_TRUE(core::write_account_set_file(folder() + "qcf/a.qcf",
                                             {"总店", "localhost", test::test_connection_text(), "", "", "", "4.0", 0}));
    {
        test::Shown<core::LoginWindow> login;
        EXPECT_TRUE(ui.dialogs.messages.empty()) << "connected as a custom connection";
        EXPECT_EQ(core::current_database_type, core::product_custom);
        EXPECT_EQ(login.姓名组合框->count(), 1);
    }

    ASSERT_TRUE(db().execute("insert into list_dishes_cate ([NUMER],[CATEGORY]) values (?,?);", {"1", "热菜"}));
    {
        test::Shown<masterdata::DishAdminWindow> dishes;
        dishes.类别组合框->setEditText("热菜");
        dishes.菜名编辑框->setText("鱼香肉丝");
        dishes.单价编辑框->setText("12.5");
        dishes.单位组合框->setEditText("份");
        dishes.保存按钮->click();
        EXPECT_TRUE(ui.dialogs.messages.empty()) << "a price above zero";
        EXPECT_EQ(Decimal::parse(test::field_of(db(), "list_dishes", "DISHESNAME", "鱼香肉丝", "UNPRICE")),
                  Decimal::parse("12.5"));
        ASSERT_EQ(dishes.菜品超级列表框->topLevelItemCount(), 1);
        EXPECT_EQ(dishes.菜品超级列表框->topLevelItem(0)->text(1), QStringLiteral("12.5"));
    }

    ASSERT_TRUE(db().execute(
        "insert into list_drinks ([NUMER],[CATEGORY],[DRINKNAME],[UNBUY],[BIGUNIT],[UNNUBER],[UNIT]) values "
        "(?,?,?,?,?,?,?);",
        {"J001", "啤酒", "青岛啤酒", platform::DbValue::decimal("60"), "箱", platform::DbValue::decimal("12"), "瓶"}));
    test::Shown<backoffice::DrinkPurchaseWindow> purchase;
    ASSERT_EQ(purchase.酒水超级列表框->topLevelItemCount(), 1);
    purchase.酒水超级列表框->setCurrentItem(purchase.酒水超级列表框->topLevelItem(0));
    purchase.入库编辑框->setText("6");
    purchase.handle_stock_in_lost_focus();
    EXPECT_EQ(purchase.数量编辑框->text(), QStringLiteral("0.5"));
    EXPECT_EQ(purchase.金额编辑框->text(), QStringLiteral("30"));
    purchase.添加按钮->click();
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_EQ(Decimal::parse(test::field_of(db(), "list_drinks_buy", "DRINKNAME", "青岛啤酒", "MONEYSUM")),
              Decimal(30));
}

}  // namespace
