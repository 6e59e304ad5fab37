// "会员分类与等级": the member categories (list_member_cate) and the member
// grades with their points rules (list_member_grad), two independent
// catalogue editors in one window. Members refer to both by name; nothing
// here touches the members.
#pragma once

#include <QDialog>

#include "masterdata/catalogue_editor.h"

namespace masterdata {

// One of the two editors of the window, embedded as a part of it. Its list
// and buttons run the window's handlers.
class MemberListEditor : public CatalogueEditor {
    Q_OBJECT
public:
    MemberListEditor(QWidget* parent, CatalogueProfile profile, const char* name, int width, int height)
        : CatalogueEditor(parent, std::move(profile), name, "", width, height) {}
    using CatalogueEditor::attach;
    using CatalogueEditor::Controls;
    using CatalogueEditor::Handlers;
    void reset() { reset_editor(); }
    void save() { save_editor(); }
    // Fields whose four numbers are written with two decimals (grades only).
    std::vector<QLineEdit*> two_decimal_fields;
    std::vector<std::string> two_decimal_columns;

protected:
    core::ColumnValues computed_values() override;
    void name_test_passed() override;

private:
    // The two-decimal texts of the save under way, shown once its name test
    // has passed: after a duplicate notice the boxes keep what was typed.
    std::vector<std::string> written_texts_;
};

class MemberGradeWindow : public QDialog {
    Q_OBJECT
public:
    explicit MemberGradeWindow(QWidget* parent = nullptr);
    ~MemberGradeWindow() override;

    // Categories.
    QTreeWidget* 分类超级框 = nullptr;
    QLineEdit* 分类编号框 = nullptr;
    QLineEdit* 分类编辑框 = nullptr;
    QLineEdit* 原类编辑框 = nullptr;
    QPushButton* 分类添加 = nullptr;
    QPushButton* 分类保存 = nullptr;
    // Grades.
    QTreeWidget* 等级超级框 = nullptr;
    QLineEdit* 等级编号框 = nullptr;
    QLineEdit* 等级编辑框 = nullptr;
    QLineEdit* 原等编辑框 = nullptr;
    QLineEdit* 下限编辑框 = nullptr;
    QLineEdit* 上限编辑框 = nullptr;
    QLineEdit* 每消编辑框 = nullptr;
    QLineEdit* 积分编辑框 = nullptr;
    QPushButton* 等级添加 = nullptr;
    QPushButton* 等级保存 = nullptr;

    void handle_created();
    void handle_category_grid_row_change() { load_selected_category(); }
    void handle_category_grid_double_click() { load_selected_category(); }
    void handle_category_grid_key_down(int key);
    void handle_add_category_click() { reset_category_form(); }
    void save_category();
    void handle_grade_grid_row_change() { load_selected_grade(); }
    void handle_grade_grid_double_click() { load_selected_grade(); }
    void handle_grade_grid_key_down(int key);
    void handle_add_grade_click() { reset_grade_form(); }
    void save_grade();

    void load_selected_category();
    void delete_selected_category();
    void reset_category_form();
    void load_selected_grade();
    void delete_selected_grade();
    void reset_grade_form();

private:
    void build_category_editor();
    void build_grade_editor();

    MemberListEditor* categories_ = nullptr;
    MemberListEditor* grades_ = nullptr;
};

// The profiles of the two editors.
CatalogueProfile member_category_profile();
CatalogueProfile member_grade_profile();

// Registers MemberGradeWindow.
void register_member_grade_windows();

}  // namespace masterdata
