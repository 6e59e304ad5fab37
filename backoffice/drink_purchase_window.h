// "酒水进货": drink purchases. A purchase line (list_drinks_buy) is registered
// first ("N") for a picked drink, its quantity given in purchase units and
// converted to selling units (or the other way round); a negative quantity
// is a return. The stock-in puts the ticked lines into the drinks stock
// (list_drinks_num) and books their money as one purchase expense of the
// category "酒水".
#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "backoffice/drinks_stock.h"
#include "platform/database.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace backoffice {

// A line of the purchase window's lines list as the stock-in run takes it.
struct ListedPurchaseLine {
    bool ticked = false;
    long long id = 0;     // the line's ID (the list row's value)
    StockInLine stock;    // 编号, 类别, 酒水名称, 数量, 单位, 流水号
    std::string money;    // 金额
};

// What came of a stock-in run.
struct StockInRun {
    bool done = false;           // committed; false: nothing of the run is written
    int stocked_elsewhere = 0;   // ticked lines another workstation stocked in meanwhile
};

// The stock-in run of the purchase window on its connection: every ticked
// line still registered ("N") is marked "Y" and raises the drinks stock, and
// one expense of "酒水" with the money of the lines stocked in is booked for
// the purchase date ("2012-3-5"). All of it stands or falls together.
StockInRun stock_in_purchase_lines(platform::Database& db, const std::vector<ListedPurchaseLine>& lines,
                                   const std::string& purchase_date);

class DrinkPurchaseWindow : public QDialog {
    Q_OBJECT
public:
    explicit DrinkPurchaseWindow(QWidget* parent = nullptr);
    ~DrinkPurchaseWindow() override;

    QGroupBox* 分组框1 = nullptr;  // 酒水列表
    QGroupBox* 分组框2 = nullptr;  // 酒水进货流水
    QGroupBox* 分组框3 = nullptr;  // 酒水进货添加
    QComboBox* 酒水类别组合框 = nullptr;
    QPushButton* 按钮1 = nullptr;
    QPushButton* 按钮2 = nullptr;
    QTreeWidget* 酒水超级列表框 = nullptr;
    QTreeWidget* 酒水进货流水超级框 = nullptr;
    QDateEdit* 进货日期框 = nullptr;
    QLineEdit* 数量编辑框 = nullptr;
    QLabel* 大单位 = nullptr;
    QLineEdit* 入库编辑框 = nullptr;
    QLabel* 单位 = nullptr;
    QLineEdit* 金额编辑框 = nullptr;
    QLineEdit* 备注编辑框 = nullptr;
    QPushButton* 添加按钮 = nullptr;
    QPushButton* 完成退出按钮 = nullptr;
    QPushButton* 打印按钮 = nullptr;
    QPushButton* 返回按钮 = nullptr;
    QLineEdit* 编号编辑框 = nullptr;
    QLineEdit* 进价编辑框 = nullptr;
    QLineEdit* 瓶数编辑框 = nullptr;
    QLineEdit* 酒类编辑框 = nullptr;
    QLineEdit* 酒编编辑框 = nullptr;
    QLineEdit* 酒名编辑框 = nullptr;
    std::unique_ptr<platform::Database> 外部数据库;

    void handle_created();
    void handle_category_changed();
    void handle_drink_row_change();
    void handle_drink_double_click();
    void handle_quantity_got_focus();
    void handle_quantity_lost_focus();
    void handle_stock_in_got_focus();
    void handle_stock_in_lost_focus();
    void add_purchase_line();
    void stock_in_checked_lines();
    void print_purchase_lines();
    void open_drink_categories();
    void open_drink_admin();
    void handle_return_click();

    void reset_entry();
    void filter_drinks_by_category();
    void load_selected_drink();
    // True while a drink is picked (picked from the list and no reset since).
    bool drink_picked() const { return drink_picked_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill_category_combo();
    void fill_drinks(const std::string& category);  // "" for all drinks
    void fill_purchase_lines();
    void tell(const std::string& text);

    bool drink_picked_ = false;
};

void register_drink_purchase_windows();

}  // namespace backoffice
