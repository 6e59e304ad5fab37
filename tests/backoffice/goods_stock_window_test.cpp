// The goods store: movements in and out change one stock row per goods
// number and name and are kept as movement rows; the movements of a chosen
// stock row; printing; the look-up buttons; refused entries.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "backoffice/goods_stock_window.h"
#include "core/globals.h"
#include "core/shared_services.h"
#include "core/window_registry.h"
#include "masterdata/catalogue_windows.h"
#include "tests/masterdata/catalogue_test_support.h"
#include "tests/support/window_test.h"

namespace {

using backoffice::GoodsStockWindow;

// What the opener saw on the last print. The two texts are copies, but grid points into the window
// under test, so compare it only while that window is alive.
struct Printed {
    int opened = 0;
    std::string title, subtitle;
    QTreeWidget* grid = nullptr;
};
// Lives outside the fixture and so outlasts a test; SetUp clears it, otherwise a count left by one
// test would add to the next one's.
Printed printed;
// Takes the place of the report print window. The window under test fills the core report values
// and then calls the opener, so they are read here, at the moment of opening.
void record_print(QWidget*) {
    ++printed.opened;
    printed.title = core::report_title;
    printed.subtitle = core::report_subtitle;
    printed.grid = core::report_source_grid;
}

class GoodsStockWindowTest : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        printed = {};
        core::set_report_print_opener(&record_print);
        add_goods("1001", "大米");
        add_goods("1002", "食用油");
        // The units go in against their name order, so the check for "a袋" as the first entry
        // cannot be met by insertion order.
        add_unit("b桶");
        add_unit("a袋");
    }
    void TearDown() override {
        core::set_report_print_opener(nullptr);
        test::WindowTest::TearDown();
    }
    void add_goods(const std::string& number, const std::string& name) {
        // The goods are kept in list_buyshop_cate, the table the purchase expense window also
        // takes its categories from. A failed ASSERT here leaves only this helper; the test runs
        // on.
        ASSERT_TRUE(db().execute("insert into list_buyshop_cate ([NUMER],[CATEGORY]) values (?,?);", {number, name}));
    }
    void add_unit(const std::string& name) {
        ASSERT_TRUE(db().execute("insert into list_dishes_unit ([NUMER],[UNITNAME]) values (?,?);", {"1", name}));
    }
    // Chooses a goods item as the operator does (the item-selected event).
    static void choose_goods(GoodsStockWindow& w, const std::string& name) {
        const int index = w.货品组合框->findText(platform::qs(name));
        ASSERT_GE(index, 0);
        w.货品组合框->setCurrentIndex(index);
        // setCurrentIndex does not send activated, which Qt keeps for a choice by the user, so the
        // event is sent by hand.
        emit w.货品组合框->activated(index);
    }
    // The sign of quantity makes the movement: "5" comes in, "-2" goes out. With choose false the
    // name is only typed into the box, with no item-selected event.
    static void register_movement(GoodsStockWindow& w, const std::string& goods, const std::string& quantity,
                                  bool choose = true) {
        if (choose)
            choose_goods(w, goods);
        else
            w.货品组合框->setEditText(platform::qs(goods));
        w.数量编辑框->setText(platform::qs(quantity));
        // The remark carries the quantity, so a stock row shows which movement wrote it last.
        w.备注编辑框->setText(platform::qs("备注" + quantity));
        w.添加按钮->click();
    }
    // Stock rows as "number name amount unit remark".
    std::vector<std::string> stock() {
        std::vector<std::string> rows;
        auto rs = db().query("select * from list_shopgi_num order by [ID];");
        for (; !rs->is_after_last(); rs->move_next())
            rows.push_back(rs->read_field("NUMER").text() + " " + rs->read_field("SHOPNAME").text() + " " +
                           core::format_amount(rs->read_field("AMOUNT").number()) + " " + rs->read_field("UNIT").text() +
                           " " + rs->read_field("REMARK").text());
        return rows;
    }
    // Movements as "date number name in out unit".
    std::vector<std::string> movements() {
        std::vector<std::string> rows;
        auto rs = db().query("select * from list_shopgi_num_grd order by [ID];");
        for (; !rs->is_after_last(); rs->move_next())
            rows.push_back(rs->read_field("SERIDATE").text() + " " + rs->read_field("NUMER").text() + " " +
                           rs->read_field("SHOPNAME").text() + " " +
                           core::format_amount(rs->read_field("INAMOUNT").number()) + " " +
                           core::format_amount(rs->read_field("OUTAMOUNT").number()) + " " +
                           rs->read_field("UNIT").text());
        return rows;
    }
};

