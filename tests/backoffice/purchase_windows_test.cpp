// The purchase expense register and the drinks purchase window against the
// real database: entries with their amounts, purchase lines with the unit
// conversions, returns as negative quantities, stock-in into the drinks
// stock with its expense entry, the hand-over to the report print window
// and the rights.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "backoffice/drink_purchase_window.h"
#include "backoffice/purchase_expense_window.h"
#include "core/globals.h"
#include "core/shared_services.h"
#include "tests/support/window_test.h"

using backoffice::DrinkPurchaseWindow;
using backoffice::PurchaseExpenseWindow;
using platform::DbValue;

namespace {

// What the report print window was handed.
struct PrintRequest {
    int opened = 0;
    std::string title, subtitle;
    QWidget* window = nullptr;
    QTreeWidget* grid = nullptr;
    // Counted while the opener runs, since the list may be refilled later; -1 tells that no grid
    // was handed over.
    int rows = 0;
};
PrintRequest printed;

void record_print_request(QWidget*) {
    ++printed.opened;
    printed.title = core::report_title;
    printed.subtitle = core::report_subtitle;
    printed.window = core::report_source_window;
    printed.grid = core::report_source_grid;
    printed.rows = printed.grid ? printed.grid->topLevelItemCount() : -1;
}

class PurchaseWindowsTest : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        // An ASSERT that fails in the base set-up returns only from that function; without this
        // line the rest would run on a half-made fixture.
        if (HasFatalFailure()) return;
        // The fixed time makes 2012-3-5 the day that an untouched date box shows and that a
        // stock-in is booked on.
        ui.clock.moment = QDateTime(QDate(2012, 3, 5), QTime(14, 7, 9));
        printed = {};
        core::set_report_print_opener(&record_print_request);
    }
    void TearDown() override {
        core::set_report_print_opener(nullptr);
        test::WindowTest::TearDown();
    }
    void add_expense_category(const std::string& name) {
        ASSERT_TRUE(db().execute("insert into list_buyshop_cate ([NUMER],[CATEGORY]) values (?,?);", {"1", name}));
    }
    // price is for one big unit and units is how many small units it holds: "60" and "12" mean 60
    // for a 箱 of 12 瓶, or 5 a bottle.
    void add_drink(const std::string& number, const std::string& category, const std::string& name,
                   const std::string& price, const std::string& units, const std::string& big_unit = "箱",
                   const std::string& unit = "瓶") {
        ASSERT_TRUE(db().execute(
            "insert into list_drinks ([NUMER],[CATEGORY],[DRINKNAME],[UNBUY],[BIGUNIT],[UNNUBER],[UNIT]) values "
            "(?,?,?,?,?,?,?);",
            {number, category, name, DbValue::decimal(price), big_unit, DbValue::decimal(units), unit}))
            << db().last_error();
    }
    void add_drink_category(const std::string& name) {
        ASSERT_TRUE(db().execute("insert into list_drinks_cate ([NUMER],[CATEGORY]) values (?,?);", {"1", name}));
    }
    // Gives each row as texts in the order of the selected columns, so the checks depend on how a
    // value is read back: 12.30 comes out as "12.3". Columns count from 1.
    std::vector<std::vector<std::string>> rows(const std::string& sql, const platform::DbParams& params = {}) {
        std::vector<std::vector<std::string>> out;
        auto rs = db().query(sql, params);
        for (; !rs->is_after_last(); rs->move_next()) {
            std::vector<std::string> row;
            for (int i = 1; i <= rs->column_count(); ++i) row.push_back(rs->read_field(i).text());
            out.push_back(row);
        }
        return out;
    }
    std::string stock(const std::string& name) {
        auto rs = db().query("select [AMOUNT] from list_drinks_num where [DRINKNAME]=? order by [ID];", {name});
        return rs->is_after_last() ? "<none>" : rs->read_field("AMOUNT").text();
    }
    // The column is found by its heading, so a moved column does not break the tests. Making the
    // row current is what picks the drink; the window then works out its boxes from it.
    void pick_drink(DrinkPurchaseWindow& w, const std::string& name) {
        const int column = core::find_grid_column(w.酒水超级列表框, "酒水名称");
        for (int i = 0; i < w.酒水超级列表框->topLevelItemCount(); ++i)
            if (w.酒水超级列表框->topLevelItem(i)->text(column).toStdString() == name) {
                w.酒水超级列表框->setCurrentItem(w.酒水超级列表框->topLevelItem(i));
                return;
            }
        FAIL() << name << " is not listed";
    }
    // Registers a line: picks the drink, types the purchase quantity and
    // leaves the box, adds.
    void register_line(DrinkPurchaseWindow& w, const std::string& name, const std::string& quantity) {
        pick_drink(w, name);
        w.数量编辑框->setText(QString::fromStdString(quantity));
        // setText moves no focus, so the handler is called directly; it derives the stock-in
        // quantity and the amount that the add button then stores. It needs the picked drink,
        // hence the order.
        w.handle_quantity_lost_focus();
        w.添加按钮->click();
    }
    std::string text(QLineEdit* box) { return box->text().toStdString(); }
};

