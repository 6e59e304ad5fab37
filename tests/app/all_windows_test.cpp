// The list of all windows: every name the program opens a window by brings up,
// through the real registry and the real window's own modal loop, the window
// of that name, and nothing else.
#include "app/all_windows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <map>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "core/login_window.h"
#include "core/window_registry.h"
#include "tests/support/modal_driver.h"
#include "tests/support/window_test.h"

namespace {

struct Opened {
    std::string window_class;
    std::string caption;
};

class AllWindowsTest : public test::WindowTest {};

// Every window the program opens by name: its class and its caption. The
// payment dialog has no caption bar.
const std::map<std::string, Opened> expected_windows = {
    {"AboutWindow", {"app::AboutWindow", "关于软件"}},
    {"AccountSetWindow", {"core::AccountSetWindow", "帐套配置"}},
    {"AddTableWindow", {"service::AddTableWindow", "席桌增加"}},
    {"BookingOrderWindow", {"service::BookingOrderWindow", "订席点菜"}},
    {"BookingWindow", {"service::BookingWindow", "预订席桌"}},
    {"CheckoutWindow", {"service::CheckoutWindow", "结账收银"}},
    {"CompanyInfoWindow", {"masterdata::CompanyInfoWindow", "企业信息"}},
    {"DetailQueryWindow", {"backoffice::DetailQueryWindow", "查询明细——[不含雅室费、纸巾费、外卖金额]"}},
    {"DishAdminWindow", {"masterdata::DishAdminWindow", "菜品管理"}},
    {"DishCategoryWindow", {"masterdata::LookupListEditor", "菜品类别"}},
    {"DrinkAdminWindow", {"masterdata::DrinkAdminWindow", "酒水管理"}},
    {"DrinkCategoryWindow", {"masterdata::LookupListEditor", "酒水类别"}},
    {"DrinkPurchaseWindow", {"backoffice::DrinkPurchaseWindow", "酒水进货"}},
    {"DrinkStocktakeWindow", {"backoffice::DrinkStocktakeWindow", "酒水盘点"}},
    {"ExpenseCategoryWindow", {"masterdata::LookupListEditor", "类别管理"}},
    {"GoodsStockWindow", {"backoffice::GoodsStockWindow", "货品出入库"}},
    {"MemberAdminWindow", {"masterdata::MemberAdminWindow", "会员管理"}},
    {"MemberGradeWindow", {"masterdata::MemberGradeWindow", "会员分类与等级"}},
    {"OpenTableOrderWindow", {"service::OpenTableOrderWindow", "开台点菜"}},
    {"PaymentWindow", {"service::PaymentWindow", ""}},
    {"PostWindow", {"masterdata::LookupListEditor", "职位管理"}},
    {"PrintSettingsWindow", {"service::PrintSettingsWindow", "打印设置"}},
    {"ProfitLossWindow", {"backoffice::ProfitLossWindow", "盈亏盘点"}},
    {"PurchaseExpenseWindow",
     {"backoffice::PurchaseExpenseWindow", "进货支出 -- [要登记酒水进货支出,请使用<酒水进货>;在这里可以看到酒水进货支出]"}},
    {"ReportPrintWindow", {"backoffice::ReportPrintWindow", "打印报表"}},
    {"SelectTableWindow", {"service::SelectTableWindow", "选择席桌"}},
    {"StaffWindow", {"masterdata::StaffWindow", "员工信息"}},
    {"TableAdminWindow", {"masterdata::TableAdminWindow", "席桌管理"}},
    {"UnitWindow", {"masterdata::LookupListEditor", "单位"}},
    {"UserAdminWindow", {"masterdata::UserAdminWindow", "用户管理"}},
};

TEST_F(AllWindowsTest, EveryRegisteredNameOpensItsOwnWindowModally) {
    app::register_all_windows();
    std::vector<std::string> listed;
    for (const auto& entry : expected_windows) listed.push_back(entry.first);
    EXPECT_EQ(core::registered_window_names(), listed) << "every registered name is in the table, and only those";

    for (const auto& [name, expected] : expected_windows) {
        SCOPED_TRACE(name);
        // The step runs only once the window of that object name is the
        // active modal window; any other window coming up fails the test.
        Opened seen;
        bool modal = false;
        test::ModalDriver driver;
        driver.on(name, [&](QWidget& window) {
            seen = {window.metaObject()->className(), window.windowTitle().toStdString()};
            modal = QApplication::activeModalWidget() == &window && QApplication::activeWindow() == &window;
            auto* dialog = qobject_cast<QDialog*>(&window);
            ASSERT_NE(dialog, nullptr);
            dialog->reject();
        });
        bool opened = false;
        driver.run([&] { opened = core::open_window(name, nullptr); });
        EXPECT_TRUE(opened);
        EXPECT_FALSE(driver.gave_up());
        EXPECT_TRUE(modal);
        EXPECT_EQ(seen.window_class, expected.window_class);
        EXPECT_EQ(seen.caption, expected.caption);
    }
    EXPECT_FALSE(core::open_window("NoSuchWindow", nullptr));
}

// The main window is the one a correct password opens.
TEST_F(AllWindowsTest, TheLoginOpensTheMainWindow) {
    app::register_all_windows();
    core::open_main_window();
    app::MainWindow* main = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<app::MainWindow*>(widget); window && window->isVisible()) main = window;
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->testAttribute(Qt::WA_DeleteOnClose));
    delete main;
}

}  // namespace
