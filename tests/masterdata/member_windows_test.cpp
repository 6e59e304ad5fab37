#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "core/globals.h"
#include "core/window_registry.h"
#include "masterdata/member_grade_window.h"
#include "tests/masterdata/catalogue_test_support.h"
#include "tests/support/window_test.h"

namespace {

using masterdata::MemberGradeWindow;
using platform::DbValue;
using platform::qs;
using platform::ss;
using test::column_texts;
using test::list_column;
using test::pick_row;

// ---------------------------------------------------------------- categories and grades

class MemberGradeWindowTest : public test::WindowTest {
protected:
    void add_category(const std::string& name) {
        ASSERT_TRUE(db().execute("insert into list_member_cate ([NUMER],[CATEGORY]) values (?,?);", {"1", name}))
            << db().last_error();
    }
    void add_grade(const std::string& name, const std::string& lower, const std::string& upper) {
        ASSERT_TRUE(db().execute("insert into list_member_grad ([NUMER],[CATEGORY],[CRLOWER],[CRUPPER],[EACHSPEND],"
                                 "[COINTEG]) values (?,?,?,?,?,?);",
                                 {"1", name, DbValue::decimal(lower), DbValue::decimal(upper), DbValue::decimal("100"),
                                  DbValue::decimal("1")}))
            << db().last_error();
    }
    // "name lower upper step points" of every grade in ID order, numbers in
    // two decimals.
    std::vector<std::string> grades() {
        std::vector<std::string> rows;
        auto rs = db().query("select [CATEGORY],[CRLOWER],[CRUPPER],[EACHSPEND],[COINTEG] from list_member_grad "
                             "order by [ID];");
        for (; !rs->is_after_last(); rs->move_next()) {
            std::string row = rs->read_field("CATEGORY").text();
            for (const char* column : {"CRLOWER", "CRUPPER", "EACHSPEND", "COINTEG"})
                row += " " + core::format_amount(rs->read_field(column).number());
            rows.push_back(row);
        }
        return rows;
    }
};

TEST_F(MemberGradeWindowTest, FrameListsAndRegistration) {
    add_category("银卡会员");
    add_category("VIP");
    add_grade("二级", "1000", "4999");
    add_grade("一级", "0", "999");
    MemberGradeWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("会员分类与等级"));
    EXPECT_EQ(window.size(), QSize(487, 450));
    EXPECT_EQ(window.findChild<QPushButton*>("分类添加")->text(), QStringLiteral("添加分类(&A)"));
    EXPECT_EQ(window.findChild<QPushButton*>("分类保存")->text(), QStringLiteral("保存分类(&O)"));
    EXPECT_EQ(window.findChild<QPushButton*>("等级添加")->text(), QStringLiteral("添加等级(&A)"));
    EXPECT_EQ(window.findChild<QPushButton*>("等级保存")->text(), QStringLiteral("保存等级(&O)"));
    EXPECT_EQ(window.findChild<QPushButton*>("删除按钮"), nullptr);
    for (const char* name : {"分类编号框", "分类编辑框", "原类编辑框", "等级编号框", "等级编辑框", "原等编辑框",
                             "下限编辑框", "上限编辑框", "每消编辑框", "积分编辑框"})
        EXPECT_NE(window.findChild<QLineEdit*>(QString::fromUtf8(name)), nullptr) << name;
    // Categories by name, grades in the order they were made.
    EXPECT_EQ(list_column(window.分类超级框), (std::vector<std::string>{"VIP", "银卡会员"}));
    EXPECT_EQ(list_column(window.等级超级框), (std::vector<std::string>{"二级", "一级"}));
    EXPECT_EQ(window.等级超级框->headerItem()->text(4), QStringLiteral("积分额度"));
    EXPECT_EQ(window.下限编辑框->text(), QStringLiteral("0.00"));
    EXPECT_EQ(window.下限编辑框->alignment() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(window.分类编号框->text().size(), 12);
    EXPECT_TRUE(core::is_window_registered("MemberGradeWindow"));
}

struct GradeSaveCase {
    const char* name;
    const char* lower;
    const char* upper;
    const char* step;
    const char* points;
    const char* stored;
};

class GradeSaveCases : public MemberGradeWindowTest, public ::testing::WithParamInterface<GradeSaveCase> {};

TEST_P(GradeSaveCases, NumbersAreStoredWithTwoDecimals) {
    const GradeSaveCase& c = GetParam();
    MemberGradeWindow window;
    window.等级编辑框->setText("金卡");
    window.下限编辑框->setText(qs(c.lower));
    window.上限编辑框->setText(qs(c.upper));
    window.每消编辑框->setText(qs(c.step));
    window.积分编辑框->setText(qs(c.points));
    QTest::mouseClick(window.等级保存, Qt::LeftButton);
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_EQ(grades(), (std::vector<std::string>{std::string("金卡 ") + c.stored}));
    EXPECT_EQ(list_column(window.等级超级框), (std::vector<std::string>{"金卡"}));
    EXPECT_EQ(core::member_grade_edit_mode, 0);
    EXPECT_EQ(window.等级编辑框->text(), QString());
}

INSTANTIATE_TEST_SUITE_P(Cases, GradeSaveCases,
                         ::testing::Values(GradeSaveCase{"Whole", "1000", "4999", "100", "2",
                                                         "1000.00 4999.00 100.00 2.00"},
                                           GradeSaveCase{"EmptyCountsZero", "", " ", "50.5", "0.1",
                                                         "0.00 0.00 50.50 0.10"},
                                           GradeSaveCase{"RoundedToTwoPlaces", "0.125", "99.994", "0.005", "1",
                                                         "0.13 99.99 0.01 1.00"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct EditorCase {
    const char* name;
    bool grade;  // the grade editor, else the category editor
    const char* typed;
    const char* message;  // "" when saved
    const char* title;
};

class EditorSaveCases : public MemberGradeWindowTest, public ::testing::WithParamInterface<EditorCase> {};

TEST_P(EditorSaveCases, NameChecksOfANewRecord) {
    const EditorCase& c = GetParam();
    add_category("VIP");
    add_grade("一级", "0", "999");
    MemberGradeWindow window;
    (c.grade ? window.等级编辑框 : window.分类编辑框)->setText(qs(c.typed));
    QTest::mouseClick(c.grade ? window.等级保存 : window.分类保存, Qt::LeftButton);
    const auto names = c.grade ? column_texts(db(), "list_member_grad", "CATEGORY")
                               : column_texts(db(), "list_member_cate", "CATEGORY");
    if (std::string(c.message).empty()) {
        EXPECT_TRUE(ui.dialogs.messages.empty());
        EXPECT_EQ(names.size(), 2u);
        EXPECT_EQ(names.back(), c.typed);
    } else {
        ASSERT_EQ(ui.dialogs.messages.size(), 1u);
        EXPECT_EQ(ui.dialogs.messages[0].text, c.message);
        EXPECT_EQ(ui.dialogs.messages[0].title, c.title);
        EXPECT_EQ(names.size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditorSaveCases,
    ::testing::Values(EditorCase{"CategorySaved", false, "普通会员", "", ""},
                      EditorCase{"CategoryBlank", false, "  ", "您好，请录入分类名称，谢谢！", "分类管理"},
                      EditorCase{"CategoryTaken", false, "VIP",
                                 "您好，系统中存在相同名称的分类，不能重复添加，谢谢！", "分类管理"},
                      EditorCase{"GradeSaved", true, "二级", "", ""},
                      EditorCase{"GradeBlank", true, "", "您好，请录入等级类型，谢谢！", "等级管理"},
                      EditorCase{"GradeTaken", true, "一级", "您好，系统中存在相同名称的等级，不能重复添加，谢谢！",
                                 "等级管理"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemberGradeWindowTest, LoadedGradeIsEditedInPlaceAndRenamingChecksDuplicates) {
    add_grade("一级", "0", "999");
    add_grade("二级", "1000", "4999");
    MemberGradeWindow window;
    pick_row(window.等级超级框, "二级");
    EXPECT_EQ(core::member_grade_edit_mode, 1);
    EXPECT_EQ(window.原等编辑框->text(), QStringLiteral("二级"));
    EXPECT_EQ(core::text_to_number(ss(window.下限编辑框->text())), 1000);
    window.上限编辑框->setText("5999");
    QTest::mouseClick(window.等级保存, Qt::LeftButton);
    EXPECT_EQ(grades(), (std::vector<std::string>{"一级 0.00 999.00 100.00 1.00", "二级 1000.00 5999.00 100.00 1.00"}));

    pick_row(window.等级超级框, "二级");
    window.等级编辑框->setText("一级");
    QTest::mouseClick(window.等级保存, Qt::LeftButton);
    EXPECT_EQ(ui.dialogs.texts(),
              (std::vector<std::string>{"您好，系统中存在相同名称的等级，不能重复添加，谢谢！"}));
    EXPECT_EQ(column_texts(db(), "list_member_grad", "CATEGORY"), (std::vector<std::string>{"一级", "二级"}));
}

TEST_F(MemberGradeWindowTest, RightsOfTheTwoEditors) {
    add_category("VIP");
    add_user_type("录入", "YNNYN");  // data operations, no edit right
    log_in_as("录入");
    MemberGradeWindow window;
    window.分类编辑框->setText("新分类");
    QTest::mouseClick(window.分类保存, Qt::LeftButton);
    EXPECT_TRUE(ui.dialogs.messages.empty());
    pick_row(window.分类超级框, "VIP");
    window.分类编辑框->setText("VIP2");
    QTest::mouseClick(window.分类保存, Qt::LeftButton);
    EXPECT_EQ(ui.dialogs.texts(), (std::vector<std::string>{"无操作权限！"}));
    EXPECT_EQ(column_texts(db(), "list_member_cate", "CATEGORY"), (std::vector<std::string>{"VIP", "新分类"}));
}

TEST_F(MemberGradeWindowTest, DeleteKeyDeletesAfterYesAndLeavesMembersAlone) {
    add_category("VIP");
    add_grade("一级", "0", "999");
    ASSERT_TRUE(db().execute("insert into list_member ([NUMER],[MEMNAME],[CATEGORY],[MGRADE]) values (?,?,?,?);",
                             {"1", "张三", "VIP", "一级"}));
    MemberGradeWindow window;
    pick_row(window.等级超级框, "一级");
    ui.dialogs.answers.push_back(platform::MessageAnswer::No);
    QTest::keyClick(window.等级超级框, Qt::Key_Delete);
    EXPECT_EQ(grades().size(), 1u);
    pick_row(window.分类超级框, "VIP");
    ui.dialogs.answers.push_back(platform::MessageAnswer::Yes);
    QTest::keyClick(window.分类超级框, Qt::Key_Delete);
    ASSERT_EQ(ui.dialogs.messages.size(), 2u);
    EXPECT_EQ(ui.dialogs.messages[0].text, "您好，是否确定删除当前选中等级信息？");
    EXPECT_EQ(ui.dialogs.messages[0].title, "等级管理");
    EXPECT_EQ(ui.dialogs.messages[1].text, "您好，是否确定删除当前选中分类信息？");
    EXPECT_EQ(ui.dialogs.messages[1].icon, platform::MessageIcon::Exclamation);
    EXPECT_TRUE(column_texts(db(), "list_member_cate", "CATEGORY").empty());
    EXPECT_TRUE(list_column(window.分类超级框).empty());
    EXPECT_EQ(column_texts(db(), "list_member", "CATEGORY"), (std::vector<std::string>{"VIP"}));
}

}  // namespace
