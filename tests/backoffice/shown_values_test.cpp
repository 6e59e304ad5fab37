// The lists of the purchase and goods windows and the report grid on screen
// show their longest values whole at the windows' design size: twelve-digit
// serial and goods numbers, dates and amounts, measured with the font the
// lists are drawn in.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <string>

#include "backoffice/drink_purchase_window.h"
#include "backoffice/goods_stock_window.h"
#include "backoffice/purchase_expense_window.h"
#include "backoffice/report_print_window.h"
#include "core/globals.h"
#include "platform/table_printer.h"
#include "tests/service/list_layout.h"
#include "tests/support/window_test.h"

namespace {

using platform::DbValue;

// The longest values of a kind that the lists hold.
constexpr const char* serial = "201212302359";
constexpr const char* number = "201212302358";
constexpr const char* date = "2012-12-30";
constexpr const char* amount = "-12345.67";
constexpr const char* quantity = "-1234.56";

class ShownValuesTest : public test::WindowTest {
protected:
    void exec(const std::string& sql, const platform::DbParams& params) {
        ASSERT_TRUE(db().execute(sql, params)) << sql << ": " << db().last_error();
    }
    // Shows the window at its design size, as the operator sees it.
    static void show(QWidget& window) {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

TEST_F(ShownValuesTest, DrinkPurchaseLines) {
    exec("insert into list_drinks_buy ([SERIALNUM],[SERIDATE],[CATEGORY],[NUMER],[DRINKNAME],[AMOUNT],[UNIT],"
         "[MONEYSUM],[HASTORAGE]) values (?,?,?,?,?,?,?,?,?);",
         {serial, DbValue::date(date), "啤酒", number, "青岛啤酒", DbValue::decimal(quantity), "瓶",
          DbValue::decimal(amount), "N"});
    test::Shown<backoffice::DrinkPurchaseWindow> window;
    show(window);
    test::expect_values_shown_whole(window.酒水进货流水超级框);
}

TEST_F(ShownValuesTest, PurchaseExpenses) {
    exec("insert into list_buysh_opgi ([SERIALNUM],[SERIDATE],[CATEGORY],[MONEYSUM],[REMARK]) values (?,?,?,?,?);",
         {serial, DbValue::date(date), "酒水", DbValue::decimal(amount), "酒水进货支出"});
    test::Shown<backoffice::PurchaseExpenseWindow> window;
    show(window);
    test::expect_values_shown_whole(window.进货支出超级框);
}

TEST_F(ShownValuesTest, GoodsStockAndItsMovements) {
    exec("insert into list_shopgi_num ([NUMER],[SHOPNAME],[AMOUNT],[UNIT],[REMARK]) values (?,?,?,?,?);",
         {number, "大米", DbValue::decimal(quantity), "袋", "入库"});
    exec("insert into list_shopgi_num_grd ([SERIALNUM],[SERIDATE],[NUMER],[SHOPNAME],[INAMOUNT],[OUTAMOUNT],[UNIT],"
         "[REMARK]) values (?,?,?,?,?,?,?,?);",
         {serial, DbValue::date(date), number, "大米", DbValue::decimal(quantity), DbValue::decimal(quantity), "袋",
          "出库"});
    test::Shown<backoffice::GoodsStockWindow> window;
    show(window);
    window.货品库存超级框->setCurrentItem(window.货品库存超级框->topLevelItem(0));
    test::expect_values_shown_whole(window.货品库存超级框);
    test::expect_values_shown_whole(window.库存流水超级框);
}

// The report grid shows every cell of the heading and the rows whole, also
// where the printed list's column is narrower than its values; the title
// and date line run over the columns to their right.
TEST_F(ShownValuesTest, ReportGridOnScreen) {
    std::filesystem::copy_file(std::string(PLATTERO_SOURCE_DIR) + "/resources/program/Repfor/wisemodel.grd",
                               folder() + "Repfor/wisemodel.grd", std::filesystem::copy_options::overwrite_existing);
    QWidget source;
    auto* list = new QTreeWidget(&source);
    list->setHeaderLabels({"流水号", "日期", "金额", "是否结账"});
    for (int c = 0; c < 3; ++c) list->setColumnWidth(c, 40);
    list->setColumnHidden(3, true);
    auto* row = new QTreeWidgetItem(list);
    for (const auto& [column, text] : {std::pair{0, serial}, {1, date}, {2, amount}, {3, "N"}})
        row->setText(column, QString::fromUtf8(text));
    core::report_title = "经营业务-进货支出";
    core::report_subtitle = "日期：2012-12-30 - 合计：-12345.67";
    core::report_source_window = &source;
    core::report_source_grid = list;

    test::Shown<backoffice::ReportPrintWindow> window;
    show(window);
    auto* grid = window.模拟表格;
    int shown = 0;
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        if (grid->isColumnHidden(c)) continue;
        ++shown;
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            if (grid->columnSpan(r, c) > 1 || grid->model()->index(r, c).data().toString().isEmpty()) continue;
            EXPECT_GE(grid->columnWidth(c), grid->sizeHintForIndex(grid->model()->index(r, c)).width())
                << "row " << r << " column " << c << ": " << grid->model()->index(r, c).data().toString().toStdString();
        }
    }
    EXPECT_EQ(shown, 3);
}

}  // namespace
