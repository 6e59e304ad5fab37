// Staff: the plain save (the data-operation right before anything else, no
// duplicate check), the post box and its look-up button.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "core/globals.h"
#include "masterdata/staff_window.h"
#include "tests/masterdata/catalogue_test_support.h"
#include "tests/support/test_database.h"
#include "tests/support/window_test.h"

namespace {

using masterdata::StaffWindow;

// Staff names are read back from the database rather than from the window's own list, so a passing
// check means the row was really stored.
class StaffWindowTest : public test::WindowTest {
protected:
    void add_post(const std::string& name) {
        // Every post gets the number "1", so posts differ only by name here. A failed ASSERT_TRUE
        // leaves just this helper; the calling test carries on.
        ASSERT_TRUE(db().execute("insert into list_post_cate ([NUMER],[CATEGORY]) values (?,?);", {"1", name}));
    }
    void add_staff(const std::string& name, const std::string& post) {
        ASSERT_TRUE(db().execute("insert into list_maninfo ([NUMER],[MNAME],[POST]) values (?,?,?);",
                                 {"201101010101", name, post}));
    }
    std::vector<std::string> staff() { return test::column_texts(db(), "list_maninfo", "MNAME"); }
};

TEST_F(StaffWindowTest, StoresNameAndPostAndAllowsTheSameNameTwice) {
    add_post("服务员");
    add_post("厨师");
    test::Shown<StaffWindow> w;
    EXPECT_EQ(platform::ss(w.windowTitle()), "员工信息");
    EXPECT_EQ(w.size(), QSize(800, 252));
    EXPECT_FALSE(w.职位组合框->isEditable());
    EXPECT_EQ(platform::ss(w.职位组合框->currentText()), "厨师") << "the first post in name order";
    for (int i = 0; i < 2; ++i) {
        w.姓名编辑框->setText("张三");
        w.职位组合框->setCurrentIndex(1);
        w.保存按钮->click();
    }
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_EQ(staff(), (std::vector<std::string>{"张三", "张三"}));
    EXPECT_EQ(test::column_texts(db(), "list_maninfo", "POST"), (std::vector<std::string>{"服务员", "服务员"}));
    EXPECT_EQ(test::list_column(w.员工信息超级框, 1), (std::vector<std::string>{"服务员", "服务员"}));

    w.员工信息超级框->setCurrentItem(w.员工信息超级框->topLevelItem(1));
    EXPECT_EQ(core::staff_edit_mode, 1);
    w.姓名编辑框->setText("李四");
    w.保存按钮->click();
    EXPECT_EQ(staff(), (std::vector<std::string>{"张三", "李四"}));
}

TEST_F(StaffWindowTest, ChecksThePostBeforeTheName) {
    test::Shown<StaffWindow> w;
    w.保存按钮->click();
    add_post("服务员");
    test::Shown<StaffWindow> with_post;
    with_post.保存按钮->click();
    EXPECT_EQ(ui.dialogs.texts(),
              (std::vector<std::string>{"您好，请选择员工职位，谢谢！", "您好，请录入员工姓名，谢谢！"}));
    EXPECT_EQ(ui.dialogs.messages[0].title, "员工管理");
    EXPECT_TRUE(staff().empty());
}

TEST_F(StaffWindowTest, AStaffMemberWhosePostIsGoneLoadsWithoutAPost) {
    add_post("服务员");
    add_staff("王五", "领班");
    test::Shown<StaffWindow> w;
    test::pick_row(w.员工信息超级框, "王五");
    EXPECT_EQ(w.职位组合框->currentIndex(), -1);
    EXPECT_EQ(platform::ss(w.编号编辑框->text()), "201101010101");
    w.保存按钮->click();
    EXPECT_EQ(ui.dialogs.texts(), (std::vector<std::string>{"您好，请选择员工职位，谢谢！"}));
    EXPECT_EQ(test::column_texts(db(), "list_maninfo", "POST"), (std::vector<std::string>{"领班"}));
}

// Saving a new or a loaded staff member asks for the data-operation right
// first and for nothing else.
TEST_F(StaffWindowTest, RightsComeBeforeTheFieldChecks) {
    struct Case {
        const char* rights;
        bool may_save;
    } cases[] = {{"YYYNN", false}, {"NNNYN", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rights);
        test::clear_tables(db());
        ui.dialogs.clear();
        add_user_type("前台", c.rights);
        log_in_as("前台");
        add_post("服务员");
        add_staff("王五", "服务员");
        test::Shown<StaffWindow> w;
        w.保存按钮->click();  // blank name
        EXPECT_EQ(ui.dialogs.texts().at(0), c.may_save ? "您好，请录入员工姓名，谢谢！" : "无操作权限！");
        ui.dialogs.clear();
        test::pick_row(w.员工信息超级框, "王五");
        w.姓名编辑框->setText("赵六");
        w.保存按钮->click();
        EXPECT_EQ(staff(), (std::vector<std::string>{c.may_save ? "赵六" : "王五"}));
        w.员工信息超级框->setCurrentItem(w.员工信息超级框->topLevelItem(0));
        w.删除按钮->click();
        EXPECT_EQ(test::row_count(db(), "list_maninfo"), c.may_save ? 0 : 1);
    }
}

TEST_F(StaffWindowTest, ThePostButtonRefillsThePostsAndKeepsTheChosenOne) {
    add_post("服务员");
    add_post("厨师");
    test::Shown<StaffWindow> w;
    w.职位组合框->setCurrentIndex(1);  // 服务员
    {
        test::StandInWindow post_window("PostWindow", [&] { add_post("传菜员"); });
        w.按钮1->click();
    }
    EXPECT_EQ(w.职位组合框->count(), 3);
    EXPECT_EQ(platform::ss(w.职位组合框->currentText()), "服务员");
    {
        test::StandInWindow post_window("PostWindow", [&] {
            ASSERT_TRUE(db().execute("delete from list_post_cate where [CATEGORY]=?;", {"服务员"}));
        });
        w.按钮1->click();
    }
    EXPECT_EQ(w.职位组合框->count(), 2);
    EXPECT_EQ(w.职位组合框->currentIndex(), -1);
}

TEST_F(StaffWindowTest, TheReturnButtonClosesWithoutSaving) {
    add_post("服务员");
    test::Shown<StaffWindow> w;
    w.show();
    w.姓名编辑框->setText("张三");
    w.返回按钮->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(staff().empty());
    EXPECT_TRUE(ui.dialogs.messages.empty());
}

}  // namespace
