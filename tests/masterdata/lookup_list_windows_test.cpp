// The five look-up lists: each one's caption, table, list and messages.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "core/globals.h"
#include "masterdata/lookup_list_windows.h"
#include "tests/masterdata/catalogue_test_support.h"
#include "tests/support/window_test.h"

namespace {

using namespace masterdata;

// One entry describes one window. The list and field names are Qt object names for findChild, and
// edit_mode points at the global that this window must switch. title heads the empty-name notice
// and the delete question, duplicate_title the duplicate notice; the two differ for UnitWindow,
// 单位管理 against 项目单位.
struct LookupCase {
    const char* window;
    std::function<std::unique_ptr<LookupListEditor>()> make;
    const char* caption;
    const char* table;
    const char* name_column;
    const char* list_name;
    const char* field_name;
    const char* remembered_name;
    const char* column_title;
    int* edit_mode;
    const char* title;
    const char* duplicate_title;
    const char* missing;
    const char* duplicate;
    const char* question;
};

// Returns a function that makes the window, not the window itself. The table below is built before
// main runs, and a Qt widget cannot be constructed before the application object exists.
template <typename Window>
std::function<std::unique_ptr<LookupListEditor>()> maker() {
    return [] { return std::make_unique<test::Shown<Window>>(); };
}

const LookupCase cases[] = {
    {"UnitWindow", maker<UnitWindow>(), "单位", "list_dishes_unit", "UNITNAME", "菜品单位超级列表框", "单位编辑框",
     "原单编辑框", "单位", &core::units_edit_mode, "单位管理", "项目单位", "您好，请录入单位名称，谢谢！",
     "您好，系统中存在相同名称的单位，不能重复添加，谢谢！", "您好，是否确定删除当前选中单位项目？"},
    {"DishCategoryWindow", maker<DishCategoryWindow>(), "菜品类别", "list_dishes_cate", "CATEGORY", "菜品类别超级列表框",
     "类名编辑框", "原类编辑框", "类别", &core::dish_category_edit_mode, "类别管理", "类别管理",
     "您好，请录入类别名称，谢谢！", "您好，系统中存在相同名称的类别，不能重复添加，谢谢！",
     "您好，是否确定删除当前选中菜品类别？"},
    {"DrinkCategoryWindow", maker<DrinkCategoryWindow>(), "酒水类别", "list_drinks_cate", "CATEGORY",
     "酒水类别超级列表框", "类名编辑框", "原类编辑框", "类别", &core::drink_category_edit_mode, "类别管理", "类别管理",
     "您好，请录入类别名称，谢谢！", "您好，系统中存在相同名称的类别，不能重复添加，谢谢！",
     "您好，是否确定删除当前选中酒水类别？"},
    {"ExpenseCategoryWindow", maker<ExpenseCategoryWindow>(), "类别管理", "list_buyshop_cate", "CATEGORY",
     "支出类别超级列表框", "类名编辑框", "原名编辑框", "类别", &core::expense_category_edit_mode, "类别管理", "类别管理",
     "您好，请录入类别名称，谢谢！", "您好，系统中存在相同名称的类别，不能重复添加，谢谢！",
     "您好，是否确定删除当前选中支出类别？"},
    {"PostWindow", maker<PostWindow>(), "职位管理", "list_post_cate", "CATEGORY", "职位类别超级列表框", "职位编辑框",
     "原职编辑框", "职位", &core::post_edit_mode, "职位管理", "职位管理", "您好，请录入职位名称，谢谢！",
     "您好，系统中存在相同名称的职位，不能重复添加，谢谢！", "您好，是否确定删除当前选中职位类别？"},
};

class LookupListWindowsTest : public test::WindowTest {};

TEST_F(LookupListWindowsTest, EachListKeepsItsOwnTableWithItsOwnWords) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        ui.dialogs.clear();
        auto w = c.make();
        EXPECT_EQ(platform::ss(w->objectName()), c.window);
        EXPECT_EQ(platform::ss(w->windowTitle()), c.caption);
        EXPECT_EQ(w->size(), QSize(356, 326));
        // findChild gives null when no child has this name and type; the assertion below stops the
        // test before a null pointer is used.
        auto* list = w->findChild<QTreeWidget*>(c.list_name);
        auto* field = w->findChild<QLineEdit*>(c.field_name);
        auto* remembered = w->findChild<QLineEdit*>(c.remembered_name);
        ASSERT_TRUE(list && field && remembered);
        // isVisibleTo asks whether the box would show inside its window, so the answer does not
        // depend on the window being on screen.
        EXPECT_FALSE(remembered->isVisibleTo(w.get()));
        ASSERT_EQ(list->columnCount(), 1);
        EXPECT_EQ(platform::ss(list->headerItem()->text(0)), c.column_title);
        EXPECT_EQ(list->columnWidth(0), 260);
        EXPECT_EQ(w->findChild<QPushButton*>("返回按钮"), nullptr);

