// Dishes: the category list that filters the dish list, the warnings before
// saving without a price or a unit, and the duplicate check on category and
// name together.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "core/globals.h"
#include "masterdata/dish_admin_window.h"
#include "tests/masterdata/catalogue_test_support.h"
#include "tests/support/test_database.h"
#include "tests/support/window_test.h"

namespace {

using masterdata::DishAdminWindow;
using platform::DbValue;
using platform::MessageAnswer;

// Fixture for the dish window with two categories and two units in place. They are inserted before
// any window is built, because the window reads its category list and combo boxes when it opens.
class DishAdminWindowTest : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        for (const char* category : {"凉菜", "热菜"})
            ASSERT_TRUE(db().execute("insert into list_dishes_cate ([NUMER],[CATEGORY]) values (?,?);", {"1", category}));
        for (const char* unit : {"份", "盘"})
            ASSERT_TRUE(db().execute("insert into list_dishes_unit ([NUMER],[UNITNAME]) values (?,?);", {"1", unit}));
    }
    // All seeded dishes have the unit 份; category, name and price are what the tests vary.
    void add_dish(const std::string& category, const std::string& name, const std::string& price) {
        ASSERT_TRUE(db().execute("insert into list_dishes ([NUMER],[CATEGORY],[DISHESNAME],[UNPRICE],[UNIT]) values "
                                 "(?,?,?,?,?);",
                                 {"201101010101", category, name, DbValue::decimal(price), "份"}));
    }
    // setEditText types into the combo boxes without choosing an entry, so a test can also enter a
    // category or unit that is on no list.
    void fill(DishAdminWindow& w, const std::string& category, const std::string& name, const std::string& price,
              const std::string& unit = "份") {
        w.类别组合框->setEditText(platform::qs(category));
        w.菜名编辑框->setText(platform::qs(name));
        w.单价编辑框->setText(platform::qs(price));
        w.单位组合框->setEditText(platform::qs(unit));
    }
    // Searches by name alone and gives an empty text when there is no such dish. Where one name
    // exists in two categories, the tests read the whole column instead.
    std::string dish_field(const std::string& name, const std::string& field) {
        return test::field_of(db(), "list_dishes", "DISHESNAME", name, field);
    }
};

TEST_F(DishAdminWindowTest, OpensWithAllDishesAndTheStartValues) {
    add_dish("热菜", "鱼香肉丝", "18.5");
    add_dish("凉菜", "拍黄瓜", "8");
    test::Shown<DishAdminWindow> w;
    EXPECT_EQ(platform::ss(w.windowTitle()), "菜品管理");
    EXPECT_EQ(w.size(), QSize(800, 308));
    EXPECT_EQ(test::list_column(w.菜品类别超级列表框), (std::vector<std::string>{"凉菜", "热菜"}));
    EXPECT_EQ(test::list_column(w.菜品超级列表框, 1).size(), 2u);
    EXPECT_EQ(platform::ss(w.单价编辑框->text()), "0.00");
    // Both combo boxes start on their first entry, which for the categories is the first in sorted
    // order.
    EXPECT_EQ(platform::ss(w.类别组合框->currentText()), "凉菜");
    EXPECT_EQ(platform::ss(w.单位组合框->currentText()), "份");
    EXPECT_EQ(platform::ss(w.按钮3->text()), "返回(&C)");
}

