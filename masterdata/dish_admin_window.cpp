/*
 * Configures CatalogueWindow for the dishes in list_dishes. dish_profile names the table, list
 * columns, messages and category source; the constructor lays out the controls, describes them in
 * a Controls value and hands that to attach_grid. handle_created runs last, when all controls and
 * connections exist. check_fields supplies the checks particular to dishes, and edit_units opens
 * the unit list for the unit box.
 */
#include "masterdata/dish_admin_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "core/globals.h"

namespace masterdata {

namespace {

CatalogueProfile dish_profile() {
    CatalogueProfile p{"list_dishes",
                       "DISHESNAME",
                       {{"菜品名称", 150, false, "DISHESNAME"}, {"单价", 70, true, "UNPRICE"}, {"单位", 50, false, "UNIT"}},
                       &core::dish_edit_mode, "菜品管理", "菜品名称", "菜品", "菜品"};
    // The table and the window are the ones dish_category_window_profile describes, so a change of
    // either name has to be made in both places.
    p.category_table = "list_dishes_cate";
    p.category_window = "DishCategoryWindow";
    return p;
}

}  // namespace

DishAdminWindow::DishAdminWindow(QWidget* parent)
    : CatalogueWindow(parent, dish_profile(), "DishAdminWindow", "菜品管理", 800, 308) {
    auto* browse = make_group(this, "浏览区", QRect(8, 6, 440, 294));
    菜品类别超级列表框 = make_report_list(browse, "菜品类别超级列表框", {{"类别", 80}}, QRect(8, 20, 110, 266));
    // The list takes its columns from the profile, which keeps headings and database columns
    // defined in one place.
    菜品超级列表框 = make_report_list(browse, "菜品超级列表框", profile().list_columns, QRect(124, 20, 308, 266));
    auto* edit = make_edit_area(QRect(456, 6, 336, 244), QRect(14, 26, 40, 22), QRect(60, 26, 200, 22));
    make_label(edit, "类别", QRect(14, 62, 40, 22));
    类别组合框 = make_combo(edit, "类别组合框", true, QRect(60, 62, 200, 22));
    按钮1 = make_button(edit, "按钮1", "...", QRect(264, 62, 24, 22));
    make_label(edit, "菜名", QRect(14, 98, 40, 22));
    菜名编辑框 = make_edit(edit, "菜名编辑框", QRect(60, 98, 200, 22));
    make_label(edit, "单价", QRect(14, 134, 40, 22));
    单价编辑框 = make_edit(edit, "单价编辑框", QRect(60, 134, 100, 22));
    单位组合框 = make_combo(edit, "单位组合框", true, QRect(166, 134, 94, 22));
    按钮2 = make_button(edit, "按钮2", "...", QRect(264, 134, 24, 22));
    make_label(edit, "简介", QRect(14, 170, 40, 22));
    备注编辑框 = make_edit(edit, "备注编辑框", QRect(60, 170, 260, 22));
    原类编辑框 = make_hidden_edit(this, "原类编辑框");
    原名编辑框 = make_hidden_edit(this, "原名编辑框");
    按钮3 = place_buttons(QRect(456, 266, 78, 28), 86, "按钮3");

    Controls controls;
    controls.list = 菜品超级列表框;
    controls.name_field = 菜名编辑框;
    controls.remembered_name = 原名编辑框;
    controls.close_button = 按钮3;
    controls.category_list = 菜品类别超级列表框;
    controls.category_box = 类别组合框;
    controls.remembered_category = 原类编辑框;
    controls.category_lookup = 按钮1;
    // Each entry ties a column of list_dishes to its box. The last argument of choice_field
    // repeats the alias 单位 given in the query, so the two must stay equal.
    controls.fields = {
        amount_field("UNPRICE", 单价编辑框, "0.00"),
        choice_field("UNIT", 单位组合框, "select [ID],[UNITNAME] as [单位] from list_dishes_unit order by [UNITNAME]",
                     "单位"),
        text_field("REMARK", 备注编辑框)};
    attach_grid(std::move(controls));
    connect(按钮2, &QPushButton::clicked, this, [this] { edit_units(); });
    handle_created();
}

// The && chain stops at the first check that fails, so later questions are not asked. Category and
// name are required, while an unusual price or unit can be confirmed by the operator.
bool DishAdminWindow::check_fields() {
    return require_choice(类别组合框, category_text(), "菜品类别") && require_text(菜名编辑框, name_text(), "菜品名称") &&
           confirm_amount(单价编辑框, "您好，菜品单价不正常，是否继续？") &&
           confirm_filled(单位组合框, platform::ss(单位组合框->currentText()), "您好，菜品单位不正常，是否继续？");
}

void DishAdminWindow::edit_units() { edit_field_choices(单位组合框, "UnitWindow"); }

}  // namespace masterdata