        // Four saves follow: an empty name, b2, a1 and a1 again. The first and last are refused,
        // which leaves two rows and two messages.
        w->保存按钮->click();
        field->setText("b2");
        w->保存按钮->click();
        field->setText("a1");
        w->保存按钮->click();
        field->setText("a1");
        w->保存按钮->click();
        EXPECT_EQ(test::column_texts(db(), c.table, c.name_column), (std::vector<std::string>{"b2", "a1"}));
        // The table gives the names in the order they were saved, b2 then a1, while the list shows
        // them sorted.
        EXPECT_EQ(test::list_column(list), (std::vector<std::string>{"a1", "b2"}));
        ASSERT_EQ(ui.dialogs.messages.size(), 2u);
        EXPECT_EQ(ui.dialogs.messages[0].title, c.title);
        EXPECT_EQ(ui.dialogs.messages[0].text, c.missing);
        EXPECT_EQ(ui.dialogs.messages[1].title, c.duplicate_title);
        EXPECT_EQ(ui.dialogs.messages[1].text, c.duplicate);

        test::pick_row(list, "a1");
        EXPECT_EQ(*c.edit_mode, 1);
        EXPECT_EQ(platform::ss(remembered->text()), "a1");
        // Clears the two notices from the saves, so the delete question is message 0.
        ui.dialogs.clear();
        w->删除按钮->click();
        ASSERT_EQ(ui.dialogs.messages.size(), 1u);
        EXPECT_EQ(ui.dialogs.messages[0].title, c.title);
        EXPECT_EQ(ui.dialogs.messages[0].text, c.question);
        // No answer was queued and the row is gone, so the unanswered question counted as Yes.
        EXPECT_EQ(test::column_texts(db(), c.table, c.name_column), (std::vector<std::string>{"b2"}));
        // Deleting the loaded entry returns the window to new-record mode; the next save would add
        // a row.
        EXPECT_EQ(*c.edit_mode, 0);
    }
}

TEST_F(LookupListWindowsTest, ListsAreOrderedByName) {
    // Inserted as b, c, a, so neither the order of insertion nor its reverse passes for the sorted
    // order.
    for (const char* name : {"b", "c", "a"})
        ASSERT_TRUE(db().execute("insert into list_post_cate ([NUMER],[CATEGORY]) values (?,?);", {"1", name}));
    test::Shown<PostWindow> w;
    EXPECT_EQ(test::list_column(w.职位类别超级列表框), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(LookupListWindowsTest, RenamingAUnitLeavesTheDishesThatUseIt) {
    ASSERT_TRUE(db().execute("insert into list_dishes_unit ([NUMER],[UNITNAME]) values (?,?);", {"1", "份"}));
    // The dish holds its unit as plain text, not as a reference to the row in the unit table.
    ASSERT_TRUE(db().execute("insert into list_dishes ([NUMER],[CATEGORY],[DISHESNAME],[UNPRICE],[UNIT]) values "
                             "(?,?,?,?,?);",
                             {"1", "热菜", "鱼香肉丝", platform::DbValue::decimal("18"), "份"}));
    test::Shown<UnitWindow> w;
    test::pick_row(w.菜品单位超级列表框, "份");
    // With 份 loaded, this save renames the unit row to 盘. The dish is expected to keep the old
    // text 份, so a rename does not spread to the dishes.
    w.单位编辑框->setText("盘");
    w.保存按钮->click();
    EXPECT_EQ(test::column_texts(db(), "list_dishes", "UNIT"), (std::vector<std::string>{"份"}));
    EXPECT_EQ(test::column_texts(db(), "list_dishes_unit", "UNITNAME"), (std::vector<std::string>{"盘"}));
}

}  // namespace
