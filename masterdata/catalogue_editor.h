// The catalogue editor: the one pattern every master-data window is built on.
// A modal window with its own connection, a report-style list of one table's
// records, an edit area for one record and the buttons 添加(&A), 保存(&S) and
// 删除(&D). Each editor is a profile (table, name column, list, fields,
// message title and nouns) plus the few steps in which it departs.
//
// Also here: the look-up button beside a combo box filled from a list table,
// and the small form-building helpers the editors share.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/decimal.h"
#include "core/shared_services.h"
#include "platform/database.h"
#include "platform/ui.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace masterdata {

// ---------------------------------------------------------------- forms

// A column of a report-style list; `column` names the table column that the
// list query shows under the title (lists filled from fixed queries need none).
struct ListColumn {
    const char* title;
    int width;
    bool centred = false;
    const char* column = nullptr;
};

// A report-style list with titled columns of fixed widths (no root
// decoration, one row selected at a time; centred columns drawn centred).
QTreeWidget* make_report_list(QWidget* parent, const char* name, const std::vector<ListColumn>& columns,
                              const QRect& geometry);
QLineEdit* make_edit(QWidget* parent, const char* name, const QRect& geometry);
// An edit box that is never shown (numbers and remembered names).
QLineEdit* make_hidden_edit(QWidget* parent, const char* name);
QComboBox* make_combo(QWidget* parent, const char* name, bool editable, const QRect& geometry);
QPushButton* make_button(QWidget* parent, const char* name, const char* caption, const QRect& geometry);
QLabel* make_label(QWidget* parent, const char* text, const QRect& geometry);
QGroupBox* make_group(QWidget* parent, const char* title, const QRect& geometry);

// Makes the first item current; an empty box is left without text.
void select_first_item(QComboBox* combo);
// Makes the item whose text equals the text exactly current; none: no
// current item (and, in an editable box, no text).
void select_exact_item(QComboBox* combo, const std::string& text);

// True when nothing but spaces is left of the text.
bool is_blank(const std::string& text);
// The number of an amount or count as typed: spaces removed, read leniently
// (the number at its front; "12.5元" gives 12.5, no number counts 0). The
// warnings test this value and the save stores it, so that what was checked
// is what is written.
core::Decimal amount_of(const std::string& text);
// amount_of the text, bound for a decimal column.
platform::DbValue amount_value(const std::string& text);

// ---------------------------------------------------------------- look-up button

// Remembers the combo box's text, opens the named editor modally, fills the
// box again from the query (and whatever refill_also fills, such as a category
// list), then makes the remembered text current again; a blank or vanished
// text leaves the box without a current item.
void run_lookup_button(QWidget* parent, platform::Database& db, QComboBox* combo, const std::string& window_name,
                       const std::string& query, const std::string& shown_column,
                       const std::function<void()>& refill_also = {});

// ---------------------------------------------------------------- the editor

enum class SaveForm {
    validated,  // rights by EditMode, then the duplicate check
    plain,      // the data-operation right first, no duplicate check
};

struct CatalogueProfile {
    std::string table;                    // the one table the editor writes
    std::string name_column;              // with ID it addresses a listed row
    std::vector<ListColumn> list_columns;  // the record list (its query shows each column)
    int* edit_mode = nullptr;             // the editor's EditMode global
    std::string message_title;            // title of every message box
    std::string name_noun;                // "您好，请录入" + noun + "，谢谢！"
    std::string record_noun;              // duplicate notice and failure messages
    std::string delete_noun;              // "您好，是否确定删除当前选中" + noun + "？"
    std::string duplicate_title = {};     // title of the duplicate notice, when it differs
    SaveForm save_form = SaveForm::validated;
    std::string list_order = {};          // column the list is ordered by (default: the name)
    // Rows the editor may touch: a listed row is read, changed and deleted
    // only while this column holds this value, and a new row gets it. A row
    // outside it is left alone without a word.
    std::string guard_column = {};
    std::string guard_value = {};
    // Editors whose records belong to a category (its CATEGORY column): the
    // category takes part in the duplicate check and a category list, filled
    // from this table, filters the record list.
    std::string category_table = {};
    std::string category_window = {};     // editor opened by the category look-up button
};

// One further field of the edit area and the column it maps to.
struct FieldBinding {
    std::string column;              // loaded from and written to this column
    QLineEdit* edit = nullptr;       // an edit box, or
    QComboBox* combo = nullptr;      // a combo box: editable ones take the text, pick-only ones the exact item
    std::string start_text = {};     // what reset puts into an edit box
    bool amount = false;             // bound for a decimal column
    bool written = true;             // false: loaded and shown only
    std::string choices_query = {};  // the items of a combo box
    std::string choices_column = {};
};
FieldBinding text_field(const std::string& column, QLineEdit* edit);
FieldBinding amount_field(const std::string& column, QLineEdit* edit, const std::string& start_text);
FieldBinding choice_field(const std::string& column, QComboBox* combo, const std::string& query,
                          const std::string& shown_column);

class CatalogueEditor : public QDialog {
    Q_OBJECT
public:
    ~CatalogueEditor() override;

