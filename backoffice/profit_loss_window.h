// "盈亏盘点": the settled bills of a date range set against the drink
// purchase lines put into stock in that range, with their totals and the
// difference; both lists print through the report window.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "platform/database.h"

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace backoffice {

class ProfitLossWindow : public QDialog {
    Q_OBJECT
public:
    explicit ProfitLossWindow(QWidget* parent = nullptr);
    ~ProfitLossWindow() override;

    QGroupBox* 起止时间框 = nullptr;
    QDateEdit* 日期框开始时间 = nullptr;
    QDateEdit* 日期框结束时间 = nullptr;
    QPushButton* 按钮1 = nullptr;
    QGroupBox* 总计金额框 = nullptr;
    QLineEdit* 销售总额编辑框 = nullptr;
    QLineEdit* 进货总额编辑框 = nullptr;
    QLineEdit* 盈亏总额编辑框 = nullptr;
    QGroupBox* 销售分类统计框 = nullptr;
    QTreeWidget* 销售统计超级框 = nullptr;
    QGroupBox* 进货分类统计框 = nullptr;
    QTreeWidget* 进货统计超级框 = nullptr;
    QPushButton* 打印销售按钮 = nullptr;
    QPushButton* 打印进货按钮 = nullptr;
    QPushButton* 返回总计按钮 = nullptr;

    void handle_created();
    void init_date_range();
    void run_statistics();
    void handle_start_date_changed();
    void handle_end_date_changed();
    void handle_ok_click();
    void print_sales();
    void print_purchases();
    void handle_return_click();

    // The range bounds as date texts ("2012-3-5").
    std::string start_text() const;
    std::string end_text() const;

private:
    void print_list(QTreeWidget* list, QPushButton* button, const std::string& title, const std::string& total);

    std::unique_ptr<platform::Database> 外部数据库;
};

}  // namespace backoffice
