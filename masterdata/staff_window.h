// 员工信息: the staff list, each member's name and post. The staff names are
// the waiters of the front of house.
#pragma once

#include "masterdata/catalogue_editor.h"

namespace masterdata {

class StaffWindow : public CatalogueWindow {
    Q_OBJECT
public:
    explicit StaffWindow(QWidget* parent = nullptr);

    // Look-up button for the posts.
    void edit_posts();

    QTreeWidget* 员工信息超级框 = nullptr;
    QLineEdit* 姓名编辑框 = nullptr;
    QComboBox* 职位组合框 = nullptr;
    QPushButton* 按钮1 = nullptr;
    QPushButton* 返回按钮 = nullptr;

protected:
    bool check_fields() override;
};

}  // namespace masterdata
