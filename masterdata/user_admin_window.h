// "用户管理": operators (list_user_info) and user types with their five
// rights (list_user_type), two editors side by side in one window. Both
// follow the catalogue editor pattern; the built-in administrator rows
// (number 201200000000) can be edited in part but never deleted.
#pragma once

#include <QDialog>
#include <array>
#include <memory>
#include <string>

#include "platform/database.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace masterdata {

// The two halves share the connection and the window, but each has its own current row and its own
// mode flag. The flags are globals in core, not members, so they are not tied to one instance of
// this class.
class UserAdminWindow : public QDialog {
    Q_OBJECT
public:
    explicit UserAdminWindow(QWidget* parent = nullptr);
    ~UserAdminWindow() override;

    // Lends the connection; the window keeps ownership, so the reference must not outlive it.
    platform::Database& database() { return *外部数据库; }

    // Operators.
    QTreeWidget* 用户信息超级框 = nullptr;
    // The operator's number. It can be edited, and saving a changed number renumbers the chosen
    // row.
    QLineEdit* 用户编辑框 = nullptr;
    QLineEdit* 姓名编辑框 = nullptr;
    QLineEdit* 密码编辑框 = nullptr;
    QComboBox* 类型组合框 = nullptr;
    QPushButton* 添加按钮 = nullptr;
    QPushButton* 保存按钮 = nullptr;
    QPushButton* 删除按钮 = nullptr;
    // User types.
    QTreeWidget* 权限超级框 = nullptr;
    QLineEdit* 类型编辑框 = nullptr;
    QGroupBox* 分组框2 = nullptr;
    QCheckBox* 浏览信息选择框 = nullptr;
    QCheckBox* 编辑信息选择框 = nullptr;
    QCheckBox* 查询统计选择框 = nullptr;
    QCheckBox* 数据操作选择框 = nullptr;
    QCheckBox* 管理用户选择框 = nullptr;
    QPushButton* 权限添加 = nullptr;
    QPushButton* 权限保存 = nullptr;
    // The type's number, read-only: it comes from the loaded row or from a new serial number.
    QLineEdit* 权限编辑框 = nullptr;
    // The type's name as loaded, empty while a new type is entered.
    QLineEdit* 原权编辑框 = nullptr;

    void handle_created();
    void handle_user_grid_row_change() { load_selected_user(); }
    void handle_user_grid_double_click() { load_selected_user(); }
    void handle_add_user_click() { reset_user_form(); }
    void save_user();
    void handle_delete_user_click() { delete_selected_user(); }
    void handle_user_grid_key_down(int key);
    void handle_type_grid_row_change() { load_selected_type(); }
    void handle_type_grid_double_click() { load_selected_type(); }
    void handle_add_type_click() { reset_type_form(); }
    void save_type();
    void handle_type_grid_key_down(int key);

    void reset_user_form();
    void load_selected_user();
    void delete_selected_user();
    void reset_type_form();
    void load_selected_type();
    void delete_selected_type();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill_user_list();
    void fill_type_list(bool by_name);
    void fill_type_combo(bool by_name);
    // Both key functions return false when no row is current, and callers must then leave the
    // outputs unused.
    bool user_row_key(std::string& number, long long& id) const;
    bool type_row_key(std::string& name, long long& id) const;
    // The tick boxes in the order of the flag columns; loading and saving rely on it.
    std::array<QCheckBox*, 5> right_boxes() const;

    std::unique_ptr<platform::Database> 外部数据库;
};

void register_user_admin_windows();

}  // namespace masterdata
