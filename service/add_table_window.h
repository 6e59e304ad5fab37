// "席桌增加": the tables joined to one seating. The opener hands the seating
// over in the seating globals (serial, main table, date and meal period) and
// reloads what it shows afterwards; every change is written at once.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "platform/database.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace service {

class AddTableWindow : public QDialog {
    Q_OBJECT
public:
    explicit AddTableWindow(QWidget* parent = nullptr);
    ~AddTableWindow() override;

    QGroupBox* 点菜品点席桌分组框 = nullptr;
    QTreeWidget* 房桌超级框 = nullptr;
    QLabel* 标签1 = nullptr;
    QComboBox* 房桌组合框 = nullptr;
    QPushButton* 按钮1 = nullptr;
    QPushButton* 添加按钮 = nullptr;
    QPushButton* 删除按钮 = nullptr;

    void handle_created();
    void add_table();
    void remove_table();
    void open_table_admin();

private:
    void show_parent_in_caption();
    void fill_joined_tables();
    void fill_table_combo();

    // The seating, read once from the globals at opening.
    std::string serial_;
    std::string main_table_;
    std::string date_;
    std::string period_;
    std::unique_ptr<platform::Database> 外部数据库;
};

// Registers AddTableWindow.
void register_add_table_windows();

}  // namespace service
