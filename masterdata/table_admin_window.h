// 席桌管理: the restaurant's dining tables, their names and descriptions. Only a
// free table can be loaded, changed or deleted here; a new table starts free.
#pragma once

#include "masterdata/catalogue_editor.h"

namespace masterdata {

class TableAdminWindow : public CatalogueWindow {
    Q_OBJECT
public:
    explicit TableAdminWindow(QWidget* parent = nullptr);

    QTreeWidget* 席桌类别超级列表框 = nullptr;
    QLineEdit* 席桌编辑框 = nullptr;
    QLineEdit* 说明编辑框 = nullptr;
    QLineEdit* 原桌编辑框 = nullptr;
};

}  // namespace masterdata
