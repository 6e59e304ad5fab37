#include "masterdata/table_admin_window.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "core/globals.h"

namespace masterdata {

namespace {

CatalogueProfile table_profile() {
    CatalogueProfile p{"list_xedesk_cate", "CATEGORY", {{"席桌", 110, false, "CATEGORY"}, {"说明", 150, false, "DESKINFO"}},
                       &core::table_edit_mode, "席桌管理", "席桌名称", "席桌", "席桌类别"};
    p.list_order = "ID";  // every table, whatever its status, in the order it was added
    // Only a free table (K) is read, changed or deleted; a new table is free.
    p.guard_column = "STATUS";
    p.guard_value = "K";
    return p;
}

}  // namespace

TableAdminWindow::TableAdminWindow(QWidget* parent)
    : CatalogueWindow(parent, table_profile(), "TableAdminWindow", "席桌管理", 356, 326) {
    auto* browse = make_group(this, "浏览区", QRect(8, 6, 340, 200));
    席桌类别超级列表框 = make_report_list(browse, "席桌类别超级列表框", profile().list_columns, QRect(8, 20, 324, 172));
    make_label(this, "席桌", QRect(16, 216, 40, 22));
    席桌编辑框 = make_edit(this, "席桌编辑框", QRect(60, 216, 280, 22));
    make_label(this, "说明", QRect(16, 248, 40, 22));
    说明编辑框 = make_edit(this, "说明编辑框", QRect(60, 248, 280, 22));
    原桌编辑框 = make_hidden_edit(this, "原桌编辑框");
    编号编辑框->setVisible(false);
    place_buttons(QRect(60, 286, 80, 28), 90);

    Controls controls;
    controls.list = 席桌类别超级列表框;
    controls.name_field = 席桌编辑框;
    controls.remembered_name = 原桌编辑框;
    controls.fields = {text_field("DESKINFO", 说明编辑框)};
    attach_grid(std::move(controls));
    handle_created();
}

}  // namespace masterdata
