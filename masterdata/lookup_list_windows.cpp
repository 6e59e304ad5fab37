/*
 * Describes five look-up lists as data and builds one editor from such a description. Each profile
 * function supplies the texts, table, column and edit-mode global of one window; the window
 * classes pass it to the LookupListEditor constructor. That constructor creates the list and name
 * field, attaches the callbacks that save, load and delete, and calls handle_created last.
 */
#include "masterdata/lookup_list_windows.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "core/globals.h"

namespace masterdata {

// Each profile: window, caption, design names; then table, name column and
// list column, EditMode global, message title, the nouns of the missing-name,
// duplicate and delete messages, and the duplicate notice's own title.
LookupListProfile unit_window_profile() {
    // This profile alone fills the last text, the title of the duplicate notice; the other four
    // leave it at its default.
    return {"UnitWindow", "单位", "菜品单位超级列表框", "单位编辑框", "原单编辑框",
            {"list_dishes_unit", "UNITNAME", {{"单位", 260, false, "UNITNAME"}}, &core::units_edit_mode, "单位管理",
             "单位名称", "单位", "单位项目", "项目单位"}};
}

LookupListProfile dish_category_window_profile() {
    return {"DishCategoryWindow", "菜品类别", "菜品类别超级列表框", "类名编辑框", "原类编辑框",
            {"list_dishes_cate", "CATEGORY", {{"类别", 260, false, "CATEGORY"}}, &core::dish_category_edit_mode,
             "类别管理", "类别名称", "类别", "菜品类别"}};
}

LookupListProfile drink_category_window_profile() {
    return {"DrinkCategoryWindow", "酒水类别", "酒水类别超级列表框", "类名编辑框", "原类编辑框",
            {"list_drinks_cate", "CATEGORY", {{"类别", 260, false, "CATEGORY"}}, &core::drink_category_edit_mode,
             "类别管理", "类别名称", "类别", "酒水类别"}};
}

LookupListProfile expense_category_window_profile() {
    // The remembered-name box is 原名编辑框 here but 原类编辑框 in the dish and drink categories. The texts
    // must match the member names given to the macro in the header.
    return {"ExpenseCategoryWindow", "类别管理", "支出类别超级列表框", "类名编辑框", "原名编辑框",
            {"list_buyshop_cate", "CATEGORY", {{"类别", 260, false, "CATEGORY"}}, &core::expense_category_edit_mode,
             "类别管理", "类别名称", "类别", "支出类别"}};
}

LookupListProfile post_window_profile() {
    return {"PostWindow", "职位管理", "职位类别超级列表框", "职位编辑框", "原职编辑框",
            {"list_post_cate", "CATEGORY", {{"职位", 260, false, "CATEGORY"}}, &core::post_edit_mode, "职位管理",
             "职位名称", "职位", "职位类别"}};
}

LookupListEditor::LookupListEditor(QWidget* parent, const LookupListProfile& p)
    : CatalogueEditor(parent, p.catalogue, p.class_name, p.caption, 356, 326) {
    auto* browse = make_group(this, "浏览区", QRect(8, 6, 340, 234));
    list_ = make_report_list(browse, p.list_name, p.catalogue.list_columns, QRect(8, 20, 324, 206));
    // The title of the first list column also labels the name field, so a profile without columns
    // would fail here.
    make_label(this, p.catalogue.list_columns.front().title, QRect(16, 250, 40, 22));
    name_field_ = make_edit(this, p.field_name, QRect(60, 250, 280, 22));
    remembered_name_ = make_hidden_edit(this, p.remembered_name);
    // The number box inherited from the base stays in existence but is hidden, since these lists
    // show names alone.
    编号编辑框->setVisible(false);
    place_buttons(QRect(60, 286, 80, 28), 90);

    Controls controls;
    controls.list = list_;
    controls.name_field = name_field_;
    controls.remembered_name = remembered_name_;
    // The callbacks are passed in the order save, row change, double-click, key press; the control
    // pointers must be set before this call.
    attach(std::move(controls), {[this] { save_entry(); }, [this] { handle_list_row_change(); },
                                 [this] { handle_list_double_click(); },
                                 [this](int key) { handle_list_key_down(key); }});
    handle_created();
}

// Compares with Qt's key value; other keys do nothing here.
void LookupListEditor::handle_list_key_down(int key) {
    if (key == Qt::Key_Delete) delete_selected();
}

}  // namespace masterdata