// ---------------------------------------------------------------- expenses

TEST_F(PurchaseWindowsTest, ExpenseWindowOpensWithTheSecondCategory) {
    add_expense_category("蔬菜");
    add_expense_category("肉类");
    add_expense_category("调料");
    test::Shown<PurchaseExpenseWindow> w;
    EXPECT_EQ(w.size(), QSize(680, 390));
    EXPECT_EQ(w.windowTitle().toStdString(),
              "进货支出 -- [要登记酒水进货支出,请使用<酒水进货>;在这里可以看到酒水进货支出]");
    ASSERT_EQ(w.类别组合框->count(), 3);
    EXPECT_EQ(w.类别组合框->currentIndex(), 1);
    EXPECT_EQ(text(w.金额编辑框), "0.00");
    EXPECT_EQ(w.日期框->date(), QDate(2012, 3, 5));
}

// An expense needs only a category. An amount of 0, a negative one and even a text without a
// number are taken, the last as 0, unlike a purchase line of drinks, which refuses 0.
TEST_F(PurchaseWindowsTest, ExpensesAreStoredWithTheirAmounts) {
    // The letters keep B蔬菜 second by name as well as by insertion, so the reset check below holds
    // in either order.
    add_expense_category("A肉类");
    add_expense_category("B蔬菜");
    struct Case {
        const char* name;
        const char* category;
        const char* amount;
        const char* stored;  // nullptr: refused
    };
    const Case cases[] = {
        {"zero", "B蔬菜", "0", "0"},
        {"refund", "B蔬菜", "-15.5", "-15.5"},
        {"no number", "B蔬菜", "abc", "0"},
        {"cents", "A肉类", "12.30", "12.3"},
        {"typed category", "燃气", "200", "200"},
        {"blank category", "   ", "10", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case expects at most one stored row, so the row of the case before must go before
        // the window opens and lists it.
        ASSERT_TRUE(db().execute("delete from list_buysh_opgi;"));
        ui.dialogs.clear();
        test::Shown<PurchaseExpenseWindow> w;
        w.类别组合框->setEditText(QString::fromUtf8(c.category));
        w.金额编辑框->setText(c.amount);
        w.备注编辑框->setText("早市");
        // A day other than the clock's, so the stored date must come from the box and not from
        // today.
        w.日期框->setDate(QDate(2012, 2, 9));
        w.添加按钮->click();
        const auto stored = rows("select [SERIDATE],[CATEGORY],[MONEYSUM],[REMARK],[CREATER] from list_buysh_opgi;");
        if (c.stored == nullptr) {
            EXPECT_EQ(ui.dialogs.texts(), std::vector<std::string>{"您好，请选择要登记的进货支出项目，谢谢！"});
            EXPECT_EQ(ui.dialogs.last()->title, "进货支出");
            EXPECT_TRUE(stored.empty());
            EXPECT_EQ(text(w.金额编辑框), c.amount) << "the entry is kept";
            continue;
        }
        EXPECT_TRUE(ui.dialogs.messages.empty());
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0], (std::vector<std::string>{"2012-2-9", c.category, c.stored, "早市", "管理员"}));
        ASSERT_EQ(w.进货支出超级框->topLevelItemCount(), 1);
        EXPECT_EQ(w.进货支出超级框->topLevelItem(0)->text(3).toStdString(), c.stored);
        // The entry is reset: the second category again, whatever was used.
        EXPECT_EQ(w.类别组合框->currentText().toStdString(), "B蔬菜");
        EXPECT_EQ(text(w.金额编辑框), "0.00");
        EXPECT_TRUE(text(w.备注编辑框).empty());
    }
}

