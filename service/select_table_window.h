// "选择席桌": the table picker. Lists the dining tables whose live status is
// free; its only result is core::current_table, the picked table's name, or
// the empty text when the operator cancelled or closed the window. The
// window changes nothing in the database.
#pragma once

#include <QDialog>
#include <memory>

#include "platform/database.h"

class QGroupBox;
class QPushButton;
class QTreeWidget;

namespace service {

class SelectTableWindow : public QDialog {
    Q_OBJECT
public:
    explicit SelectTableWindow(QWidget* parent = nullptr);
    ~SelectTableWindow() override;

    QGroupBox* 点菜品点席桌分组框 = nullptr;
    QTreeWidget* 席桌类别超级列表框 = nullptr;
    QPushButton* 确定按钮 = nullptr;
    QPushButton* 取消按钮 = nullptr;

    void handle_created();
    void handle_ok_click();
    void handle_table_grid_double_click();
    void handle_cancel_click();

private:
    std::unique_ptr<platform::Database> 外部数据库;
};

// Registers SelectTableWindow.
void register_select_table_windows();

}  // namespace service