    platform::Database& database() { return *外部数据库; }
    const CatalogueProfile& profile() const { return profile_; }

    // Handlers common to every editor.
    void handle_created();
    void handle_add_click();
    void handle_delete_click();
    void load_selected();
    void delete_selected();
    void handle_return_click();
    // Editors with a category list.
    void show_category();
    void handle_category_grid_row_change();
    void handle_category_grid_double_click();
    void edit_categories();

    // Controls every editor has.
    QLineEdit* 编号编辑框 = nullptr;
    QPushButton* 添加按钮 = nullptr;
    QPushButton* 保存按钮 = nullptr;
    QPushButton* 删除按钮 = nullptr;

protected:
    CatalogueEditor(QWidget* parent, CatalogueProfile profile, const char* class_name, const char* caption,
                    int width, int height);

    // The editor's own controls, handed over before handle_created().
    struct Controls {
        QTreeWidget* list = nullptr;
        QLineEdit* name_field = nullptr;
        QLineEdit* remembered_name = nullptr;  // none in the staff editor
        std::vector<FieldBinding> fields;
        QPushButton* close_button = nullptr;
        QTreeWidget* category_list = nullptr;
        QComboBox* category_box = nullptr;
        QLineEdit* remembered_category = nullptr;
        QPushButton* category_lookup = nullptr;
    };
    // The handlers the list's and the save button's events run (their names
    // differ between the look-up lists and the other editors).
    struct Handlers {
        std::function<void()> save;
        std::function<void()> row_change;
        std::function<void()> double_click;
        std::function<void(int key)> key_down;
    };
    void attach(Controls controls, const Handlers& handlers);
    // The group box "编辑区" with the labelled number field in its first row.
    QGroupBox* make_edit_area(const QRect& geometry, const QRect& number_label, const QRect& number_field);
    // Puts 添加, 保存 and 删除 in a row from the first button's place, one step
    // apart; with a name, a fourth button 返回(&C) follows and is returned.
    QPushButton* place_buttons(const QRect& first, int step, const char* close_name = nullptr);

    // The operations of the pattern.
    void reset_editor();
    void save_editor();
    // Look-up button beside a combo box of the fields: every field box filled
    // from the same query is filled again; the remembered text is made
    // current again in this box only.
    void edit_field_choices(QComboBox* combo, const std::string& window_name);

    // ---- what an editor may add to the pattern
    // The field checks in their order; false when one ended the save (it has
    // shown its message and placed the focus). By default: the name.
    virtual bool check_fields();
    // Columns a save works out from the fields.
    virtual core::ColumnValues computed_values() { return {}; }
    // Runs once a save has passed the name test (whether or not its
    // statement then succeeded): the form may now show what was written.
    virtual void name_test_passed() {}

    // ---- helpers for the editors' checks
    void notice(const std::string& text, const std::string& title = {});
    // A Yes/No question with the exclamation icon; true for Yes.
    bool ask(const std::string& text);
    // "您好，请录入" + noun + "，谢谢！" when the text is blank; focus to the field.
    bool require_text(QWidget* field, const std::string& text, const std::string& noun);
    // "您好，请选择" + noun + "，谢谢！" when the text is blank; focus to the field.
    bool require_choice(QWidget* field, const std::string& text, const std::string& noun);
    // The price warning: when the amount is not above zero, asks prefix +
    // "\r\n" + the text as typed; No puts the focus to the field.
    bool confirm_amount(QLineEdit* field, const std::string& prefix);
    // The unit warning: when the text is blank, asks the question; No puts
    // the focus to the field.
    bool confirm_filled(QWidget* field, const std::string& text, const std::string& question);
    std::string name_text() const;
    std::string category_text() const;
    int& edit_mode() { return *profile_.edit_mode; }

    std::unique_ptr<platform::Database> 外部数据库;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // An editor embedded as a part of another window leaves Esc to that
    // window, which closes; on its own it closes itself.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The duplicate check's condition: the name (and the category) as typed.
    void duplicate_condition(std::string& condition, platform::DbParams& params);
    // Writes the form's row (check_name: unless its name is taken, which
    // shows the duplicate notice); false when nothing was saved.
    bool write_record(bool check_name);
    void fill_list();
    void fill_list_of_category(const std::string& category);
    void refill_list();
    void fill_category_choices();
    std::string list_select() const;
    std::string category_query() const;
    std::string name_title() const;
    // The row key of the current list row: condition and its values; false
    // without a current row.
    bool current_row_key(std::string& condition, platform::DbParams& params) const;

    CatalogueProfile profile_;
    Controls controls_;
    Handlers handlers_;
};

// The editors whose list handlers carry the grid names (staff, dining tables,
// dishes, drinks).
class CatalogueWindow : public CatalogueEditor {
    Q_OBJECT
public:
    void reset_form() { reset_editor(); }
    void save() { save_editor(); }
    void handle_grid_row_change() { load_selected(); }
    void handle_grid_double_click() { load_selected(); }
    // Key code 46, Delete.
    void handle_grid_key_down(int key);

protected:
    using CatalogueEditor::CatalogueEditor;
    void attach_grid(Controls controls);
};

}  // namespace masterdata