TEST_F(PurchaseWindowsTest, ExpenseListIsHandedToTheReportPrintWindow) {
    add_expense_category("肉类");
    // The sum is 10.10 - 0.1 + 100.05 = 110.05, so the negative amount is taken off in the
    // subtitle.
    for (const char* amount : {"10.10", "-0.1", "100.05"})
        ASSERT_TRUE(db().execute(
            "insert into list_buysh_opgi ([SERIALNUM],[SERIDATE],[CATEGORY],[MONEYSUM]) values (?,?,?,?);",
            {"201201010000", DbValue::date("2012-1-1"), "肉类", DbValue::decimal(amount)}));
    test::Shown<PurchaseExpenseWindow> w;
    // The rows are dated 2012-1-1 and still all three are printed: the date box only gives the
    // subtitle its date and does not filter the list.
    w.日期框->setDate(QDate(2012, 3, 15));
    w.打印按钮->click();
    EXPECT_EQ(printed.opened, 1);
    EXPECT_EQ(printed.title, "经营业务-进货支出");
    EXPECT_EQ(printed.subtitle, "日期：2012-3-15 - 合计：110.05");
    EXPECT_EQ(printed.window, &w);
    EXPECT_EQ(printed.grid, w.进货支出超级框);
    EXPECT_EQ(printed.rows, 3);
}

// The first letter of the user type lets a user print and the fourth lets a user add; each of the
// two types has one right and must be refused the other with a single message. The empty list is
// passed over with no message at all.
TEST_F(PurchaseWindowsTest, ExpenseRightsAndAnEmptyList) {
    add_expense_category("肉类");
    add_user_type("只读", "YNNNN");
    add_user_type("录入", "NNNYN");
    struct Case {
        const char* name;
        const char* user_type;
        bool has_row;
        bool adds;
        int prints;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"browse only: no add", "只读", true, false, 1, {"无操作权限！"}},
        {"data operations only: no print", "录入", true, true, 0, {"无操作权限！"}},
        {"empty list prints nothing", "管理员", false, true, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db().execute("delete from list_buysh_opgi;"));
        // Written straight into the table, before the window opens, since a user without the right
        // to add could not make the row that the print needs.
        if (c.has_row)
            ASSERT_TRUE(db().execute("insert into list_buysh_opgi ([SERIALNUM],[CATEGORY]) values (?,?);",
                                     {"201201010000", "肉类"}));
        log_in_as(c.user_type);
        printed = {};
        ui.dialogs.clear();
        test::Shown<PurchaseExpenseWindow> w;
        // Printing comes before adding, since the added row would fill the list that the third
        // case needs empty.
        w.打印按钮->click();
        const int before = static_cast<int>(rows("select [ID] from list_buysh_opgi;").size());
        w.类别组合框->setEditText("肉类");
        w.添加按钮->click();
        EXPECT_EQ(printed.opened, c.prints);
        EXPECT_EQ(static_cast<int>(rows("select [ID] from list_buysh_opgi;").size()), before + (c.adds ? 1 : 0));
        EXPECT_EQ(ui.dialogs.texts(), c.messages);
    }
}

// ---------------------------------------------------------------- drinks purchasing

