/*
 * Sets up an editor over list_maninfo on top of the catalogue window base. The profile fixes the
 * table, the list columns and the save form; the constructor builds the widgets, hands them to the
 * base through attach_grid and then runs handle_created. Added here are the check of required
 * fields and the look-up button beside the post list.
 */
#include "masterdata/staff_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "core/globals.h"

namespace masterdata {

namespace {

CatalogueProfile staff_profile() {
    CatalogueProfile p{"list_maninfo", "MNAME", {{"姓名", 90, false, "MNAME"}, {"职位", 80, false, "POST"}},
                       &core::staff_edit_mode, "员工管理", "员工姓名", "员工", "员工"};
    p.save_form = SaveForm::plain;  // names may repeat: no duplicate check
    return p;
}

}  // namespace

StaffWindow::StaffWindow(QWidget* parent)
    : CatalogueWindow(parent, staff_profile(), "StaffWindow", "员工信息", 800, 252) {
    auto* browse = make_group(this, "浏览区", QRect(8, 6, 300, 238));
    员工信息超级框 = make_report_list(browse, "员工信息超级框", profile().list_columns, QRect(8, 20, 284, 210));
    auto* edit = make_edit_area(QRect(316, 6, 476, 180), QRect(20, 30, 40, 22), QRect(70, 30, 200, 22));
    make_label(edit, "姓名", QRect(20, 72, 40, 22));
    姓名编辑框 = make_edit(edit, "姓名编辑框", QRect(70, 72, 200, 22));
    make_label(edit, "职位", QRect(20, 114, 40, 22));
    职位组合框 = make_combo(edit, "职位组合框", false, QRect(70, 114, 200, 22));
    按钮1 = make_button(edit, "按钮1", "...", QRect(274, 114, 24, 22));
    返回按钮 = place_buttons(QRect(380, 204, 80, 28), 100, "返回按钮");

    Controls controls;
    controls.list = 员工信息超级框;
    controls.name_field = 姓名编辑框;
    controls.close_button = 返回按钮;
    // The select names its column 职位 and the last argument repeats that name; keep the two equal.
    controls.fields = {choice_field("POST", 职位组合框,
                                    "select [ID],[CATEGORY] as [职位] from list_post_cate order by [CATEGORY]", "职位")};
    attach_grid(std::move(controls));
    connect(按钮1, &QPushButton::clicked, this, [this] { edit_posts(); });
    handle_created();
}

// The post is tested before the name, and && stops at the first failure, so the name is not tested
// while the post is missing.
bool StaffWindow::check_fields() {
    return require_choice(职位组合框, platform::ss(职位组合框->currentText()), "员工职位") &&
           require_text(姓名编辑框, name_text(), "员工姓名");
}

void StaffWindow::edit_posts() { edit_field_choices(职位组合框, "PostWindow"); }

}  // namespace masterdata
