/*
 * Fills a list with the free dining tables once, while the dialog is being built, and hands the
 * operator's pick back through core::current_table. That shared text is emptied before anything
 * can fail, and only an accepted row sets it, so a caller reads it after the dialog has closed and
 * takes empty text as no choice. Nothing is reserved here: a listed table can be taken elsewhere
 * while the dialog is open.
 */
#include "service/select_table_window.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include "core/database_connection.h"
#include "core/globals.h"
#include "core/shared_services.h"
#include "core/window_registry.h"
#include "platform/controls.h"
#include "platform/ui.h"

namespace service {

using platform::ss;

SelectTableWindow::SelectTableWindow(QWidget* parent)
    : QDialog(parent), 外部数据库(std::make_unique<platform::Database>()) {
    setObjectName(QStringLiteral("SelectTableWindow"));
    setWindowTitle(QStringLiteral("选择席桌"));
    setFixedSize(356, 326);

    点菜品点席桌分组框 = new QGroupBox(QStringLiteral("浏览区"), this);
    点菜品点席桌分组框->setObjectName(QStringLiteral("点菜品点席桌分组框"));
    点菜品点席桌分组框->setGeometry(8, 6, 340, 268);

    席桌类别超级列表框 = new QTreeWidget(点菜品点席桌分组框);
    席桌类别超级列表框->setObjectName(QStringLiteral("席桌类别超级列表框"));

    platform::keep_without_current_row(席桌类别超级列表框);

    platform::fit_columns_to_cells(席桌类别超级列表框);
    席桌类别超级列表框->setGeometry(10, 20, 320, 238);
    席桌类别超级列表框->setRootIsDecorated(false);
    席桌类别超级列表框->setHeaderLabels({QStringLiteral("席桌")});
    席桌类别超级列表框->setColumnWidth(0, 260);

    确定按钮 = new QPushButton(QStringLiteral("确定(&O)"), this);
    确定按钮->setObjectName(QStringLiteral("确定按钮"));
    确定按钮->setGeometry(166, 284, 84, 30);
    取消按钮 = new QPushButton(QStringLiteral("取消(&C)"), this);
    取消按钮->setObjectName(QStringLiteral("取消按钮"));
    取消按钮->setGeometry(260, 284, 84, 30);
    for (QPushButton* button : {确定按钮, 取消按钮}) platform::take_enter_only_when_focused(button);
    确定按钮->setDefault(true);

    connect(确定按钮, &QPushButton::clicked, this, [this] { handle_ok_click(); });
    connect(取消按钮, &QPushButton::clicked, this, [this] { handle_cancel_click(); });
    platform::on_row_activated(席桌类别超级列表框, [this] { handle_table_grid_double_click(); });

    // Comes last because it fills and focuses the list built above.
    handle_created();
}

SelectTableWindow::~SelectTableWindow() = default;

void SelectTableWindow::handle_created() {
    // An empty result until a table is taken: closing with the close box
    // leaves it empty too.
    core::current_table.clear();
    // Without a connection the dialog still opens, with an empty list that OK cannot accept.
    if (!core::open_window_database(*外部数据库)) return;
    core::fill_grid_from_query(*外部数据库, 席桌类别超级列表框,
                               "select [ID],[CATEGORY] as [席桌] from list_xedesk_cate where [STATUS]='K' order by [ID]",
                               {});
    // Preselecting the first row lets OK work at once; with no free table there is no current row.
    if (席桌类别超级列表框->topLevelItemCount() > 0)
        席桌类别超级列表框->setCurrentItem(席桌类别超级列表框->topLevelItem(0));
    席桌类别超级列表框->setFocus();
}

void SelectTableWindow::handle_ok_click() {
    QTreeWidgetItem* row = 席桌类别超级列表框->currentItem();
    // With no current row the dialog stays open and the result stays empty.
    if (row == nullptr) return;
    // Stored before accept() ends the dialog, so the name is there when the caller resumes.
    core::current_table = ss(row->text(0));
    accept();
}

void SelectTableWindow::handle_table_grid_double_click() { handle_ok_click(); }

void SelectTableWindow::handle_cancel_click() {
    core::current_table.clear();
    reject();
}

void register_select_table_windows() {
    core::register_window("SelectTableWindow", core::modal_opener<SelectTableWindow>());
}

}  // namespace service