TEST_F(PurchaseWindowsTest, DrinkQuantitiesAreConverted) {
    add_drink("J001", "啤酒", "青岛啤酒", "60", "12");
    test::Shown<DrinkPurchaseWindow> w;
    EXPECT_EQ(w.size(), QSize(1012, 410));
    EXPECT_EQ(text(w.数量编辑框), "1.00");
    EXPECT_EQ(text(w.入库编辑框), "1.00");
    EXPECT_EQ(text(w.金额编辑框), "0.00");

    // Nothing is typed here: the pick itself converts the quantity 1 already in the box into 12
    // bottles and 60.
    pick_drink(w, "青岛啤酒");
    EXPECT_TRUE(w.drink_picked());
    EXPECT_EQ(text(w.入库编辑框), "12");
    EXPECT_EQ(text(w.金额编辑框), "60");
    EXPECT_EQ(w.单位->text().toStdString(), "瓶");
    EXPECT_EQ(w.大单位->text().toStdString(), "箱");

    struct Step {
        const char* name;
        QLineEdit* DrinkPurchaseWindow::*box;
        const char* typed;
        const char* quantity, *stock_in, *amount;
    };
    // The steps run one after another in the same window. Typing 6 bottles works backwards: 6 / 12
    // = 0.5 big units, and 0.5 x 60 = 30. A return of 2 keeps its sign throughout: -24 bottles and
    // -120.
    const Step steps[] = {
        {"quantity 2", &DrinkPurchaseWindow::数量编辑框, "2", "2", "24", "120"},
        {"6 bottles", &DrinkPurchaseWindow::入库编辑框, "6", "0.5", "6", "30"},
        {"a return of 2", &DrinkPurchaseWindow::数量编辑框, "-2", "-2", "-24", "-120"},
        {"a tenth", &DrinkPurchaseWindow::数量编辑框, "0.1", "0.1", "1.2", "6"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        (w.*s.box)->setText(s.typed);
        // The handler has to belong to the box typed into, because the other boxes are derived
        // from it; the other handler would start from a value that this step has not changed.
        if (s.box == &DrinkPurchaseWindow::数量编辑框)
            w.handle_quantity_lost_focus();
        else
            w.handle_stock_in_lost_focus();
        EXPECT_EQ(text(w.数量编辑框), s.quantity);
        EXPECT_EQ(text(w.入库编辑框), s.stock_in);
        EXPECT_EQ(text(w.金额编辑框), s.amount);
    }
}

TEST_F(PurchaseWindowsTest, AQuantityTypedBeforePickingCounts) {
    add_drink("J001", "啤酒", "青岛啤酒", "60", "12");
    test::Shown<DrinkPurchaseWindow> w;
    // No lost-focus handler runs, so the pick has to read the box as it stands: 3 x 12 = 36
    // bottles and 3 x 60 = 180.
    w.数量编辑框->setText("3");
    pick_drink(w, "青岛啤酒");
    EXPECT_EQ(text(w.入库编辑框), "36");
    EXPECT_EQ(text(w.金额编辑框), "180");
}

TEST_F(PurchaseWindowsTest, PurchaseLinesAreRegistered) {
    add_drink("J001", "啤酒", "青岛啤酒", "60", "12");
    struct Case {
        const char* name;
        bool pick;
        const char* quantity;
        const char* message;  // nullptr: registered
        const char* amount, *money;
    };
    // A quantity that rounds to 0.0000 at four decimals counts as none, with either sign, while a
    // real negative is a return and is registered. Three big units become 36 bottles for 180.
    const Case cases[] = {
        {"no drink picked", false, "1", "您好，请选择要进货的酒水项目，谢谢！", nullptr, nullptr},
        {"quantity 0", true, "0", "您好，请输入进货的酒水项目数量，谢谢！", nullptr, nullptr},
        {"quantity within the tolerance", true, "0.00000001", "您好，请输入进货的酒水项目数量，谢谢！", nullptr,
         nullptr},
        {"quantity kept as 0 at four decimals", true, "0.00004", "您好，请输入进货的酒水项目数量，谢谢！", nullptr,
         nullptr},
        {"a negative one kept as 0", true, "-0.00004", "您好，请输入进货的酒水项目数量，谢谢！", nullptr, nullptr},
        {"a purchase", true, "3", nullptr, "36", "180"},
        {"a return", true, "-2", nullptr, "-24", "-120"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db().execute("delete from list_drinks_buy;"));
        ui.dialogs.clear();
        test::Shown<DrinkPurchaseWindow> w;
        if (c.pick) pick_drink(w, "青岛啤酒");
        w.数量编辑框->setText(c.quantity);
        w.handle_quantity_lost_focus();
        w.备注编辑框->setText("供货商甲");
        w.进货日期框->setDate(QDate(2012, 2, 9));
        w.添加按钮->click();
        // AMOUNT holds bottles, not big units, and HASTORAGE is "N" until the line is stocked in.
        const auto lines = rows(
            "select [SERIDATE],[CATEGORY],[NUMER],[DRINKNAME],[AMOUNT],[UNIT],[MONEYSUM],[HASTORAGE],[REMARK],"
            "[CREATER] from list_drinks_buy;");
        if (c.message) {
            EXPECT_EQ(ui.dialogs.texts(), std::vector<std::string>{c.message});
            EXPECT_EQ(ui.dialogs.last()->title, "酒水进货");
            EXPECT_TRUE(lines.empty());
            continue;
        }
        EXPECT_TRUE(ui.dialogs.messages.empty());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], (std::vector<std::string>{"2012-2-9", "啤酒", "J001", "青岛啤酒", c.amount, "瓶", c.money,
                                                      "N", "供货商甲", "管理员"}));
        ASSERT_EQ(w.酒水进货流水超级框->topLevelItemCount(), 1);
        // A new line is listed ticked, so the next stock-in takes it unless the user unticks it.
        EXPECT_EQ(w.酒水进货流水超级框->topLevelItem(0)->checkState(0), Qt::Checked);
        // The entry is reset: adding again needs a new pick.
        EXPECT_FALSE(w.drink_picked());
        EXPECT_EQ(text(w.数量编辑框), "1.00");
        w.添加按钮->click();
        EXPECT_EQ(ui.dialogs.texts(), std::vector<std::string>{"您好，请选择要进货的酒水项目，谢谢！"});
    }
}

