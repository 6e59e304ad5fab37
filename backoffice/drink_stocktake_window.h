// "酒水盘点": per drink of the stock, the current stock, the purchases put
// into stock and the settled sales of a date range, with a profit figure
// and the bottle-cap value; filtered by drink category.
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

class DrinkStocktakeWindow : public QDialog {
    Q_OBJECT
public:
    explicit DrinkStocktakeWindow(QWidget* parent = nullptr);
    ~DrinkStocktakeWindow() override;

    QGroupBox* 时间框 = nullptr;
    QDateEdit* 日期框开始时间 = nullptr;
    QDateEdit* 日期框结束时间 = nullptr;
    QGroupBox* 类别框 = nullptr;
    QComboBox* 类别组合框 = nullptr;
    QGroupBox* 盈利小计框 = nullptr;
    QLineEdit* 小计金额编辑框 = nullptr;
    QGroupBox* 瓶盖小计框 = nullptr;
    QLineEdit* 小计瓶盖编辑框 = nullptr;
    QGroupBox* 信息浏览框 = nullptr;
    QTreeWidget* 酒水超级列表框 = nullptr;
    QPushButton* 打印按钮 = nullptr;

    void handle_created();
    void init_filters();
    void run_stocktake();
    void handle_start_date_changed();
    void handle_end_date_changed();
    void handle_category_changed();
    void print_stocktake();

    std::string start_text() const;
    std::string end_text() const;

private:
    std::unique_ptr<platform::Database> 外部数据库;
};

}  // namespace backoffice
