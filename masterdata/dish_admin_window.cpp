#include "masterdata/dish_admin_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "core/globals.h"

namespace masterdata {

using platform::DbValue;
using platform::qs;
using platform::ss;

namespace {

constexpr const char* unit_query = "select [ID],[UNITNAME] as [单位] from list_dishes_unit order by [UNITNAME]";

CatalogueProfile dish_profile() {
    const std::string columns = "select [ID],[DISHESNAME] as [菜品名称],[UNPRICE] as [单价],[UNIT] as [单位] from list_dishes";
    CatalogueProfile p;
    p.table = "list_dishes";
    p.name_column = "DISHESNAME";
    p.name_title = "菜品名称";
    p.load_columns = "[ID],[NUMER],[CATEGORY],[DISHESNAME],[UNPRICE],[UNIT],[REMARK]";
    p.list_query = columns + " order by [DISHESNAME]";
    p.edit_mode = &core::dish_edit_mode;
    p.message_title = "菜品管理";
    p.name_noun = "菜品名称";
    p.record_noun = "菜品";
    p.delete_noun = "菜品";
    p.category_column = "CATEGORY";
    p.category_query = "select [ID],[CATEGORY] as [类别] from list_dishes_cate order by [CATEGORY]";
    p.category_title = "类别";
    p.category_list_query = columns + " where [CATEGORY]=? order by [DISHESNAME]";
    p.category_window = "DishCategoryWindow";
    return p;
}

}  // namespace

DishAdminWindow::DishAdminWindow(QWidget* parent)
    : CatalogueWindow(parent, dish_profile(), "DishAdminWindow", "菜品管理", 800, 308) {
    auto* browse = make_group(this, "浏览区", QRect(8, 6, 440, 294));
    菜品类别超级列表框 = make_report_list(browse, "菜品类别超级列表框", {{"类别", 80}}, QRect(8, 20, 110, 266));
    菜品超级列表框 = make_report_list(browse, "菜品超级列表框", {{"菜品名称", 150}, {"单价", 70, true}, {"单位", 50}},
                                      QRect(124, 20, 308, 266));
    auto* edit = make_group(this, "编辑区", QRect(456, 6, 336, 244));
    make_label(edit, "编号", QRect(14, 26, 40, 22));
    编号编辑框->setParent(edit);
    编号编辑框->setGeometry(60, 26, 200, 22);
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
    添加按钮->setGeometry(456, 266, 78, 28);
    保存按钮->setGeometry(542, 266, 78, 28);
    删除按钮->setGeometry(628, 266, 78, 28);
    按钮3 = make_button(this, "按钮3", "返回(&C)", QRect(714, 266, 78, 28));

    Controls controls;
    controls.list = 菜品超级列表框;
    controls.name_field = 菜名编辑框;
    controls.remembered_name = 原名编辑框;
    controls.close_button = 按钮3;
    controls.category_list = 菜品类别超级列表框;
    controls.category_box = 类别组合框;
    controls.remembered_category = 原类编辑框;
    controls.category_lookup = 按钮1;
    attach_grid(controls);
    connect(按钮2, &QPushButton::clicked, this, [this] { edit_units(); });
    handle_created();
}

void DishAdminWindow::fill_choices() { core::fill_combo_from_query(database(), 单位组合框, unit_query, {}, "单位"); }

bool DishAdminWindow::check_fields() {
    return require_choice(类别组合框, category_text(), "菜品类别") &&
           require_text(菜名编辑框, name_text(), "菜品名称") &&
           confirm_amount(单价编辑框, "您好，菜品单价不正常，是否继续？") &&
           confirm_filled(单位组合框, ss(单位组合框->currentText()), "您好，菜品单位不正常，是否继续？");
}

core::ColumnValues DishAdminWindow::field_values() {
    return {{"CATEGORY", DbValue(category_text())},
            {"DISHESNAME", DbValue(name_text())},
            {"UNPRICE", amount_value(ss(单价编辑框->text()))},
            {"UNIT", DbValue(ss(单位组合框->currentText()))},
            {"REMARK", DbValue(ss(备注编辑框->text()))}};
}

void DishAdminWindow::clear_fields() {
    备注编辑框->clear();
    select_first_item(单位组合框);
    单价编辑框->setText(QStringLiteral("0.00"));
}

void DishAdminWindow::show_record(const platform::Recordset& record) {
    单价编辑框->setText(qs(record.read_field("UNPRICE").text()));
    单位组合框->setEditText(qs(record.read_field("UNIT").text()));
    备注编辑框->setText(qs(record.read_field("REMARK").text()));
}

void DishAdminWindow::edit_units() { run_lookup_button(this, database(), 单位组合框, "UnitWindow", unit_query, "单位"); }

}  // namespace masterdata