// The quantity and the amount are stored as the numbers at the front of the
// texts typed, as the stock-in and the print read them.
TEST_F(PurchaseWindowsTest, AQuantityAndAnAmountTypedWithAUnitAreStoredAsTheirNumbers) {
    add_drink("J001", "啤酒", "青岛啤酒", "60", "12");
    test::Shown<DrinkPurchaseWindow> w;
    pick_drink(w, "青岛啤酒");
    // No lost-focus handler is called, as it would work the other boxes out anew. The add button
    // therefore meets the raw texts, and 55 instead of the computed 60 shows that a typed amount
    // is kept.
    w.入库编辑框->setText("12瓶");
    w.金额编辑框->setText("55元");
    w.添加按钮->click();
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_EQ(rows("select [AMOUNT],[MONEYSUM] from list_drinks_buy;"),
              (std::vector<std::vector<std::string>>{{"12", "55"}}));
}

// Three stock-ins in one window. Each click books one expense for its ticked lines: 3 x 60 = 180,
// then -2 x 60 = -120, then 0.3 x 8.5 = 2.55.
TEST_F(PurchaseWindowsTest, StockInRaisesTheStockAndBooksTheExpense) {
    add_drink("J001", "啤酒", "青岛啤酒", "60", "12");
    add_drink("J002", "白酒", "二锅头", "8.5", "1", "瓶", "瓶");
    test::Shown<DrinkPurchaseWindow> w;
    register_line(w, "青岛啤酒", "3");
    w.完成退出按钮->click();
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_EQ(stock("青岛啤酒"), "36");
    EXPECT_EQ(rows("select [NUMER],[CATEGORY],[UNIT],[CREATER] from list_drinks_num;"),
              (std::vector<std::vector<std::string>>{{"J001", "啤酒", "瓶", "管理员"}}));
    // The line is marked as stocked in and leaves the list, so the next click does not count it
    // again.
    EXPECT_EQ(w.酒水进货流水超级框->topLevelItemCount(), 0);

    // A return lowers the stock; a line left unticked stays registered.
    register_line(w, "青岛啤酒", "-2");
    register_line(w, "二锅头", "0.3");
    ASSERT_EQ(w.酒水进货流水超级框->topLevelItemCount(), 2);
    const int name_column = core::find_grid_column(w.酒水进货流水超级框, "酒水名称");
    for (int i = 0; i < 2; ++i) {
        QTreeWidgetItem* item = w.酒水进货流水超级框->topLevelItem(i);
        if (item->text(name_column).toStdString() == "二锅头") item->setCheckState(0, Qt::Unchecked);
    }
    w.完成退出按钮->click();
    // 36 bottles less the 24 returned leave 12; the unticked drink has no stock row yet.
    EXPECT_EQ(stock("青岛啤酒"), "12");
    EXPECT_EQ(stock("二锅头"), "<none>");
    ASSERT_EQ(w.酒水进货流水超级框->topLevelItemCount(), 1);
    // The list is refilled after a stock-in and ticks what is left, which is why the next click
    // takes 二锅头 with no further action.
    EXPECT_EQ(w.酒水进货流水超级框->topLevelItem(0)->checkState(0), Qt::Checked) << "ticked again";

    w.完成退出按钮->click();
    EXPECT_EQ(stock("二锅头"), "0.3");

    EXPECT_EQ(rows("select [CATEGORY],[MONEYSUM],[REMARK],[SERIDATE] from list_buysh_opgi order by [ID];"),
              (std::vector<std::vector<std::string>>{{"酒水", "180", "酒水进货支出", "2012-3-5"},
                                                     {"酒水", "-120", "酒水进货支出", "2012-3-5"},
                                                     {"酒水", "2.55", "酒水进货支出", "2012-3-5"}}));
    EXPECT_EQ(rows("select [HASTORAGE],[MODIFIEDER] from list_drinks_buy where [HASTORAGE]<>?;", {"Y"}).size(), 0u);
}

