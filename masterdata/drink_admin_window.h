// 酒水管理: the drinks catalogue. A drink is bought in a purchase unit at a
// purchase price and sold in a smaller selling unit at a selling price; the
// save also works out the purchase price per selling unit.
#pragma once

#include "masterdata/catalogue_editor.h"

namespace masterdata {

class DrinkAdminWindow : public CatalogueWindow {
    Q_OBJECT
public:
    explicit DrinkAdminWindow(QWidget* parent = nullptr);

    // Look-up buttons for the purchase unit (按钮2) and the selling unit (按钮3).
    void edit_units_big();
    void edit_units();
    // The three small-unit boxes always show one selling unit: an item picked
    // or text typed in one of them is copied into the other two.
    void handle_unit_select();
    void handle_unit_edit();
    void handle_cap_unit_select();
    void handle_cap_unit_edit();
    void handle_sell_unit_select();
    void handle_sell_unit_edit();

    QTreeWidget* 酒水类别超级框 = nullptr;
    QTreeWidget* 酒水超级列表框 = nullptr;
    QComboBox* 类别组合框 = nullptr;
    QPushButton* 按钮1 = nullptr;
    QLineEdit* 酒水编辑框 = nullptr;
    QLineEdit* 进价编辑框 = nullptr;
    QComboBox* 进价单位框 = nullptr;
    QPushButton* 按钮2 = nullptr;
    QLineEdit* 瓶数编辑框 = nullptr;
    QComboBox* 单位组合框 = nullptr;
    QPushButton* 按钮3 = nullptr;
    QLineEdit* 瓶盖编辑框 = nullptr;
    QComboBox* 瓶盖单位框 = nullptr;
    QLineEdit* 卖价编辑框 = nullptr;
    QComboBox* 卖价单位框 = nullptr;
    QLineEdit* 备注编辑框 = nullptr;
    QLineEdit* 原类编辑框 = nullptr;
    QLineEdit* 原名编辑框 = nullptr;
    QPushButton* 返回按钮 = nullptr;

protected:
    bool check_fields() override;
    core::ColumnValues computed_values() override;

private:
    void copy_selling_unit(QComboBox* source);
};

}  // namespace masterdata
