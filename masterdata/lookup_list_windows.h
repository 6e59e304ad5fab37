// The five look-up lists whose names the rest of the program uses as plain
// texts: units, dish categories, drink categories, expense categories and
// staff posts. One editor with a single name column, five profiles.
#pragma once

#include "masterdata/catalogue_editor.h"

namespace masterdata {

// What distinguishes one look-up list from another: its window, the design
// names of its list and fields, and its catalogue profile (one list column,
// whose title also labels the name field).
struct LookupListProfile {
    const char* class_name;
    const char* caption;
    const char* list_name;
    const char* field_name;
    const char* remembered_name;
    CatalogueProfile catalogue;
};

LookupListProfile unit_window_profile();
LookupListProfile dish_category_window_profile();
LookupListProfile drink_category_window_profile();
LookupListProfile expense_category_window_profile();
LookupListProfile post_window_profile();

class LookupListEditor : public CatalogueEditor {
    Q_OBJECT
public:
    void reset_entry() { reset_editor(); }
    void save_entry() { save_editor(); }
    void handle_list_row_change() { load_selected(); }
    void handle_list_double_click() { load_selected(); }
    // Key code 46, Delete.
    void handle_list_key_down(int key);

    QTreeWidget* list() const { return list_; }
    QLineEdit* name_field() const { return name_field_; }
    QLineEdit* remembered_name() const { return remembered_name_; }

protected:
    LookupListEditor(QWidget* parent, const LookupListProfile& profile);

private:
    QTreeWidget* list_ = nullptr;
    QLineEdit* name_field_ = nullptr;
    QLineEdit* remembered_name_ = nullptr;
};

// One look-up list window: its class, its profile, and its list, name field
// and remembered-name field under their design names.
#define MASTERDATA_LOOKUP_LIST_WINDOW(Window, profile, List, NameField, RememberedField)                  \
    class Window : public LookupListEditor {                                                             \
    public:                                                                                              \
        explicit Window(QWidget* parent = nullptr)                                                       \
            : LookupListEditor(parent, profile()), List(list()), NameField(name_field()),                \
              RememberedField(remembered_name()) {}                                                      \
        QTreeWidget* const List;                                                                         \
        QLineEdit* const NameField;                                                                      \
        QLineEdit* const RememberedField;                                                                \
    }

MASTERDATA_LOOKUP_LIST_WINDOW(UnitWindow, unit_window_profile, 菜品单位超级列表框, 单位编辑框, 原单编辑框);
MASTERDATA_LOOKUP_LIST_WINDOW(DishCategoryWindow, dish_category_window_profile, 菜品类别超级列表框, 类名编辑框,
                              原类编辑框);
MASTERDATA_LOOKUP_LIST_WINDOW(DrinkCategoryWindow, drink_category_window_profile, 酒水类别超级列表框, 类名编辑框,
                              原类编辑框);
MASTERDATA_LOOKUP_LIST_WINDOW(ExpenseCategoryWindow, expense_category_window_profile, 支出类别超级列表框,
                              类名编辑框, 原名编辑框);
MASTERDATA_LOOKUP_LIST_WINDOW(PostWindow, post_window_profile, 职位类别超级列表框, 职位编辑框, 原职编辑框);

#undef MASTERDATA_LOOKUP_LIST_WINDOW

}  // namespace masterdata
