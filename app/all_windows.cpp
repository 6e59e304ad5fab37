// Registers every window that opens from a menu, a toolbar button or another
// window. Each window's module provides a register function called here.
#include "app/all_windows.h"

#include "app/main_window.h"
#include "core/login_window.h"
#include "core/window_registry.h"
#include "backoffice/data_maintenance.h"
#include "backoffice/goods_stock_window.h"
#include "masterdata/user_admin_window.h"
#include "core/account_set_window.h"
#include "backoffice/drink_purchase_window.h"
#include "backoffice/purchase_expense_window.h"
#include "service/booking_window.h"
#include "backoffice/detail_query_window.h"
#include "backoffice/report_print_window.h"
#include "masterdata/catalogue_windows.h"
#include "masterdata/company_info_window.h"
#include "service/open_table_order_window.h"
#include "service/booking_order_window.h"
#include "service/checkout_window.h"
#include "service/payment_window.h"
#include "service/print_settings_window.h"
#include "service/select_table_window.h"
#include "service/add_table_window.h"
#include "masterdata/member_grade_window.h"
#include "masterdata/member_admin_window.h"

namespace app {

namespace {

// Each item of the menu "数据管理" runs its operation over the main window on
// the main window's own connection; an operation that has done its work
// restarts the program.
void install_data_maintenance() {
    auto install = [](MainWindow::Maintenance operation, int (*run)(QWidget*, platform::Database&)) {
        MainWindow::set_maintenance_handler(operation, [run](MainWindow& window) {
            if (run(&window, window.database()) == 1) backoffice::restart_program(&window);
        });
    };
    install(MainWindow::Maintenance::backup, backoffice::backup_data);
    install(MainWindow::Maintenance::restore, backoffice::restore_data);
    install(MainWindow::Maintenance::initialise, backoffice::initialise_data);
}

}  // namespace

void register_all_windows() {
    core::set_main_window_maker([]() -> QWidget* { return new MainWindow(); });
    core::register_window("AboutWindow", core::modal_opener<AboutWindow>());
    service::register_checkout_windows();
    service::register_booking_windows();
    backoffice::register_purchase_expense_windows();
    backoffice::register_drink_purchase_windows();
    backoffice::register_report_print_windows();
    backoffice::register_business_report_windows();
    masterdata::register_masterdata_catalogue_windows();
    masterdata::register_company_info_windows();
    service::register_open_table_order_windows();
    service::register_booking_order_windows();
    service::register_payment_windows();
    service::register_print_settings_windows();
    service::register_select_table_windows();
    service::register_add_table_windows();
    install_data_maintenance();
    backoffice::register_goods_stock_windows();
    masterdata::register_user_admin_windows();
    core::register_account_set_windows();
    masterdata::register_member_grade_windows();
    masterdata::register_member_admin_windows();
}

}  // namespace app
