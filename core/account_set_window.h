// "帐套配置": creates and edits the account-set files of the folder qcf.
// Opened from the login window's 配置按钮; works on files only and opens no
// database connection.
#pragma once

#include <QDialog>
#include <string>

#include "core/globals.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace core {

class AccountSetWindow : public QDialog {
    Q_OBJECT
public:
    explicit AccountSetWindow(QWidget* parent = nullptr);
    ~AccountSetWindow() override;

    QGroupBox* 分组框1 = nullptr;
    QComboBox* 数据库_组合框 = nullptr;
    QPushButton* 超级按钮4 = nullptr;
    QComboBox* 数据库_类型 = nullptr;
    QLineEdit* 服务中心名称_编辑框 = nullptr;
    QLineEdit* 服务器地址_编辑框 = nullptr;
    QLineEdit* 服务器端口_编辑框 = nullptr;
    QLineEdit* 操作员_编辑框 = nullptr;
    QLineEdit* 操作密码_编辑框 = nullptr;
    QPushButton* 配置确定_超级按钮 = nullptr;
    QPushButton* 配置修改_超级按钮 = nullptr;
    QPushButton* 配置重置_超级按钮 = nullptr;
    QPushButton* 配置返回_超级按钮 = nullptr;

    void handle_created();
    void handle_name_selected();
    void handle_name_typed();
    void handle_browse_click();
    void handle_create_click();
    void handle_modify_click();
    void handle_reset_click();
    void handle_back_click();

    void load_account_set_files(const std::string& folder);
    void load_account_set_into_form(const std::string& path);

    // The path of the file loaded into the form; empty in create mode.
    const std::string& remembered_path() const { return remembered_path_; }
    bool in_modify_mode() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void set_modify_mode(bool modify);
    void clear_fields();
    // The field checks of create and modify; false when one failed (its
    // message is shown and the field has the focus).
    bool check_fields(bool create);
    AccountSet form_account_set() const;

    std::string remembered_path_;
};

void register_account_set_windows();

}  // namespace core
