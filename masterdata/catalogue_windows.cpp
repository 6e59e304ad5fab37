/*
 * Ties nine window names to modal openers, one for each catalogue editor and look-up list. The
 * names are plain strings that other code repeats, such as "DishCategoryWindow" in the dish
 * profile and "UnitWindow" in the unit buttons, so a name changed here has to be changed there
 * too. Registration must run before a window is opened by name.
 */
#include "masterdata/catalogue_windows.h"

#include "core/window_registry.h"
#include "masterdata/dish_admin_window.h"
#include "masterdata/drink_admin_window.h"
#include "masterdata/lookup_list_windows.h"
#include "masterdata/staff_window.h"
#include "masterdata/table_admin_window.h"

namespace masterdata {

void register_masterdata_catalogue_windows() {
    core::register_window("TableAdminWindow", core::modal_opener<TableAdminWindow>());
    core::register_window("DishAdminWindow", core::modal_opener<DishAdminWindow>());
    core::register_window("DrinkAdminWindow", core::modal_opener<DrinkAdminWindow>());
    core::register_window("StaffWindow", core::modal_opener<StaffWindow>());
    core::register_window("UnitWindow", core::modal_opener<UnitWindow>());
    core::register_window("DishCategoryWindow", core::modal_opener<DishCategoryWindow>());
    core::register_window("DrinkCategoryWindow", core::modal_opener<DrinkCategoryWindow>());
    core::register_window("ExpenseCategoryWindow", core::modal_opener<ExpenseCategoryWindow>());
    core::register_window("PostWindow", core::modal_opener<PostWindow>());
}

}  // namespace masterdata
