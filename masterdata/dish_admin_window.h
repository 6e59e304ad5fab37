// 菜品管理: the dish catalogue, each dish's category, name, price, unit and
// description; a category list on the left filters the dish list.
#pragma once

#include "masterdata/catalogue_editor.h"

namespace masterdata {

class DishAdminWindow : public CatalogueWindow {
    Q_OBJECT
public:
    explicit DishAdminWindow(QWidget* parent = nullptr);

    // Look-up button for the units.
    void edit_units();

    QTreeWidget* 菜品类别超级列表框 = nullptr;
    QTreeWidget* 菜品超级列表框 = nullptr;
    QComboBox* 类别组合框 = nullptr;
    QPushButton* 按钮1 = nullptr;
    QLineEdit* 菜名编辑框 = nullptr;
    QLineEdit* 单价编辑框 = nullptr;
    QComboBox* 单位组合框 = nullptr;
    QPushButton* 按钮2 = nullptr;
    QLineEdit* 备注编辑框 = nullptr;
    QLineEdit* 原类编辑框 = nullptr;
    QLineEdit* 原名编辑框 = nullptr;
    QPushButton* 按钮3 = nullptr;

protected:
    bool check_fields() override;
};

}  // namespace masterdata
