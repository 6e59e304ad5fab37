// The catalogue editor pattern in depth, through the unit list: new rows,
// the duplicate check, editing a loaded row, deleting, the rights it checks
// and what a failed statement leaves behind.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "core/globals.h"
#include "masterdata/lookup_list_windows.h"
#include "tests/masterdata/catalogue_test_support.h"
#include "tests/support/test_database.h"
#include "tests/support/window_test.h"

namespace {

using masterdata::UnitWindow;
using platform::MessageAnswer;
using platform::MessageIcon;

// Fixture for the unit window on list_dishes_unit. The helpers write and read that table with
// plain SQL, so what the window claims in its list and boxes is checked against what is really
// stored.
class CatalogueEditorTest : public test::WindowTest {
protected:
    // Seeded rows carry the fixed number 201101010101, which keeps them apart from rows numbered
    // by the window. A failed ASSERT here leaves this helper but not the calling test, which goes
    // on without the row.
    void add_unit(const std::string& name) {
        ASSERT_TRUE(db().execute("insert into list_dishes_unit ([NUMER],[UNITNAME]) values (?,?);",
                                 {"201101010101", name}))
            << db().last_error();
    }
    // The names come in ID order, that is in the order of insertion, whereas the list on screen is
    // sorted. The two can therefore differ for the same rows.
    std::vector<std::string> units() { return test::column_texts(db(), "list_dishes_unit", "UNITNAME"); }
    // Touches the name box alone. The number and the remembered original name stay as the window
    // set them, so the same helper adds a unit or rewrites the loaded one, depending on the edit
    // mode. click() runs the handler before it returns, so results can be checked at once.
    void type_and_save(UnitWindow& w, const std::string& name) {
        w.单位编辑框->setText(platform::qs(name));
        w.保存按钮->click();
    }
    // A live reference, not a copy: messages pile up across several clicks until
    // ui.dialogs.clear() is called.
    const std::vector<test::ShownMessage>& shown() { return ui.dialogs.messages; }
};

TEST_F(CatalogueEditorTest, OpensWithTheSortedListAndANewRecord) {
    add_unit("瓶");
    add_unit("份");
    // The mode is a global that outlives a window. It starts at 1 here so that the 0 expected
    // below shows that opening resets it.
    core::units_edit_mode = 1;
    test::Shown<UnitWindow> w;
    EXPECT_EQ(platform::ss(w.windowTitle()), "单位");
    EXPECT_EQ(w.size(), QSize(356, 326));
    EXPECT_EQ(test::list_column(w.菜品单位超级列表框), (std::vector<std::string>{"份", "瓶"}));
    EXPECT_EQ(platform::ss(w.菜品单位超级列表框->headerItem()->text(0)), "单位");
    EXPECT_EQ(w.菜品单位超级列表框->currentItem(), nullptr);
    EXPECT_EQ(core::units_edit_mode, 0);
    // The number is the date followed by minutes and seconds, without the hour: 201203050709 reads
    // 2012-03-05, minute 07, second 09.
    EXPECT_EQ(platform::ss(w.编号编辑框->text()), "201203050709");
    EXPECT_FALSE(w.编号编辑框->isVisibleTo(&w));
    EXPECT_TRUE(shown().empty());
}

TEST_F(CatalogueEditorTest, AddStoresTheNameAsTypedWithItsStampsAndResets) {
    test::Shown<UnitWindow> w;
    // The clock moves after the window has opened, which separates the two moments. The row keeps
    // the number given at opening, CREATETIME takes the moment of saving, and the number for the
    // next record comes from the new time: 2013-04-06 09:08:07 gives 201304060807.
    ui.clock.moment = QDateTime(QDate(2013, 4, 6), QTime(9, 8, 7));
    type_and_save(w, " 例 ");
    // The streamed text is evaluated only when the assertion fails, and then the list has a front
    // element.
    ASSERT_TRUE(shown().empty()) << shown().front().text;
    EXPECT_EQ(units(), (std::vector<std::string>{" 例 "}));
    EXPECT_EQ(test::field_of(db(), "list_dishes_unit", "UNITNAME", " 例 ", "NUMER"), "201203050709");
    EXPECT_EQ(test::field_of(db(), "list_dishes_unit", "UNITNAME", " 例 ", "CREATER"), "管理员");
    EXPECT_EQ(test::field_of(db(), "list_dishes_unit", "UNITNAME", " 例 ", "CREATETIME"), "2013-04-06 09:08:07");
    EXPECT_EQ(test::list_column(w.菜品单位超级列表框), (std::vector<std::string>{" 例 "}));
    EXPECT_EQ(w.菜品单位超级列表框->currentItem(), nullptr);
    EXPECT_TRUE(w.单位编辑框->text().isEmpty());
    EXPECT_EQ(platform::ss(w.编号编辑框->text()), "201304060807");
    EXPECT_EQ(core::units_edit_mode, 0);
}

TEST_F(CatalogueEditorTest, ABlankNumberFieldGetsAFreshNumber) {
    test::Shown<UnitWindow> w;
    // Spaces count as no number. The save has to fill in a new one instead of storing them, and as
    // the clock has not moved it equals the one from opening.
    w.编号编辑框->setText("   ");
    type_and_save(w, "盘");
    EXPECT_EQ(test::field_of(db(), "list_dishes_unit", "UNITNAME", "盘", "NUMER"), "201203050709");
}

TEST_F(CatalogueEditorTest, RefusesMissingAndDuplicateNames) {
    add_unit("份");
    struct Case {
        const char* typed;
        const char* title;
        const char* text;
    } cases[] = {
        {"", "单位管理", "您好，请录入单位名称，谢谢！"},
        {"    ", "单位管理", "您好，请录入单位名称，谢谢！"},
        {"份", "项目单位", "您好，系统中存在相同名称的单位，不能重复添加，谢谢！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        test::Shown<UnitWindow> w;
        // Cleared after the window is built, so the single message counted below can come only
        // from the save.
        ui.dialogs.clear();
        type_and_save(w, c.typed);
        ASSERT_EQ(shown().size(), 1u);
        EXPECT_EQ(shown()[0].title, c.title);
        EXPECT_EQ(shown()[0].text, c.text);
        EXPECT_EQ(shown()[0].icon, MessageIcon::Information);
        EXPECT_EQ(platform::ss(w.单位编辑框->text()), c.typed) << "the form keeps what was typed";
        EXPECT_EQ(units(), (std::vector<std::string>{"份"}));
    }
}

TEST_F(CatalogueEditorTest, LeadingSpacesMakeAnotherName) {
    add_unit("份");
    test::Shown<UnitWindow> w;
    // The duplicate check compares the name with its leading spaces, so "  份" does not collide
    // with "份" and both rows remain.
    type_and_save(w, "  份");
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(units(), (std::vector<std::string>{"份", "  份"}));
}

TEST_F(CatalogueEditorTest, LoadingARowEntersEditModeAndSavingRewritesIt) {
    add_unit("份");
    add_unit("瓶");
    test::Shown<UnitWindow> w;
    // Making the row current is enough to load it; no further click or button is involved.
    test::pick_row(w.菜品单位超级列表框, "瓶");
    EXPECT_EQ(core::units_edit_mode, 1);
    EXPECT_EQ(platform::ss(w.单位编辑框->text()), "瓶");
    // The original name is kept beside the editable one, so a save can tell an unchanged name from
    // a rename.
    EXPECT_EQ(platform::ss(w.原单编辑框->text()), "瓶");
    EXPECT_EQ(platform::ss(w.编号编辑框->text()), "201101010101");

    // The same name again: no duplicate check (it would find the row itself).
    ui.clock.moment = QDateTime(QDate(2014, 1, 2), QTime(3, 4, 5));
    // In edit mode a number that is not blank is written as it stands, so the row's number can be
    // changed by hand.
    w.编号编辑框->setText("999");
    w.保存按钮->click();
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(test::field_of(db(), "list_dishes_unit", "UNITNAME", "瓶", "NUMER"), "999");
    EXPECT_EQ(test::field_of(db(), "list_dishes_unit", "UNITNAME", "瓶", "MODIFIEDER"), "管理员");
    EXPECT_EQ(test::field_of(db(), "list_dishes_unit", "UNITNAME", "瓶", "MODIFIETIME"), "2014-01-02 03:04:05");
    // A successful save leaves edit mode, which is why the row has to be picked again before the
    // rename below. Without that, the next save would add a new unit.
    EXPECT_EQ(core::units_edit_mode, 0);

    // A rename reaches only the loaded row.
    test::pick_row(w.菜品单位超级列表框, "瓶");
    type_and_save(w, "支");
    EXPECT_EQ(units(), (std::vector<std::string>{"份", "支"}));
    EXPECT_EQ(test::list_column(w.菜品单位超级列表框), (std::vector<std::string>{"份", "支"}));

    // A rename onto another row's name is refused.
    test::pick_row(w.菜品单位超级列表框, "支");
    // Unlike saving the unchanged name, this changes 支 to a name that another row holds, so the
    // check runs. The refusal keeps edit mode, and the operator can correct the name and save
    // again.
    type_and_save(w, "份");
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, "您好，系统中存在相同名称的单位，不能重复添加，谢谢！");
    EXPECT_EQ(units(), (std::vector<std::string>{"份", "支"}));
    EXPECT_EQ(core::units_edit_mode, 1);
}

TEST_F(CatalogueEditorTest, RowsWithTheSameNameAreToldApartByTheirId) {
    add_unit("份");
    add_unit("份");
    test::Shown<UnitWindow> w;
    // Chosen by position, because pick_row stops at the first row with a matching text. The two
    // rows share the number as well, so neither name nor number could single out the second one; a
    // wider update would turn both into 碗.
    w.菜品单位超级列表框->setCurrentItem(w.菜品单位超级列表框->topLevelItem(1));
    type_and_save(w, "碗");
    EXPECT_EQ(units(), (std::vector<std::string>{"份", "碗"}));
}

TEST_F(CatalogueEditorTest, DeleteAsksAndOnlyYesRemovesTheRow) {
    add_unit("份");
    add_unit("瓶");
    test::Shown<UnitWindow> w;
    test::pick_row(w.菜品单位超级列表框, "份");
    // Sets the answer the next question will get. After No, the row must still be loaded with its
    // name in the box.
    ui.dialogs.answers = {MessageAnswer::No};
    w.删除按钮->click();
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].title, "单位管理");
    EXPECT_EQ(shown()[0].text, "您好，是否确定删除当前选中单位项目？");
    EXPECT_EQ(shown()[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(shown()[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(units(), (std::vector<std::string>{"份", "瓶"}));
    EXPECT_EQ(core::units_edit_mode, 1);
    EXPECT_EQ(platform::ss(w.单位编辑框->text()), "份");

    ui.dialogs.answers = {MessageAnswer::Yes};
    // No new pick is needed, since the refusal left the row current. After Yes the window returns
    // to a blank new record with nothing selected.
    w.删除按钮->click();
    EXPECT_EQ(units(), (std::vector<std::string>{"瓶"}));
    EXPECT_EQ(test::list_column(w.菜品单位超级列表框), (std::vector<std::string>{"瓶"}));
    EXPECT_EQ(w.菜品单位超级列表框->currentItem(), nullptr);
    EXPECT_EQ(core::units_edit_mode, 0);
    EXPECT_TRUE(w.单位编辑框->text().isEmpty());
}

TEST_F(CatalogueEditorTest, TheDeleteKeyDeletesAndNothingHappensWithoutACurrentRow) {
    add_unit("份");
    test::Shown<UnitWindow> w;
    // With no current row, the button and the key must both stop before the question, not after
    // it.
    w.删除按钮->click();
    QTest::keyClick(w.菜品单位超级列表框, Qt::Key_Delete);
    EXPECT_TRUE(shown().empty());

    test::pick_row(w.菜品单位超级列表框, "份");
    // No answer is set here and the row still goes: a question without a prepared answer counts as
    // confirmed in these tests.
    QTest::keyClick(w.菜品单位超级列表框, Qt::Key_Delete);
    EXPECT_EQ(shown().size(), 1u);
    EXPECT_TRUE(units().empty());
    EXPECT_EQ(w.菜品单位超级列表框->topLevelItemCount(), 0);
}

TEST_F(CatalogueEditorTest, ARowDeletedElsewhereStillLeavesTheList) {
    add_unit("份");
    test::Shown<UnitWindow> w;
    test::pick_row(w.菜品单位超级列表框, "份");
    // Removes the row behind the window's back while it is still listed and loaded. The window's
    // own delete then matches nothing, which is not reported as a failure, because the row is gone
    // as the operator wanted.
    ASSERT_TRUE(db().execute("delete from list_dishes_unit;"));
    w.删除按钮->click();
    EXPECT_EQ(shown().size(), 1u) << "only the question";
    EXPECT_EQ(w.菜品单位超级列表框->topLevelItemCount(), 0);
}

// A type with Edit but without DataOperation can change loaded rows but can
// neither add nor delete; a type with DataOperation but without Edit can add
// and delete but cannot change a loaded row.
TEST_F(CatalogueEditorTest, RightsByOperation) {
    struct Case {
        // One letter per right. The first two cases differ in the second and fourth letters: the
        // second goes with changing a loaded row, the fourth with adding and deleting.
        const char* rights;
        bool may_add, may_edit, may_delete;
    } cases[] = {
        {"YYYNN", false, true, false},
        {"YNYYN", true, false, true},
        {"NNNNN", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rights);
        // Each case starts from empty tables, then adds the user type, logs in with it and seeds
        // two units, all before the window opens. Leftover rows would upset the count of 3 or 2
        // below.
        test::clear_tables(db());
        add_user_type("收银员", c.rights);
        log_in_as("收银员");
        add_unit("份");
        add_unit("瓶");
        test::Shown<UnitWindow> w;
        // Tells whether the latest message was the refusal and then empties the messages, so each
        // call judges just the step before it. A second call for the same step would return false.
        const auto refused = [&] {
            const bool was = !shown().empty() && shown().back().text == "无操作权限！";
            if (was) EXPECT_EQ(shown().back().title, "Mirvane餐饮");
            ui.dialogs.clear();
            return was;
        };

        type_and_save(w, "盒");
        EXPECT_EQ(refused(), !c.may_add);
        // Two seeded units, plus 盒 when adding is allowed.
        EXPECT_EQ(test::row_count(db(), "list_dishes_unit"), c.may_add ? 3 : 2);
        if (!c.may_add) {
            EXPECT_EQ(platform::ss(w.单位编辑框->text()), "盒");
            EXPECT_EQ(core::units_edit_mode, 0);
        }

        test::pick_row(w.菜品单位超级列表框, "瓶");
        type_and_save(w, "支");
        EXPECT_EQ(refused(), !c.may_edit);
        // Looks the row up by its new name, so an empty text means that no row was renamed.
        EXPECT_EQ(test::field_of(db(), "list_dishes_unit", "UNITNAME", "支", "UNITNAME"), c.may_edit ? "支" : "");

        test::pick_row(w.菜品单位超级列表框, "份");
        ui.dialogs.answers = {MessageAnswer::Yes};
        w.删除按钮->click();
        // Not done through refused(), because that would clear the messages before they are
        // counted. Exactly one is expected either way: the question when deleting is allowed, the
        // refusal when it is not.
        const bool delete_refused = !shown().empty() && shown().front().text == "无操作权限！";
        EXPECT_EQ(delete_refused, !c.may_delete);
        EXPECT_EQ(shown().size(), 1u) << "a refusal asks no question";
        ui.dialogs.clear();
        EXPECT_EQ(test::field_of(db(), "list_dishes_unit", "UNITNAME", "份", "UNITNAME"), c.may_delete ? "" : "份");
    }
}

TEST_F(CatalogueEditorTest, AFailedInsertKeepsTheFormAndTellsTheOperator) {
    add_unit("份");
    test::Shown<UnitWindow> w;
    w.单位编辑框->setText("盘");
    // Kept so that the failed save can be shown not to have used up or replaced the number; a
    // retry would go out with the same one.
    const std::string number = platform::ss(w.编号编辑框->text());
    {
        // The table is unavailable only while this object lives. The inner block ends that before
        // units() reads the table again.
        test::TableOutOfReach away(db(), "list_dishes_unit");
        w.保存按钮->click();
    }
    ASSERT_FALSE(shown().empty());
    EXPECT_EQ(shown().back().title, "单位管理");
    EXPECT_EQ(shown().back().text, "您好，保存失败：单位未能写入数据库，请稍后再试，谢谢！");
    EXPECT_EQ(platform::ss(w.单位编辑框->text()), "盘");
    EXPECT_EQ(platform::ss(w.编号编辑框->text()), number);
    EXPECT_EQ(core::units_edit_mode, 0);
    EXPECT_EQ(test::list_column(w.菜品单位超级列表框), (std::vector<std::string>{"份"}));
    EXPECT_EQ(units(), (std::vector<std::string>{"份"}));
}

TEST_F(CatalogueEditorTest, AFailedUpdateOrDeleteKeepsTheFormAndTheList) {
    add_unit("份");
    add_unit("瓶");
    test::Shown<UnitWindow> w;
    test::pick_row(w.菜品单位超级列表框, "瓶");
    w.单位编辑框->setText("支");
    {
        // Both the update and the delete fail inside this one block, and the failed save must
        // leave the row loaded for the delete that follows.
        test::TableOutOfReach away(db(), "list_dishes_unit");
        w.保存按钮->click();
        ASSERT_FALSE(shown().empty());
        EXPECT_EQ(shown().back().text, "您好，保存失败：单位未能写入数据库，请稍后再试，谢谢！");
        EXPECT_EQ(platform::ss(w.单位编辑框->text()), "支");
        EXPECT_EQ(core::units_edit_mode, 1);
        ASSERT_NE(w.菜品单位超级列表框->currentItem(), nullptr);
        // The list still shows the stored name, not the typed 支, so it does not pretend that the
        // rename took place.
        EXPECT_EQ(platform::ss(w.菜品单位超级列表框->currentItem()->text(0)), "瓶");

        ui.dialogs.clear();
        ui.dialogs.answers = {MessageAnswer::Yes};
        w.删除按钮->click();
        // The confirmed question comes first and the failure second.
        ASSERT_EQ(shown().size(), 2u);
        EXPECT_EQ(shown()[1].title, "单位管理");
        EXPECT_EQ(shown()[1].text, "您好，删除失败：当前选中单位未能从数据库中删除，请稍后再试，谢谢！");
        // This reads the widget and works while the table is away. The check of the stored rows
        // has to wait until the block has ended.
        EXPECT_EQ(test::list_column(w.菜品单位超级列表框), (std::vector<std::string>{"份", "瓶"}));
        EXPECT_EQ(core::units_edit_mode, 1);
    }
    EXPECT_EQ(units(), (std::vector<std::string>{"份", "瓶"}));
}

TEST_F(CatalogueEditorTest, SavingARowThatVanishedElsewhereIsNotTakenForSaved) {
    add_unit("份");
    test::Shown<UnitWindow> w;
    test::pick_row(w.菜品单位超级列表框, "份");
    ASSERT_TRUE(db().execute("delete from list_dishes_unit;"));
    // An update that matches no row is still a successful statement, so success alone does not
    // prove a save. The window has to notice that nothing was changed, keep the form and edit
    // mode, and not insert 两 as a new row.
    type_and_save(w, "两");
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, "您好，保存失败：当前单位已被删除或更名，请重新选择后再保存，谢谢！");
    EXPECT_EQ(platform::ss(w.单位编辑框->text()), "两");
    EXPECT_EQ(core::units_edit_mode, 1);
    EXPECT_TRUE(units().empty());
}

}  // namespace
