#include "masterdata/lookup_list_windows.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "core/globals.h"

namespace masterdata {

namespace {

CatalogueProfile catalogue_profile(const LookupListProfile& p) {
    const std::string column = p.name_column;
    CatalogueProfile profile;
    profile.table = p.table;
    profile.name_column = column;
    profile.name_title = p.column_title;
    profile.load_columns = "[ID],[NUMER],[" + column + "]";
    profile.list_query = "select [ID],[" + column + "] as [" + p.column_title + "] from " + p.table + " order by [" +
                         column + "]";
    profile.edit_mode = p.edit_mode;
    profile.message_title = p.message_title;
    profile.duplicate_title = p.duplicate_title ? p.duplicate_title : "";
    profile.name_noun = p.name_noun;
    profile.record_noun = p.record_noun;
    profile.delete_noun = p.delete_noun;
    return profile;
}

const LookupListProfile unit_profile = {
    "UnitWindow", "单位", "list_dishes_unit", "UNITNAME", "菜品单位超级列表框", "单位", "单位编辑框",
    "原单编辑框", &core::units_edit_mode, "单位管理", "项目单位", "单位名称", "单位", "单位项目"};
const LookupListProfile dish_category_profile = {
    "DishCategoryWindow", "菜品类别", "list_dishes_cate", "CATEGORY", "菜品类别超级列表框", "类别", "类名编辑框",
    "原类编辑框", &core::dish_category_edit_mode, "类别管理", nullptr, "类别名称", "类别", "菜品类别"};
const LookupListProfile drink_category_profile = {
    "DrinkCategoryWindow", "酒水类别", "list_drinks_cate", "CATEGORY", "酒水类别超级列表框", "类别", "类名编辑框",
    "原类编辑框", &core::drink_category_edit_mode, "类别管理", nullptr, "类别名称", "类别", "酒水类别"};
const LookupListProfile expense_category_profile = {
    "ExpenseCategoryWindow", "类别管理", "list_buyshop_cate", "CATEGORY", "支出类别超级列表框", "类别", "类名编辑框",
    "原名编辑框", &core::expense_category_edit_mode, "类别管理", nullptr, "类别名称", "类别", "支出类别"};
const LookupListProfile post_profile = {
    "PostWindow", "职位管理", "list_post_cate", "CATEGORY", "职位类别超级列表框", "职位", "职位编辑框",
    "原职编辑框", &core::post_edit_mode, "职位管理", nullptr, "职位名称", "职位", "职位类别"};

}  // namespace

LookupListEditor::LookupListEditor(QWidget* parent, const LookupListProfile& p)
    : CatalogueEditor(parent, catalogue_profile(p), p.class_name, p.caption, 356, 326) {
    auto* browse = make_group(this, "浏览区", QRect(8, 6, 340, 234));
    list_ = make_report_list(browse, p.list_name, {{p.column_title, 260}}, QRect(8, 20, 324, 206));
    make_label(this, p.column_title, QRect(16, 250, 40, 22));
    name_field_ = make_edit(this, p.field_name, QRect(60, 250, 280, 22));
    remembered_name_ = make_hidden_edit(this, p.remembered_name);
    编号编辑框->setVisible(false);
    添加按钮->setGeometry(60, 286, 80, 28);
    保存按钮->setGeometry(150, 286, 80, 28);
    删除按钮->setGeometry(240, 286, 80, 28);

    Controls controls;
    controls.list = list_;
    controls.name_field = name_field_;
    controls.remembered_name = remembered_name_;
    attach(controls, {[this] { save_entry(); }, [this] { handle_list_row_change(); },
                      [this] { handle_list_double_click(); }, [this](int key) { handle_list_key_down(key); }});
    handle_created();
}

void LookupListEditor::handle_list_key_down(int key) {
    if (key == Qt::Key_Delete) delete_selected();
}

core::ColumnValues LookupListEditor::field_values() {
    return {{profile().name_column, platform::DbValue(name_text())}};
}

UnitWindow::UnitWindow(QWidget* parent)
    : LookupListEditor(parent, unit_profile), 菜品单位超级列表框(list()), 单位编辑框(name_field()),
      原单编辑框(remembered_name()) {}

DishCategoryWindow::DishCategoryWindow(QWidget* parent)
    : LookupListEditor(parent, dish_category_profile), 菜品类别超级列表框(list()), 类名编辑框(name_field()),
      原类编辑框(remembered_name()) {}

DrinkCategoryWindow::DrinkCategoryWindow(QWidget* parent)
    : LookupListEditor(parent, drink_category_profile), 酒水类别超级列表框(list()), 类名编辑框(name_field()),
      原类编辑框(remembered_name()) {}

ExpenseCategoryWindow::ExpenseCategoryWindow(QWidget* parent)
    : LookupListEditor(parent, expense_category_profile), 支出类别超级列表框(list()), 类名编辑框(name_field()),
      原名编辑框(remembered_name()) {}

PostWindow::PostWindow(QWidget* parent)
    : LookupListEditor(parent, post_profile), 职位类别超级列表框(list()), 职位编辑框(name_field()),
      原职编辑框(remembered_name()) {}

}  // namespace masterdata
