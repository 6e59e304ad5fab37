// Drinks: the purchase price per selling unit, the count that is never zero,
// the three warnings and the three small-unit boxes that show one unit.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "core/globals.h"
#include "masterdata/drink_admin_window.h"
#include "tests/masterdata/catalogue_test_support.h"
#include "tests/support/test_database.h"
#include "tests/support/window_test.h"

namespace {

using masterdata::DrinkAdminWindow;
using platform::MessageAnswer;

// The fixture inserts its two categories and two units before a test makes its window, so the
// window finds them when it fills its lists. In the unit boxes 瓶 is row 0 and 箱 is row 1, which
// the tests that call setCurrentIndex(1) rely on.
class DrinkAdminWindowTest : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        // Both rows carry NUMER "1", so the number cannot tell them apart; the tests find rows by
        // their text.
        for (const char* category : {"啤酒", "白酒"})
            ASSERT_TRUE(db().execute("insert into list_drinks_cate ([NUMER],[CATEGORY]) values (?,?);", {"1", category}));
        for (const char* unit : {"瓶", "箱"})
            ASSERT_TRUE(db().execute("insert into list_dishes_unit ([NUMER],[UNITNAME]) values (?,?);", {"1", unit}));
    }
    // Fills the boxes by code and saves nothing. Category and unit go in through setEditText,
    // which changes the text of an editable box without choosing a row. The purchase unit, 瓶盖编辑框
    // and 备注编辑框 are not touched, so a test that needs them sets them after this call.
    void fill(DrinkAdminWindow& w, const std::string& name, const std::string& buy, const std::string& count,
              const std::string& sell) {
        w.类别组合框->setEditText("啤酒");
        w.单位组合框->setEditText("瓶");
        w.酒水编辑框->setText(platform::qs(name));
        w.进价编辑框->setText(platform::qs(buy));
        w.瓶数编辑框->setText(platform::qs(count));
        w.卖价编辑框->setText(platform::qs(sell));
    }
    // Turns the stored text into a number, so a test compares amounts and not the way the database
    // writes them.
    double number_of(const std::string& name, const std::string& field) {
        return core::text_to_number(test::field_of(db(), "list_drinks", "DRINKNAME", name, field));
    }
};

TEST_F(DrinkAdminWindowTest, OpensWithItsListsAndStartValues) {
    test::Shown<DrinkAdminWindow> w;
    EXPECT_EQ(platform::ss(w.windowTitle()), "酒水管理");
    EXPECT_EQ(w.size(), QSize(850, 480));
    EXPECT_EQ(w.酒水超级列表框->columnCount(), 7);
    EXPECT_EQ(platform::ss(w.酒水超级列表框->headerItem()->text(6)), "大单位");
    EXPECT_EQ(test::list_column(w.酒水类别超级框), (std::vector<std::string>{"啤酒", "白酒"}));
    for (QLineEdit* field : {w.进价编辑框, w.瓶盖编辑框, w.卖价编辑框}) EXPECT_EQ(platform::ss(field->text()), "0.00");
    // The count divides the purchase price, so it starts at one where the money boxes start at
    // zero.
    EXPECT_EQ(platform::ss(w.瓶数编辑框->text()), "1.00");
    for (QComboBox* box : {w.进价单位框, w.单位组合框, w.瓶盖单位框, w.卖价单位框})
        EXPECT_EQ(platform::ss(box->currentText()), "瓶");
}

// The purchase price per selling unit is the purchase price divided by the
// count; a count that is not above zero becomes "1.00" without a message.
TEST_F(DrinkAdminWindowTest, WorksOutThePurchasePricePerSellingUnit) {
    // per_unit is the typed price divided by the count after correction: 10 / 24 is about 0.4167,
    // 12 with a count of 0 is 12 / 1 = 12, and "60元" with "12瓶" is 60 / 12 = 5 while the box keeps
    // "12瓶".
    struct Case {
        const char* buy;
        const char* count;
        const char* count_after;
        double per_unit;
    } cases[] = {{"10", "24", "24", 10.0 / 24},
                 {"12", "0", "1.00", 12},
                 {"12", "-3", "1.00", 12},
                 {"12", "", "1.00", 12},
                 {"12", "瓶", "1.00", 12},
                 // The numbers at the front are what is checked and stored.
                 {"60元", "12瓶", "12瓶", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.buy) + "/" + c.count);
        test::clear_tables(db());
        // The recorded messages are compared as a whole list below, so those of the previous case
        // have to go first.
        ui.dialogs.clear();
        test::Shown<DrinkAdminWindow> w;
        fill(w, "青岛", c.buy, c.count, "8");
        // Seen before the rights and the duplicate check run: refuse the save
        // through a duplicate to look at the form.
        ASSERT_TRUE(db().execute("insert into list_drinks ([NUMER],[CATEGORY],[DRINKNAME]) values (?,?,?);",
                                 {"1", "啤酒", "青岛"}));
        w.保存按钮->click();
        EXPECT_EQ(ui.dialogs.texts(),
                  (std::vector<std::string>{"您好，系统中存在相同名称的酒水，不能重复添加，谢谢！"}));
        EXPECT_EQ(platform::ss(w.瓶数编辑框->text()), c.count_after);
        // With the blocking row gone, the second click saves the same form. The count it uses is
        // the one the first click left in the box, "1.00" where "-3" was typed.
        ASSERT_TRUE(db().execute("delete from list_drinks;"));
        w.保存按钮->click();
        // 10 / 24 has no exact decimal form, so the stored value is compared within a small
        // tolerance.
        EXPECT_NEAR(number_of("青岛", "UNZEBUY"), c.per_unit, 0.0001);
        EXPECT_NEAR(number_of("青岛", "UNNUBER"), core::text_to_number(c.count_after), 0.0001);
        EXPECT_NEAR(number_of("青岛", "UNBUY"), core::text_to_number(c.buy), 0.0001);
    }
}

