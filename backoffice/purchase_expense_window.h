// "进货支出": the purchase expense register. Lists every expense entry
// (list_buysh_opgi) and adds new ones by expense category; a negative amount
// records a refund received. Drink purchases are booked here by the stock-in
// of the drinks purchase window, under the category "酒水".
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "platform/database.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace backoffice {

class PurchaseExpenseWindow : public QDialog {
    Q_OBJECT
public:
    explicit PurchaseExpenseWindow(QWidget* parent = nullptr);
    ~PurchaseExpenseWindow() override;

    QGroupBox* 分组框1 = nullptr;
    QTreeWidget* 进货支出超级框 = nullptr;
    QDateEdit* 日期框 = nullptr;
    QComboBox* 类别组合框 = nullptr;
    QPushButton* 按钮1 = nullptr;
    QLineEdit* 金额编辑框 = nullptr;
    QLineEdit* 备注编辑框 = nullptr;
    QPushButton* 添加按钮 = nullptr;
    QPushButton* 打印按钮 = nullptr;
    QPushButton* 库管按钮 = nullptr;
    std::unique_ptr<platform::Database> 外部数据库;

    void handle_created();
    void add_expense();
    void print_expenses();
    void open_expense_categories();
    void open_goods_stock();
    void reset_entry();

private:
    void fill_category_combo();
    void fill_expense_list();
};

void register_purchase_expense_windows();

}  // namespace backoffice
