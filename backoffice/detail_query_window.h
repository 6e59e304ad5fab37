// "查询明细": the ordered items of a date range, settled or not, filtered by
// table, by waiter or by a free-text search; the list prints through the
// report window.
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

class DetailQueryWindow : public QDialog {
    Q_OBJECT
public:
    explicit DetailQueryWindow(QWidget* parent = nullptr);
    ~DetailQueryWindow() override;

    QGroupBox* 查询条件框 = nullptr;
    QGroupBox* 时间框 = nullptr;
    QDateEdit* 日期框开始时间 = nullptr;
    QDateEdit* 日期框结束时间 = nullptr;
    QGroupBox* 房桌框 = nullptr;
    QComboBox* 房桌组合框 = nullptr;
    QGroupBox* 服务员框 = nullptr;
    QComboBox* 服员组合框 = nullptr;
    QGroupBox* 自定义查询框 = nullptr;
    QLineEdit* 查询编辑框 = nullptr;
    QPushButton* 查询按钮 = nullptr;
    QPushButton* 打印按钮 = nullptr;
    QGroupBox* 流水明细框 = nullptr;
    QTreeWidget* 消费菜品超级框 = nullptr;

    void handle_created();
    void reset_filters();
    // Lists the items of the range that also meet the condition (a
    // statement text with "?" placeholders for `params`; empty for none).
    void run_query(const std::string& condition, const platform::DbParams& params = {});
    void handle_start_date_changed();
    void handle_end_date_changed();
    void handle_table_changed();
    void handle_waiter_changed();
    void handle_search_click();
    void handle_search_key_down();
    void handle_search_got_focus();
    void print_details();

    std::string start_text() const;
    std::string end_text() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run_search();

    std::unique_ptr<platform::Database> 外部数据库;
};

// Registers DetailQueryWindow, ProfitLossWindow and DrinkStocktakeWindow.
void register_business_report_windows();

}  // namespace backoffice
