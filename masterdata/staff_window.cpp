#include "masterdata/staff_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "core/globals.h"

namespace masterdata {

using platform::DbValue;
using platform::ss;

namespace {

constexpr const char* post_query = "select [ID],[CATEGORY] as [职位] from list_post_cate order by [CATEGORY]";

CatalogueProfile staff_profile() {
    CatalogueProfile p;
    p.table = "list_maninfo";
    p.name_column = "MNAME";
    p.name_title = "姓名";
    p.load_columns = "[ID],[NUMER],[MNAME],[POST]";
    p.list_query = "select [ID],[MNAME] as [姓名],[POST] as [职位] from list_maninfo order by [MNAME]";
    p.edit_mode = &core::staff_edit_mode;
    p.save_form = SaveForm::plain;
    p.message_title = "员工管理";
    p.name_noun = "员工姓名";
    p.record_noun = "员工";
    p.delete_noun = "员工";
    return p;
}

}  // namespace

StaffWindow::StaffWindow(QWidget* parent)
    : CatalogueWindow(parent, staff_profile(), "StaffWindow", "员工信息", 800, 252) {
    auto* browse = make_group(this, "浏览区", QRect(8, 6, 300, 238));
    员工信息超级框 = make_report_list(browse, "员工信息超级框", {{"姓名", 90}, {"职位", 80}}, QRect(8, 20, 284, 210));
    auto* edit = make_group(this, "编辑区", QRect(316, 6, 476, 180));
    make_label(edit, "编号", QRect(20, 30, 40, 22));
    编号编辑框->setParent(edit);
    编号编辑框->setGeometry(70, 30, 200, 22);
    make_label(edit, "姓名", QRect(20, 72, 40, 22));
    姓名编辑框 = make_edit(edit, "姓名编辑框", QRect(70, 72, 200, 22));
    make_label(edit, "职位", QRect(20, 114, 40, 22));
    职位组合框 = make_combo(edit, "职位组合框", false, QRect(70, 114, 200, 22));
    按钮1 = make_button(edit, "按钮1", "...", QRect(274, 114, 24, 22));
    添加按钮->setGeometry(380, 204, 80, 28);
    保存按钮->setGeometry(480, 204, 80, 28);
    删除按钮->setGeometry(580, 204, 80, 28);
    返回按钮 = make_button(this, "返回按钮", "返回(&C)", QRect(680, 204, 80, 28));

    Controls controls;
    controls.list = 员工信息超级框;
    controls.name_field = 姓名编辑框;
    controls.close_button = 返回按钮;
    attach_grid(controls);
    connect(按钮1, &QPushButton::clicked, this, [this] { edit_posts(); });
    handle_created();
}

void StaffWindow::fill_choices() { core::fill_combo_from_query(database(), 职位组合框, post_query, {}, "职位"); }

bool StaffWindow::check_fields() {
    return require_choice(职位组合框, ss(职位组合框->currentText()), "员工职位") &&
           require_text(姓名编辑框, name_text(), "员工姓名");
}

core::ColumnValues StaffWindow::field_values() {
    return {{"MNAME", DbValue(name_text())}, {"POST", DbValue(ss(职位组合框->currentText()))}};
}

void StaffWindow::clear_fields() { select_first_item(职位组合框); }

void StaffWindow::show_record(const platform::Recordset& record) {
    select_exact_item(职位组合框, record.read_field("POST").text());
}

void StaffWindow::edit_posts() { run_lookup_button(this, database(), 职位组合框, "PostWindow", post_query, "职位"); }

}  // namespace masterdata
