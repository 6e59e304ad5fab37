// The five look-up lists whose names the rest of the program uses as plain
// texts: units, dish categories, drink categories, expense categories and
// staff posts. One editor with a single name column, five profiles.
#pragma once

#include "masterdata/catalogue_editor.h"

namespace masterdata {

// What distinguishes one look-up list from another.
struct LookupListProfile {
    const char* class_name;
    const char* caption;
    const char* table;
    const char* name_column;
    const char* list_name;         // the list's design name
    const char* column_title;      // its one column, also the field's label
    const char* field_name;        // the name field's design name
    const char* remembered_name;   // the hidden field of the remembered name
    int* edit_mode;
    const char* message_title;
    const char* duplicate_title;   // nullptr: the message title
    const char* name_noun;         // missing name
    const char* record_noun;       // duplicate name
    const char* delete_noun;       // delete question
};

class LookupListEditor : public CatalogueEditor {
    Q_OBJECT
public:
    void reset_entry() { reset_editor(); }
    void save_entry() { save_editor(); }
    void handle_list_row_change() { load_selected(); }
    void handle_list_double_click() { load_selected(); }
    // Key code 46, Delete.
    void handle_list_key_down(int key);

    QTreeWidget* list() const { return list_; }
    QLineEdit* name_field() const { return name_field_; }
    QLineEdit* remembered_name() const { return remembered_name_; }

protected:
    LookupListEditor(QWidget* parent, const LookupListProfile& profile);
    core::ColumnValues field_values() override;

private:
    QTreeWidget* list_ = nullptr;
    QLineEdit* name_field_ = nullptr;
    QLineEdit* remembered_name_ = nullptr;
};

// "单位": units of measure for dishes, drinks and goods.
class UnitWindow : public LookupListEditor {
    Q_OBJECT
public:
    explicit UnitWindow(QWidget* parent = nullptr);
    QTreeWidget* const 菜品单位超级列表框;
    QLineEdit* const 单位编辑框;
    QLineEdit* const 原单编辑框;
};

// "菜品类别".
class DishCategoryWindow : public LookupListEditor {
    Q_OBJECT
public:
    explicit DishCategoryWindow(QWidget* parent = nullptr);
    QTreeWidget* const 菜品类别超级列表框;
    QLineEdit* const 类名编辑框;
    QLineEdit* const 原类编辑框;
};

// "酒水类别".
class DrinkCategoryWindow : public LookupListEditor {
    Q_OBJECT
public:
    explicit DrinkCategoryWindow(QWidget* parent = nullptr);
    QTreeWidget* const 酒水类别超级列表框;
    QLineEdit* const 类名编辑框;
    QLineEdit* const 原类编辑框;
};

// "类别管理": expense categories, which are also the goods items of the store.
class ExpenseCategoryWindow : public LookupListEditor {
    Q_OBJECT
public:
    explicit ExpenseCategoryWindow(QWidget* parent = nullptr);
    QTreeWidget* const 支出类别超级列表框;
    QLineEdit* const 类名编辑框;
    QLineEdit* const 原名编辑框;
};

// "职位管理": staff posts.
class PostWindow : public LookupListEditor {
    Q_OBJECT
public:
    explicit PostWindow(QWidget* parent = nullptr);
    QTreeWidget* const 职位类别超级列表框;
    QLineEdit* const 职位编辑框;
    QLineEdit* const 原职编辑框;
};

}  // namespace masterdata