// Two different endings: with an empty list there is a message and no expense, while with a listed
// but unticked line there is no message and an expense of 0 is booked.
TEST_F(PurchaseWindowsTest, StockInWithNothingTickedOrNothingListed) {
    add_drink("J001", "啤酒", "青岛啤酒", "60", "12");
    test::Shown<DrinkPurchaseWindow> w;
    w.完成退出按钮->click();
    EXPECT_EQ(ui.dialogs.texts(), std::vector<std::string>{"您好，当前没有要进货入库的酒水项目，谢谢！"});
    EXPECT_TRUE(rows("select [ID] from list_buysh_opgi;").empty());

    register_line(w, "青岛啤酒", "1");
    w.酒水进货流水超级框->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    ui.dialogs.clear();
    w.完成退出按钮->click();
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_EQ(stock("青岛啤酒"), "<none>");
    EXPECT_EQ(rows("select [MONEYSUM] from list_buysh_opgi;"), (std::vector<std::vector<std::string>>{{"0"}}));
    EXPECT_EQ(w.酒水进货流水超级框->topLevelItemCount(), 1);
}

// The window's list is out of date by the time of the click, so the stock-in has to go by the mark
// in the database. Otherwise the 12 bottles would become 24 and the expense 60.
TEST_F(PurchaseWindowsTest, ALineStockedInElsewhereIsNotCountedTwice) {
    add_drink("J001", "啤酒", "青岛啤酒", "60", "12");
    test::Shown<DrinkPurchaseWindow> w;
    register_line(w, "青岛啤酒", "1");
    // Another workstation stocks the line in after this list was filled.
    ASSERT_TRUE(db().execute("update list_drinks_buy set [HASTORAGE]='Y';"));
    ASSERT_TRUE(db().execute(
        "insert into list_drinks_num ([NUMER],[CATEGORY],[DRINKNAME],[AMOUNT],[UNIT]) values (?,?,?,?,?);",
        {"J001", "啤酒", "青岛啤酒", DbValue::decimal("12"), "瓶"}));
    w.完成退出按钮->click();
    EXPECT_EQ(stock("青岛啤酒"), "12");
    EXPECT_EQ(rows("select [MONEYSUM] from list_buysh_opgi;"), (std::vector<std::vector<std::string>>{{"0"}}));
    EXPECT_EQ(ui.dialogs.texts(),
              std::vector<std::string>{"您好，有1项酒水进货已在其他位置入库，本次未重复入库，谢谢！"});
}