TEST_F(GoodsStockWindowTest, OpensWithItsListsAndAnEmptyEntry) {
    test::Shown<GoodsStockWindow> w;
    EXPECT_EQ(platform::ss(w.windowTitle()), "货品出入库");
    EXPECT_EQ(w.size(), QSize(680, 490));
    EXPECT_EQ(test::list_column(w.货品库存超级框, 0).size(), 0u);
    EXPECT_EQ(w.货品组合框->count(), 2);
    EXPECT_EQ(w.货品组合框->currentIndex(), -1);
    EXPECT_EQ(platform::ss(w.数量单位框->currentText()), "a袋") << "first unit in name order";
    EXPECT_EQ(platform::ss(w.数量编辑框->text()), "0.00");
    EXPECT_FALSE(w.编号编辑框->isEnabled());
    choose_goods(w, "食用油");
    EXPECT_EQ(platform::ss(w.编号编辑框->text()), "1002");
}

// 大米 comes in with 5 and goes out with -2: one stock row of 3.00 with the last remark, but two
// movement rows. An outgoing amount keeps its minus sign in the out column and leaves 0.00 in the
// in column.
TEST_F(GoodsStockWindowTest, MovementsInAndOutChangeTheStockRowAndAreKept) {
    test::Shown<GoodsStockWindow> w;
    register_movement(w, "大米", "5");
    register_movement(w, "大米", "-2");
    register_movement(w, "食用油", "-4");
    register_movement(w, "食用油", "-1.005");
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_EQ(stock(), (std::vector<std::string>{"1001 大米 3.00 a袋 备注-2", "1002 食用油 -1.01 a袋 备注-1.005"}));
    EXPECT_EQ(movements(), (std::vector<std::string>{"2012-3-5 1001 大米 5.00 0.00 a袋", "2012-3-5 1001 大米 0.00 -2.00 a袋",
                                                     "2012-3-5 1002 食用油 0.00 -4.00 a袋",
                                                     "2012-3-5 1002 食用油 0.00 -1.01 a袋"}));
    EXPECT_EQ(test::list_column(w.货品库存超级框, 1), (std::vector<std::string>{"大米", "食用油"}));
    EXPECT_EQ(platform::ss(w.数量编辑框->text()), "0.00") << "the entry is reset";
    EXPECT_EQ(w.货品组合框->currentIndex(), -1);
    EXPECT_TRUE(w.编号编辑框->text().isEmpty());

    // Choosing a stock row lists its movements in serial order.
    w.货品库存超级框->setCurrentItem(w.货品库存超级框->topLevelItem(0));
    EXPECT_EQ(test::list_column(w.库存流水超级框, 4).size(), 2u);
    EXPECT_EQ(test::list_column(w.库存流水超级框, 3), (std::vector<std::string>{"大米", "大米"}));
}

// 面粉 is not in the goods list, so its number is made from the clock and ends in the seconds: 09,
// then 10 a second later. Same name and quantity, yet two stock rows, because the rows are kept by
// number and name together.
TEST_F(GoodsStockWindowTest, ATypedNameGetsANewNumberEachTime) {
    test::Shown<GoodsStockWindow> w;
    register_movement(w, "面粉", "3", false);
    // Within the same second both entries would get the same number, and the test would not see
    // two rows.
    ui.clock.moment = ui.clock.moment.addSecs(1);
    register_movement(w, "面粉", "3", false);
    const auto rows = stock();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].substr(0, 12), "201203050709");
    EXPECT_EQ(rows[1].substr(0, 12), "201203050710");
}

