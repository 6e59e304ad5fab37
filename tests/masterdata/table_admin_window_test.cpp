// Dining tables: only a free table is loaded, changed or deleted; a new one
// starts free.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "core/globals.h"
#include "masterdata/table_admin_window.h"
#include "tests/masterdata/catalogue_test_support.h"
#include "tests/support/seating_rows.h"
#include "tests/support/test_database.h"
#include "tests/support/window_test.h"

namespace {

using masterdata::TableAdminWindow;

class TableAdminWindowTest : public test::WindowTest {
protected:
    void add_table(const std::string& name, const std::string& status, const std::string& info = "") {
        test::add_dining_table(db(), {.name = name, .status = status, .info = info, .number = "201101010101"});
    }
    std::string status_of(const std::string& name) {
        return test::field_of(db(), "list_xedesk_cate", "CATEGORY", name, "STATUS");
    }
};

TEST_F(TableAdminWindowTest, ListsEveryTableInIdOrderAndAddsNewOnesFreeAtTheEnd) {
    add_table("B2", "O", "大厅");
    add_table("A1", "K");
    test::Shown<TableAdminWindow> w;
    EXPECT_EQ(platform::ss(w.windowTitle()), "席桌管理");
    EXPECT_EQ(w.size(), QSize(356, 326));
    EXPECT_EQ(test::list_column(w.席桌类别超级列表框), (std::vector<std::string>{"B2", "A1"}));
    EXPECT_EQ(test::list_column(w.席桌类别超级列表框, 1), (std::vector<std::string>{"大厅", ""}));

    w.席桌编辑框->setText("C3");
    w.保存按钮->click();
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_EQ(status_of("C3"), "K");
    EXPECT_EQ(test::field_of(db(), "list_xedesk_cate", "CATEGORY", "C3", "DESKINFO"), "");
    EXPECT_EQ(test::list_column(w.席桌类别超级列表框), (std::vector<std::string>{"B2", "A1", "C3"}));
}

TEST_F(TableAdminWindowTest, MissingAndDuplicateNamesWhateverTheStatus) {
    add_table("B2", "D");
    test::Shown<TableAdminWindow> w;
    w.保存按钮->click();
    w.席桌编辑框->setText("B2");
    w.保存按钮->click();
    EXPECT_EQ(ui.dialogs.texts(), (std::vector<std::string>{"您好，请录入席桌名称，谢谢！",
                                                            "您好，系统中存在相同名称的席桌，不能重复添加，谢谢！"}));
    EXPECT_EQ(ui.dialogs.messages[1].title, "席桌管理");
    EXPECT_EQ(test::row_count(db(), "list_xedesk_cate"), 1);
}

TEST_F(TableAdminWindowTest, AFreeTableCanBeRenamedAndDeleted) {
    add_table("A1", "K", "靠窗");
    test::Shown<TableAdminWindow> w;
    test::pick_row(w.席桌类别超级列表框, "A1");
    EXPECT_EQ(platform::ss(w.说明编辑框->text()), "靠窗");
    EXPECT_EQ(core::table_edit_mode, 1);
    w.席桌编辑框->setText("A9");
    w.说明编辑框->setText("");
    w.保存按钮->click();
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_EQ(test::field_of(db(), "list_xedesk_cate", "CATEGORY", "A9", "DESKINFO"), "");

    test::pick_row(w.席桌类别超级列表框, "A9");
    w.删除按钮->click();
    EXPECT_EQ(ui.dialogs.texts(), (std::vector<std::string>{"您好，是否确定删除当前选中席桌类别？"}));
    EXPECT_EQ(test::row_count(db(), "list_xedesk_cate"), 0);
    EXPECT_EQ(w.席桌类别超级列表框->topLevelItemCount(), 0);
}

TEST_F(TableAdminWindowTest, ATableThatIsNotFreeStaysAsItWasWithoutAWord) {
    for (const char* status : {"D", "O", "A"}) {
        SCOPED_TRACE(status);
        test::clear_tables(db());
        ui.dialogs.clear();
        add_table("B2", status, "包间");
        test::Shown<TableAdminWindow> w;
        test::pick_row(w.席桌类别超级列表框, "B2");
        EXPECT_EQ(core::table_edit_mode, 1);
        EXPECT_TRUE(w.席桌编辑框->text().isEmpty()) << "the row is not read";

        w.席桌编辑框->setText("B3");
        w.保存按钮->click();
        EXPECT_TRUE(ui.dialogs.messages.empty());
        EXPECT_EQ(test::column_texts(db(), "list_xedesk_cate", "CATEGORY"), (std::vector<std::string>{"B2"}));
        EXPECT_EQ(core::table_edit_mode, 0);

        test::pick_row(w.席桌类别超级列表框, "B2");
        w.删除按钮->click();
        EXPECT_EQ(ui.dialogs.messages.size(), 1u) << "only the question";
        EXPECT_EQ(test::column_texts(db(), "list_xedesk_cate", "STATUS"), (std::vector<std::string>{status}));
        EXPECT_EQ(test::list_column(w.席桌类别超级列表框), (std::vector<std::string>{"B2"}));
        EXPECT_EQ(core::table_edit_mode, 0);
    }
}

}  // namespace