TEST_F(PurchaseWindowsTest, CategoryFilterAndThePrintHandOver) {
    add_drink_category("啤酒");
    add_drink_category("白酒");
    add_drink("J001", "啤酒", "青岛啤酒", "60", "12");
    add_drink("J002", "白酒", "二锅头", "8.5", "1", "瓶", "瓶");
    test::Shown<DrinkPurchaseWindow> w;
    EXPECT_EQ(w.酒水超级列表框->topLevelItemCount(), 2);
    w.酒水类别组合框->setCurrentText("啤酒");
    // Setting the text from code sends no activated signal, so it is sent by hand to make the
    // window filter.
    emit w.酒水类别组合框->activated(w.酒水类别组合框->currentIndex());
    ASSERT_EQ(w.酒水超级列表框->topLevelItemCount(), 1);
    EXPECT_EQ(w.酒水超级列表框->currentItem(), nullptr);

    w.打印按钮->click();
    EXPECT_EQ(printed.opened, 0) << "an empty list is not printed";
    register_line(w, "青岛啤酒", "1.5");  // 90
    register_line(w, "青岛啤酒", "-0.1");  // -6
    // Changed after both lines were registered, yet both are printed: the box dates the subtitle
    // and does not choose the lines.
    w.进货日期框->setDate(QDate(2012, 3, 7));
    w.打印按钮->click();
    EXPECT_EQ(printed.opened, 1);
    EXPECT_EQ(printed.title, "经营业务-酒水进货");
    EXPECT_EQ(printed.subtitle, "日期：2012-3-7 - 合计：84.00");
    EXPECT_EQ(printed.grid, w.酒水进货流水超级框);
    EXPECT_EQ(printed.rows, 2);
}

TEST_F(PurchaseWindowsTest, DrinkPurchaseRights) {
    add_drink("J001", "啤酒", "青岛啤酒", "60", "12");
    add_user_type("只读", "YNNNN");
    add_user_type("录入", "NNNYN");
    struct Case {
        const char* name;
        const char* user_type;
        bool registers;
        bool prints;
    };
    const Case cases[] = {{"browse only", "只读", false, true}, {"data operations only", "录入", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db().execute("delete from list_drinks_buy;"));
        // This line gives both users something to stock in and print, as the browse-only user
        // cannot register one.
        ASSERT_TRUE(db().execute(
            "insert into list_drinks_buy ([SERIALNUM],[CATEGORY],[NUMER],[DRINKNAME],[AMOUNT],[HASTORAGE]) values "
            "(?,?,?,?,?,?);",
            {"201203050000", "啤酒", "J001", "青岛啤酒", DbValue::decimal("12"), "N"}));
        log_in_as(c.user_type);
        printed = {};
        ui.dialogs.clear();
        test::Shown<DrinkPurchaseWindow> w;
        // The three actions make one whole round. Browse only is refused twice, at adding and at
        // stocking in, then prints. Data operations only stocks in both the prepared line and its
        // own, which gives 2, and is refused once, at the print, where the missing right is told
        // although the list is empty by then.
        register_line(w, "青岛啤酒", "1");
        w.完成退出按钮->click();
        w.打印按钮->click();
        EXPECT_EQ(rows("select [ID] from list_drinks_buy where [HASTORAGE]='Y';").size(), c.registers ? 2u : 0u);
        EXPECT_EQ(printed.opened, c.prints ? 1 : 0);
        const std::vector<std::string> refusals(c.registers ? 1 : 2, "无操作权限！");
        EXPECT_EQ(ui.dialogs.texts(), refusals);
    }
}

}  // namespace