// Each case must leave both tables untouched and the typed entry in place. 0.00004 is not zero as
// typed but rounds to 0.0000 at the four decimals kept, so it is refused like a plain 0.
TEST_F(GoodsStockWindowTest, RefusedEntriesChangeNothing) {
    add_user_type("只看", "YNNNN");
    struct Case {
        const char* what;
        std::string goods, quantity;
        bool right;
        std::vector<std::string> messages;
    };
    for (const Case& c : {Case{"no goods", "  ", "5", true, {"您好，请选择要登记的货品项目，谢谢！"}},
                          Case{"zero", "大米", "0", true, {"您好，请输入要登记的货品数量，谢谢！"}},
                          Case{"not a number", "大米", "abc", true, {"您好，请输入要登记的货品数量，谢谢！"}},
                          Case{"kept as 0 at four decimals", "大米", "0.00004", true,
                               {"您好，请输入要登记的货品数量，谢谢！"}},
                          Case{"a negative one kept as 0", "大米", "-0.00004", true,
                               {"您好，请输入要登记的货品数量，谢谢！"}},
                          Case{"no right", "大米", "5", false, {"无操作权限！"}}}) {
        SCOPED_TRACE(c.what);
        ui.dialogs.clear();
        c.right ? log_in_as("管理员", "管理员") : log_in_as("只看");
        test::Shown<GoodsStockWindow> w;
        w.货品组合框->setEditText(platform::qs(c.goods));
        w.数量编辑框->setText(platform::qs(c.quantity));
        w.添加按钮->click();
        EXPECT_EQ(ui.dialogs.texts(), c.messages);
        if (c.right) EXPECT_EQ(ui.dialogs.messages[0].title, "货品库管");
        EXPECT_EQ(platform::ss(w.数量编辑框->text()), c.quantity) << "the entry stays";
        EXPECT_TRUE(stock().empty());
        EXPECT_TRUE(movements().empty());
    }
}

TEST_F(GoodsStockWindowTest, AFailedWriteIsReportedAndWritesNeitherRow) {
    test::Shown<GoodsStockWindow> w;
    // The window opens first, while the movement table can still be reached; only the click meets
    // the failure. The stock table stays readable, so the test can see that its row was taken
    // back.
    test::TableOutOfReach away(db(), "list_shopgi_num_grd");
    choose_goods(w, "大米");
    w.数量编辑框->setText("5");
    w.添加按钮->click();
    EXPECT_EQ(ui.dialogs.texts(), std::vector<std::string>{"您好，货品出入库未能登记，请稍后重试，谢谢！"});
    EXPECT_EQ(platform::ss(w.编号编辑框->text()), "1001");
    EXPECT_EQ(platform::ss(w.数量编辑框->text()), "5");
    EXPECT_TRUE(stock().empty()) << "the stock row went back with its movement";
}

TEST_F(GoodsStockWindowTest, PrintsTheStockWithItsTotal) {
    test::Shown<GoodsStockWindow> w;
    w.打印按钮->click();
    EXPECT_EQ(printed.opened, 0) << "an empty list prints nothing";
    register_movement(w, "大米", "5.5");
    register_movement(w, "食用油", "2.25");
    w.打印按钮->click();
    EXPECT_EQ(printed.opened, 1);
    EXPECT_EQ(printed.title, "货品库存-货品出入库");
    EXPECT_EQ(printed.subtitle, "库存： - 合计：7.75");
    EXPECT_EQ(printed.grid, w.货品库存超级框);

    add_user_type("无权", "NNNNN");
    // The window stays open while the user changes, so the refusal shows that the right is looked
    // up at the click.
    log_in_as("无权");
    w.打印按钮->click();
    EXPECT_EQ(printed.opened, 1);
    EXPECT_EQ(ui.dialogs.texts(), std::vector<std::string>{"无操作权限！"});
}

TEST_F(GoodsStockWindowTest, LookUpButtonsRefillTheirBoxesAndKeepTheChoice) {
    test::Shown<GoodsStockWindow> w;
    choose_goods(w, "食用油");
    {
        test::StandInWindow stand_in("ExpenseCategoryWindow", [this] { add_goods("1003", "白糖"); });
        w.按钮1->click();
    }
    EXPECT_EQ(w.货品组合框->count(), 3);
    EXPECT_EQ(platform::ss(w.货品组合框->currentText()), "食用油");
    // Index 1 is b桶, not the a袋 chosen on opening, so a box that fell back to its first entry
    // would be noticed.
    w.数量单位框->setCurrentIndex(1);
    {
        test::StandInWindow stand_in("UnitWindow", [this] { add_unit("c斤"); });
        w.按钮2->click();
    }
    EXPECT_EQ(w.数量单位框->count(), 3);
    EXPECT_EQ(platform::ss(w.数量单位框->currentText()), "b桶");
}

}  // namespace
