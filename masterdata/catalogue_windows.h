// Registers the catalogue editors and the look-up lists under their window
// names, so that menus, toolbar buttons and look-up buttons open them by name:
// TableAdminWindow, DishAdminWindow, DrinkAdminWindow, StaffWindow,
// UnitWindow, DishCategoryWindow, DrinkCategoryWindow, ExpenseCategoryWindow,
// PostWindow.
#pragma once

namespace masterdata {

void register_masterdata_catalogue_windows();

}  // namespace masterdata