// The price question for every price that is not above zero, with the price
// as typed after a line break; No ends the save, Yes goes on.
TEST_F(DishAdminWindowTest, WarnsAboutAPriceThatIsNotAboveZero) {
    // The price as typed, whether it brings up the question, and the number stored once the save
    // goes through. Spaces are dropped anywhere, so " 1 2 " becomes 12. Reading stops at the first
    // character that does not fit, so "1,200" gives 1 and passes, while "元12" has no number at the
    // front, gives 0 and is questioned.
    struct Case {
        const char* price;
        bool asks;
        const char* stored;
    } cases[] = {{"0.00", true, "0"}, {"0", true, "0"}, {"-5", true, "-5"}, {"abc", true, "0"},
                 {"", true, "0"},     {"12.5", false, "12.5"}, {" 1 2 ", false, "12"},
                 // The number at the front is the price that is checked and stored.
                 {"12.5元", false, "12.5"}, {"1,200", false, "1"}, {"元12", true, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        // The same category and name are used for each price, so a dish left from the previous one
        // would be refused as a duplicate.
        test::clear_tables(db());
        test::Shown<DishAdminWindow> w;
        ui.dialogs.clear();
        fill(w, "热菜", "菜", c.price);
        ui.dialogs.answers = {MessageAnswer::No};
        w.保存按钮->click();
        if (c.asks) {
            ASSERT_EQ(ui.dialogs.messages.size(), 1u);
            EXPECT_EQ(ui.dialogs.messages[0].title, "菜品管理");
            EXPECT_EQ(ui.dialogs.messages[0].text, std::string("您好，菜品单价不正常，是否继续？\r\n") + c.price);
            EXPECT_EQ(ui.dialogs.messages[0].icon, platform::MessageIcon::Exclamation);
            EXPECT_EQ(test::row_count(db(), "list_dishes"), 0);
            ui.dialogs.answers = {MessageAnswer::Yes};
            // Answering No kept the form, so a second click with Yes saves the same input.
            w.保存按钮->click();
        }
        // Compared as numbers, so the way the database writes a price, such as 0 or 0.00, does not
        // matter.
        EXPECT_DOUBLE_EQ(core::text_to_number(dish_field("菜", "UNPRICE")), core::text_to_number(c.stored));
    }
}

TEST_F(DishAdminWindowTest, YesToBothWarningsStoresTheZeroPriceAndAnEmptyUnit) {
    test::Shown<DishAdminWindow> w;
    fill(w, "热菜", "例汤", "0.00", "");
    // No answers are prepared, so both questions count as confirmed. The price is asked about
    // before the unit.
    w.保存按钮->click();
    EXPECT_EQ(ui.dialogs.texts(), (std::vector<std::string>{"您好，菜品单价不正常，是否继续？\r\n0.00",
                                                            "您好，菜品单位不正常，是否继续？"}));
    EXPECT_EQ(dish_field("例汤", "UNIT"), "");
    EXPECT_EQ(dish_field("例汤", "CATEGORY"), "热菜");

    ui.dialogs.clear();
    // The price is in order here, which leaves the unit as the one question. Its No must stop the
    // save as well.
    fill(w, "热菜", "清汤", "5", "");
    ui.dialogs.answers = {MessageAnswer::No};
    w.保存按钮->click();
    EXPECT_EQ(ui.dialogs.texts(), (std::vector<std::string>{"您好，菜品单位不正常，是否继续？"}));
    EXPECT_EQ(dish_field("清汤", "DISHESNAME"), "");
}

TEST_F(DishAdminWindowTest, MissingCategoryComesBeforeMissingName) {
    test::Shown<DishAdminWindow> w;
    // Category and name are both missing, yet one message appears per click, the category first.
    // Price and unit are valid, so no warning mixes in.
    fill(w, " ", "", "10");
    w.保存按钮->click();
    fill(w, "热菜", "  ", "10");
    w.保存按钮->click();
    EXPECT_EQ(ui.dialogs.texts(),
              (std::vector<std::string>{"您好，请选择菜品类别，谢谢！", "您好，请录入菜品名称，谢谢！"}));
}

TEST_F(DishAdminWindowTest, TheSameNameIsRefusedWithinOneCategoryOnly) {
    add_dish("热菜", "豆腐", "10");
    test::Shown<DishAdminWindow> w;
    // The same name in another category is accepted; only category and name together have to be
    // unique.
    fill(w, "凉菜", "豆腐", "6");
    w.保存按钮->click();
    EXPECT_TRUE(ui.dialogs.messages.empty());
    fill(w, "热菜", "豆腐", "6");
    w.保存按钮->click();
    EXPECT_EQ(ui.dialogs.texts(), (std::vector<std::string>{"您好，系统中存在相同名称的菜品，不能重复添加，谢谢！"}));

    // Moving the cold tofu into the hot dishes is refused as well.
    ui.dialogs.clear();
    // Filtering by category comes first because two dishes are now called 豆腐, and pick_row would
    // take whichever is listed first.
    test::pick_row(w.菜品类别超级列表框, "凉菜");
    test::pick_row(w.菜品超级列表框, "豆腐");
    EXPECT_EQ(core::dish_edit_mode, 1);
    // The category at loading is remembered, so a change of category alone, with the name
    // untouched, still triggers the duplicate check.
    EXPECT_EQ(platform::ss(w.原类编辑框->text()), "凉菜");
    w.类别组合框->setEditText("热菜");
    w.保存按钮->click();
    EXPECT_EQ(ui.dialogs.texts(), (std::vector<std::string>{"您好，系统中存在相同名称的菜品，不能重复添加，谢谢！"}));
    // In ID order: the seeded hot dish, then the cold one, which has not moved.
    EXPECT_EQ(test::column_texts(db(), "list_dishes", "CATEGORY"), (std::vector<std::string>{"热菜", "凉菜"}));
}

TEST_F(DishAdminWindowTest, AfterASaveTheListShowsTheSavedCategory) {
    add_dish("凉菜", "拍黄瓜", "8");
    add_dish("热菜", "鱼香肉丝", "18");
    test::Shown<DishAdminWindow> w;
    fill(w, "热菜", "宫保鸡丁", "22", "盘");
    w.保存按钮->click();
    // The list follows the category just saved, so 拍黄瓜 drops out. The category box for the next
    // dish does not follow it and goes back to the first entry, 凉菜.
    EXPECT_EQ(test::list_column(w.菜品超级列表框), (std::vector<std::string>{"宫保鸡丁", "鱼香肉丝"}));
    EXPECT_EQ(platform::ss(w.类别组合框->currentText()), "凉菜");
    EXPECT_EQ(dish_field("宫保鸡丁", "UNIT"), "盘");
}

TEST_F(DishAdminWindowTest, PickingACategoryFiltersAndDropsTheEdit) {
    add_dish("凉菜", "拍黄瓜", "8");
    add_dish("热菜", "鱼香肉丝", "18");
    test::Shown<DishAdminWindow> w;
    test::pick_row(w.菜品超级列表框, "鱼香肉丝");
    EXPECT_EQ(platform::ss(w.单价编辑框->text()), "18");
    EXPECT_EQ(platform::ss(w.类别组合框->currentText()), "热菜");
    // A half-finished change that has not been saved. Picking a category discards it without
    // asking, leaves edit mode and does not touch the stored dish.
    w.菜名编辑框->setText("改了一半");
    test::pick_row(w.菜品类别超级列表框, "凉菜");
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_EQ(core::dish_edit_mode, 0);
    EXPECT_TRUE(w.菜名编辑框->text().isEmpty());
    EXPECT_EQ(test::list_column(w.菜品超级列表框), (std::vector<std::string>{"拍黄瓜"}));
    EXPECT_EQ(dish_field("鱼香肉丝", "DISHESNAME"), "鱼香肉丝");
}

TEST_F(DishAdminWindowTest, ATypedCategoryOrUnitOutsideTheListsIsStoredAsTyped) {
    test::Shown<DishAdminWindow> w;
    fill(w, "主食", "米饭", "2", "碗");
    w.保存按钮->click();
    EXPECT_EQ(dish_field("米饭", "CATEGORY"), "主食");
    EXPECT_EQ(dish_field("米饭", "UNIT"), "碗");
    // The stored dish belongs to 主食, a category that is not in the list, so it must not turn up
    // under 热菜.
    test::pick_row(w.菜品类别超级列表框, "热菜");
    EXPECT_EQ(w.菜品超级列表框->topLevelItemCount(), 0);
}

TEST_F(DishAdminWindowTest, TheLookUpButtonsRefillTheirBoxes) {
    test::Shown<DishAdminWindow> w;
    // A choice other than the first, so that keeping it through the refill can be told from a
    // reset to the first entry.
    w.单位组合框->setCurrentIndex(1);  // 盘
    {
        // Takes the place of the real unit window while the block runs. The callback plays the
        // operator who adds a unit there, so the box has something new to load when the button's
        // handler continues.
        test::StandInWindow unit_window("UnitWindow", [&] {
            ASSERT_TRUE(db().execute("insert into list_dishes_unit ([NUMER],[UNITNAME]) values (?,?);", {"1", "碗"}));
        });
        w.按钮2->click();
    }
    EXPECT_EQ(w.单位组合框->count(), 3);
    EXPECT_EQ(platform::ss(w.单位组合框->currentText()), "盘");
    {
        test::StandInWindow category_window("DishCategoryWindow", [&] {
            ASSERT_TRUE(db().execute("insert into list_dishes_cate ([NUMER],[CATEGORY]) values (?,?);", {"1", "汤"}));
        });
        w.类别组合框->setCurrentIndex(1);  // 热菜
        w.按钮1->click();
    }
    EXPECT_EQ(w.类别组合框->count(), 3);
    // A new category must reach the filter list as well as the combo box.
    EXPECT_EQ(test::list_column(w.菜品类别超级列表框).size(), 3u);
    EXPECT_EQ(platform::ss(w.类别组合框->currentText()), "热菜");
}

}  // namespace