// Every amount is stored as the number the warnings tested: the number at the
// front of the text as typed.
TEST_F(DrinkAdminWindowTest, AmountsTypedWithAUnitAreStoredAsTheirNumbers) {
    test::Shown<DrinkAdminWindow> w;
    fill(w, "燕京", "48元", "24瓶", "6.5元/瓶");
    w.瓶盖编辑框->setText("0.5元");
    w.保存按钮->click();
    EXPECT_TRUE(ui.dialogs.messages.empty()) << "both prices are above zero";
    EXPECT_DOUBLE_EQ(number_of("燕京", "UNBUY"), 48);
    EXPECT_DOUBLE_EQ(number_of("燕京", "UNNUBER"), 24);
    EXPECT_DOUBLE_EQ(number_of("燕京", "UNSALES"), 6.5);
    EXPECT_DOUBLE_EQ(number_of("燕京", "UNGAIZ"), 0.5);
    // Derived from the leading numbers: 48 / 24 = 2. The five expected values are exact as
    // doubles, so no wider tolerance is needed.
    EXPECT_DOUBLE_EQ(number_of("燕京", "UNZEBUY"), 2);
}

TEST_F(DrinkAdminWindowTest, AsksAboutBothPricesInTurnAndTheMissingUnit) {
    test::Shown<DrinkAdminWindow> w;
    fill(w, "散装", "0.00", "1", "0.00");
    w.单位组合框->setEditText("");
    w.保存按钮->click();
    // No answer is queued, yet all three questions appear, so an unanswered question lets the save
    // go on to the next one. The two price questions repeat the typed text on a second line.
    EXPECT_EQ(ui.dialogs.texts(), (std::vector<std::string>{"您好，酒水进价不正常，是否继续？\r\n0.00",
                                                            "您好，酒水卖价不正常，是否继续？\r\n0.00",
                                                            "您好，酒水单位不正常，是否继续？"}));
    EXPECT_DOUBLE_EQ(number_of("散装", "UNSALES"), 0);
    EXPECT_EQ(test::field_of(db(), "list_drinks", "DRINKNAME", "散装", "UNIT"), "");

    // no_at is also the number of Yes answers given before the No. With 2 the queue is Yes, Yes,
    // No and three questions are expected.
    struct Case {
        int no_at;  // the question answered No
        const char* focus;
    } cases[] = {{0, "进价编辑框"}, {1, "卖价编辑框"}, {2, "单位组合框"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focus);
        ui.dialogs.clear();
        fill(w, "零售", "0", "1", "0");
        w.单位组合框->setEditText("");
        ui.dialogs.answers.clear();
        for (int i = 0; i < c.no_at; ++i) ui.dialogs.answers.push_back(MessageAnswer::Yes);
        ui.dialogs.answers.push_back(MessageAnswer::No);
        w.保存按钮->click();
        // A No ends the save at once: the questions after it are not asked, and the lookup of the
        // name below finds no row.
        EXPECT_EQ(ui.dialogs.messages.size(), static_cast<size_t>(c.no_at + 1));
        EXPECT_EQ(test::field_of(db(), "list_drinks", "DRINKNAME", "零售", "DRINKNAME"), "");
    }
}

