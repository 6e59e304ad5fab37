// "会员管理": the members and their cards (list_member): list, search,
// create, edit and delete members, top up a card's stored value and print
// the member list. Opening locks every card whose expiry date has passed.
#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "platform/database.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace masterdata {

class MemberAdminWindow : public QDialog {
    Q_OBJECT
public:
    explicit MemberAdminWindow(QWidget* parent = nullptr);
    ~MemberAdminWindow() override;

    QLineEdit* 会员编号 = nullptr;
    QLineEdit* 会员名称 = nullptr;
    QComboBox* 会员性别 = nullptr;
    QComboBox* 会员分类 = nullptr;
    QLineEdit* 会员卡号 = nullptr;
    QDateEdit* 加入日期 = nullptr;
    QDateEdit* 截止日期 = nullptr;
    QLineEdit* 会员密码 = nullptr;
    QLineEdit* 确认密码 = nullptr;
    QLineEdit* 证件号码 = nullptr;
    QLineEdit* 通讯地址 = nullptr;
    QLineEdit* 电话 = nullptr;
    QLineEdit* 传真 = nullptr;
    QComboBox* 会员状态 = nullptr;
    QComboBox* 会员等级 = nullptr;
    QLineEdit* 消费次数 = nullptr;
    QLineEdit* 兑换次数 = nullptr;
    QLineEdit* 会员积分 = nullptr;
    QLineEdit* 储值金额 = nullptr;
    QLineEdit* 总消费额 = nullptr;
    QLineEdit* 折扣 = nullptr;
    QLineEdit* 消费满 = nullptr;
    QLineEdit* 返现 = nullptr;
    QCheckBox* 选择框3 = nullptr;  // MECENABLE
    QCheckBox* 选择框2 = nullptr;  // HAVETODA
    QCheckBox* 选择框1 = nullptr;  // AUTOUPAD
    QPlainTextEdit* 会员说明 = nullptr;
    QTreeWidget* 会员超级框 = nullptr;
    QDateEdit* 加入日期框1 = nullptr;
    QDateEdit* 加入日期框2 = nullptr;
    QLineEdit* 关键字 = nullptr;
    QPushButton* 查询按钮 = nullptr;
    QPushButton* 打印按钮 = nullptr;
    QPushButton* 继续按钮 = nullptr;
    QPushButton* 保存按钮 = nullptr;
    QPushButton* 取消按钮 = nullptr;
    QPushButton* 按钮9 = nullptr;   // top-up "充"
    QPushButton* 按钮5 = nullptr;   // "+" beside the grade
    QPushButton* 按钮10 = nullptr;  // "+" beside the category

    void handle_created();
    void handle_grid_row_change();
    void handle_grid_double_click();
    void handle_grid_key_down(int key);
    void handle_continue_click();
    void save();
    void top_up();
    void handle_search_click();
    void handle_keyword_key_down(int key);
    void print_list();
    void edit_grades();
    void edit_categories();
    void handle_cancel_click();

    void load_selected();
    void reset_form();
    void search();
    void delete_selected();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill_categories();
    void fill_grades();
    void lock_expired_cards();
    void fill_list_by_dates();
    void fill_list(const std::string& condition, const platform::DbParams& params);
    void edit_lists(bool grades_first);
    std::string from_date_text() const;
    std::string to_date_text() const;

    long long loaded_id_ = 0;
    std::string loaded_name_;
    // The counters that checkout also writes, as loaded (or topped up here):
    // an edit is saved only while the member's row still holds them.
    std::vector<std::string> loaded_counters_;
    std::unique_ptr<platform::Database> 外部数据库;
};

// Registers MemberAdminWindow.
void register_member_admin_windows();

}  // namespace masterdata
