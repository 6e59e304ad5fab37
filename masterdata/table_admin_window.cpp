#include "masterdata/table_admin_window.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "core/globals.h"

namespace masterdata {

using platform::DbValue;

namespace {

// Status of a free dining table: the only state this editor reads, changes
// or deletes, and the state of every new table.
constexpr const char* free_status = "K";

CatalogueProfile table_profile() {
    CatalogueProfile p;
    p.table = "list_xedesk_cate";
    p.name_column = "CATEGORY";
    p.name_title = "席桌";
    p.load_columns = "[ID],[NUMER],[CATEGORY],[DESKINFO]";
    p.list_query = "select [ID],[CATEGORY] as [席桌],[DESKINFO] as [说明] from list_xedesk_cate order by [ID]";
    p.key_extra = " and [STATUS]=?";
    p.key_extra_params = {DbValue(free_status)};
    p.edit_mode = &core::table_edit_mode;
    p.message_title = "席桌管理";
    p.name_noun = "席桌名称";
    p.record_noun = "席桌";
    p.delete_noun = "席桌类别";
    // A table that is booked, in use or joined is left alone without a word.
    p.keep_row_when_nothing_deleted = true;
    p.quiet_when_nothing_updated = true;
    return p;
}

}  // namespace

TableAdminWindow::TableAdminWindow(QWidget* parent)
    : CatalogueWindow(parent, table_profile(), "TableAdminWindow", "席桌管理", 356, 326) {
    auto* browse = make_group(this, "浏览区", QRect(8, 6, 340, 200));
    席桌类别超级列表框 = make_report_list(browse, "席桌类别超级列表框", {{"席桌", 110}, {"说明", 150}},
                                          QRect(8, 20, 324, 172));
    make_label(this, "席桌", QRect(16, 216, 40, 22));
    席桌编辑框 = make_edit(this, "席桌编辑框", QRect(60, 216, 280, 22));
    make_label(this, "说明", QRect(16, 248, 40, 22));
    说明编辑框 = make_edit(this, "说明编辑框", QRect(60, 248, 280, 22));
    原桌编辑框 = make_hidden_edit(this, "原桌编辑框");
    编号编辑框->setVisible(false);
    添加按钮->setGeometry(60, 286, 80, 28);
    保存按钮->setGeometry(150, 286, 80, 28);
    删除按钮->setGeometry(240, 286, 80, 28);

    Controls controls;
    controls.list = 席桌类别超级列表框;
    controls.name_field = 席桌编辑框;
    controls.remembered_name = 原桌编辑框;
    attach_grid(controls);
    handle_created();
}

core::ColumnValues TableAdminWindow::field_values() {
    return {{"CATEGORY", DbValue(platform::ss(席桌编辑框->text()))},
            {"DESKINFO", DbValue(platform::ss(说明编辑框->text()))}};
}

core::ColumnValues TableAdminWindow::fixed_insert_values() { return {{"STATUS", DbValue(free_status)}}; }

void TableAdminWindow::clear_fields() { 说明编辑框->clear(); }

void TableAdminWindow::show_record(const platform::Recordset& record) {
    说明编辑框->setText(platform::qs(record.read_field("DESKINFO").text()));
}

}  // namespace masterdata
