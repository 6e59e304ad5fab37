// "货品出入库": the goods store. The expense categories serve as goods items;
// each movement in (positive quantity) or out (negative) changes the stock
// row of its goods number and name (list_shopgi_num) and is kept as a
// movement row (list_shopgi_num_grd).
#pragma once

#include <QDialog>
#include <memory>

#include "platform/database.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace backoffice {

class GoodsStockWindow : public QDialog {
    Q_OBJECT
public:
    explicit GoodsStockWindow(QWidget* parent = nullptr);
    ~GoodsStockWindow() override;

    QGroupBox* 分组框1 = nullptr;
    QTreeWidget* 货品库存超级框 = nullptr;
    QTreeWidget* 库存流水超级框 = nullptr;
    QLineEdit* 编号编辑框 = nullptr;
    QComboBox* 货品组合框 = nullptr;
    QPushButton* 按钮1 = nullptr;
    QLineEdit* 数量编辑框 = nullptr;
    QComboBox* 数量单位框 = nullptr;
    QPushButton* 按钮2 = nullptr;
    QLineEdit* 备注编辑框 = nullptr;
    QPushButton* 添加按钮 = nullptr;
    QPushButton* 打印按钮 = nullptr;
    std::unique_ptr<platform::Database> 外部数据库;

    void handle_created();
    void handle_goods_changed();
    void show_movements_of_selected();
    void add_stock_movement();
    void print_stock();
    void open_expense_categories();
    void open_unit_list();
    void reset_entry();

private:
    void fill_goods_combo();
    void fill_unit_combo();
    void fill_stock_list();
};

void register_goods_stock_windows();

}  // namespace backoffice