TEST_F(DrinkAdminWindowTest, TheSmallUnitBoxesShowOneSellingUnitAndOnlyOneIsStored) {
    test::Shown<DrinkAdminWindow> w;
    // The box opens with 瓶 in it. Without clearing it the typed letters would join that text and
    // the other boxes would not read "can".
    w.瓶盖单位框->lineEdit()->clear();
    QTest::keyClicks(w.瓶盖单位框->lineEdit(), "can");
    EXPECT_EQ(platform::ss(w.单位组合框->currentText()), "can");
    EXPECT_EQ(platform::ss(w.卖价单位框->currentText()), "can");
    w.卖价单位框->setCurrentIndex(1);
    // Qt sends activated for a choice made by the user and not for setCurrentIndex, so the test
    // emits the signal itself.
    emit w.卖价单位框->activated(1);
    EXPECT_EQ(platform::ss(w.单位组合框->currentText()), "箱");
    EXPECT_EQ(platform::ss(w.瓶盖单位框->currentText()), "箱");

    // A blank purchase unit is stored as the selling unit.
    fill(w, "雪花", "30", "12", "5");
    w.单位组合框->setEditText("瓶");
    w.进价单位框->setEditText("");
    w.保存按钮->click();
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_EQ(test::field_of(db(), "list_drinks", "DRINKNAME", "雪花", "UNIT"), "瓶");
    EXPECT_EQ(test::field_of(db(), "list_drinks", "DRINKNAME", "雪花", "BIGUNIT"), "瓶");
}

TEST_F(DrinkAdminWindowTest, LoadsAllFieldsAndShowsTheSavedCategoryAfterASave) {
    test::Shown<DrinkAdminWindow> w;
    fill(w, "雪花", "30", "12", "5");
    w.进价单位框->setEditText("箱");
    w.瓶盖编辑框->setText("0.5");
    w.备注编辑框->setText("冰镇");
    w.保存按钮->click();
    EXPECT_EQ(test::list_column(w.酒水超级列表框), (std::vector<std::string>{"雪花"}));
    EXPECT_EQ(platform::ss(w.类别组合框->currentText()), "啤酒");

    test::pick_row(w.酒水超级列表框, "雪花");
    // Mode 1 means a listed drink is loaded, so the save further down changes that row instead of
    // being refused as a duplicate name.
    EXPECT_EQ(core::drink_edit_mode, 1);
    EXPECT_EQ(platform::ss(w.进价编辑框->text()), "30");
    EXPECT_EQ(platform::ss(w.瓶数编辑框->text()), "12");
    EXPECT_EQ(platform::ss(w.瓶盖编辑框->text()), "0.5");
    EXPECT_EQ(platform::ss(w.卖价编辑框->text()), "5");
    EXPECT_EQ(platform::ss(w.备注编辑框->text()), "冰镇");
    EXPECT_EQ(platform::ss(w.进价单位框->currentText()), "箱");
    for (QComboBox* box : {w.单位组合框, w.瓶盖单位框, w.卖价单位框}) EXPECT_EQ(platform::ss(box->currentText()), "瓶");
    EXPECT_EQ(platform::ss(w.原名编辑框->text()), "雪花");
    EXPECT_EQ(platform::ss(w.原类编辑框->text()), "啤酒");

    w.类别组合框->setEditText("白酒");
    w.保存按钮->click();
    EXPECT_EQ(test::field_of(db(), "list_drinks", "DRINKNAME", "雪花", "CATEGORY"), "白酒");
    EXPECT_EQ(test::list_column(w.酒水超级列表框), (std::vector<std::string>{"雪花"}));
    // The drink moved to 白酒 and the list followed it there. Picking the old category shows that no
    // copy stayed behind.
    test::pick_row(w.酒水类别超级框, "啤酒");
    EXPECT_EQ(w.酒水超级列表框->topLevelItemCount(), 0);
}

TEST_F(DrinkAdminWindowTest, TheSellingUnitButtonRefillsAllFourBoxes) {
    test::Shown<DrinkAdminWindow> w;
    // The choice is moved off the first row, so a refill that fell back to row 0 would show 瓶 and
    // fail the checks below.
    w.单位组合框->setCurrentIndex(1);  // 箱
    {
        // While this object lives, opening UnitWindow runs the lambda, which adds a unit as an
        // operator would. The braces limit the replacement to the one click.
        test::StandInWindow unit_window("UnitWindow", [&] {
            ASSERT_TRUE(db().execute("insert into list_dishes_unit ([NUMER],[UNITNAME]) values (?,?);", {"1", "听"}));
        });
        w.按钮3->click();
    }
    // Two units from SetUp and the one added by the lambda make three in each box.
    for (QComboBox* box : {w.进价单位框, w.单位组合框, w.瓶盖单位框, w.卖价单位框}) EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(platform::ss(w.单位组合框->currentText()), "箱");
    EXPECT_EQ(platform::ss(w.卖价单位框->currentText()), "箱");
}

}  // namespace
