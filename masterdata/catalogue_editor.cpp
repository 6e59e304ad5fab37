/*
 * Runs an editor for one table of master data: a list of records beside a form that adds, changes
 * and deletes them, with table, columns and wording taken from a CatalogueProfile. Factories build
 * the widgets and field bindings, attach wires them, and handle_created, which needs attach done
 * first, connects, fills boxes and list and resets the form. load_selected sets edit_mode() to 1
 * and reset_editor sets it to 0; saving chooses between update and insert by it. current_row_key
 * gives loading, updating and deleting the same row condition.
 */
#include "masterdata/catalogue_editor.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <algorithm>
#include <set>

#include "core/database_connection.h"
#include "core/globals.h"
#include "core/user_rights.h"
#include "core/window_registry.h"
#include "platform/controls.h"
#include "platform/ui.h"

namespace masterdata {

using core::ColumnValues;
using platform::DbParams;
using platform::DbValue;
using platform::qs;
using platform::ss;

namespace {

// Draws the cells of the listed columns centred.
class CentredColumnsDelegate final : public QStyledItemDelegate {
public:
    CentredColumnsDelegate(std::set<int> columns, QObject* parent)
        : QStyledItemDelegate(parent), columns_(std::move(columns)) {}

protected:
    // The base class fills the whole option, alignment included, so the override has to come after
    // it.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (columns_.count(index.column())) option->displayAlignment = Qt::AlignCenter;
    }

private:
    std::set<int> columns_;
};

// Drops every space, not just those at the ends: "1 250.50" becomes "1250.50". Tabs and other
// white space stay.
std::string without_spaces(const std::string& text) {
    std::string compact = text;
    compact.erase(std::remove(compact.begin(), compact.end(), ' '), compact.end());
    return compact;
}

DbValue audit_stamp() { return DbValue::timestamp(core::format_datetime(platform::now())); }

}  // namespace

// ---------------------------------------------------------------- forms

QTreeWidget* make_report_list(QWidget* parent, const char* name, const std::vector<ListColumn>& columns,
                              const QRect& geometry) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QString::fromUtf8(name));
    platform::keep_without_current_row(list);
    platform::fit_columns_to_cells(list);
    list->setGeometry(geometry);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setColumnCount(static_cast<int>(columns.size()));
    QStringList titles;
    std::set<int> centred;
    for (size_t c = 0; c < columns.size(); ++c) {
        titles << QString::fromUtf8(columns[c].title);
        if (columns[c].centred) centred.insert(static_cast<int>(c));
    }
    list->setHeaderLabels(titles);
    // The last column would otherwise stretch to the edge and ignore the width set for it below.
    list->header()->setStretchLastSection(false);
    for (size_t c = 0; c < columns.size(); ++c) {
        list->setColumnWidth(static_cast<int>(c), columns[c].width);
        // The delegate covers the cells only, so the header needs its own alignment to match them.
        list->headerItem()->setTextAlignment(static_cast<int>(c),
                                             columns[c].centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    }
    // setItemDelegate takes no ownership; the list is also the delegate's parent and so deletes
    // it.
    if (!centred.empty()) list->setItemDelegate(new CentredColumnsDelegate(centred, list));
    return list;
}

QLineEdit* make_edit(QWidget* parent, const char* name, const QRect& geometry) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromUtf8(name));
    edit->setGeometry(geometry);
    return edit;
}

// Serves as a text store rather than an input. Being hidden explicitly, it stays hidden when its
// parent is shown, so the geometry does not matter.
QLineEdit* make_hidden_edit(QWidget* parent, const char* name) {
    auto* edit = make_edit(parent, name, QRect(0, 0, 10, 10));
    edit->setVisible(false);
    return edit;
}

QComboBox* make_combo(QWidget* parent, const char* name, bool editable, const QRect& geometry) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromUtf8(name));
    combo->setGeometry(geometry);
    if (editable) platform::make_editable(combo);
    return combo;
}

QPushButton* make_button(QWidget* parent, const char* name, const char* caption, const QRect& geometry) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setGeometry(geometry);
    platform::take_enter_only_when_focused(button);
    return button;
}

QLabel* make_label(QWidget* parent, const char* text, const QRect& geometry) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setGeometry(geometry);
    return label;
}

QGroupBox* make_group(QWidget* parent, const char* title, const QRect& geometry) {
    auto* group = new QGroupBox(QString::fromUtf8(title), parent);
    group->setGeometry(geometry);
    return group;
}

// An empty box ends with no selection and, if editable, no left-over typed text, so a reset form
// cannot carry over the previous record's choice.
void select_first_item(QComboBox* combo) {
    if (combo->count() > 0) {
        combo->setCurrentIndex(0);
    } else {
        combo->setCurrentIndex(-1);
        if (combo->isEditable()) combo->clearEditText();
    }
}

// Case matters: "tea" does not select "Tea". Without a match the box shows no choice instead of
// keeping the old one.
void select_exact_item(QComboBox* combo, const std::string& text) {
    const int index = combo->findText(qs(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(index);
    if (index < 0 && combo->isEditable()) combo->clearEditText();
}

// Empty text and text of spaces only are both blank; a tab counts as content.
bool is_blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

core::Decimal amount_of(const std::string& text) { return core::Decimal::parse(without_spaces(text)); }

// Normalises typed text through Decimal before it is bound, so "1 250.50" reaches the database as
// a decimal and not as the text typed.
DbValue amount_value(const std::string& text) { return DbValue::decimal(amount_of(text).to_plain_text()); }

// ---------------------------------------------------------------- look-up button

void run_lookup_button(QWidget* parent, platform::Database& db, QComboBox* combo, const std::string& window_name,
                       const std::string& query, const std::string& shown_column,
                       const std::function<void()>& refill_also) {
    // Read before the window opens and the box is refilled, because the refill replaces the items
    // and with them the current choice.
    const std::string remembered = ss(combo->currentText());
    core::open_window(window_name, parent);
    core::fill_combo_from_query(db, combo, query, {}, shown_column);
    if (refill_also) refill_also();
    // The remembered entry may have been renamed or deleted in the window. The box is then left
    // empty, so that no other entry is chosen unnoticed.
    if (core::select_combo_item_by_text(combo, remembered) < 0) {
        combo->setCurrentIndex(-1);
        if (combo->isEditable()) combo->clearEditText();
    }
}

// ---------------------------------------------------------------- fields

FieldBinding text_field(const std::string& column, QLineEdit* edit) {
    FieldBinding field;
    field.column = column;
    field.edit = edit;
    return field;
}

// start_text is what reset_editor puts into the field for a new record, and the amount flag makes
// write_record bind the content as a decimal instead of text.
FieldBinding amount_field(const std::string& column, QLineEdit* edit, const std::string& start_text) {
    FieldBinding field = text_field(column, edit);
    field.start_text = start_text;
    field.amount = true;
    platform::take_whole_text_on_entry(edit);
    return field;
}

// Keeps the query with the box, since handle_created uses it for the first fill and
// edit_field_choices for refills. A box with an empty query is not filled by handle_created.
FieldBinding choice_field(const std::string& column, QComboBox* combo, const std::string& query,
                          const std::string& shown_column) {
    FieldBinding field;
    field.column = column;
    field.combo = combo;
    field.choices_query = query;
    field.choices_column = shown_column;
    return field;
}

namespace {

// The category column of the editors with a category and the title under
// which the category box and list show it.
constexpr const char* category_column = "CATEGORY";
// Used as the SQL alias in category_query, as the shown column when the box is filled and as the
// grid title that show_category looks up. The three must agree, so change it here only.
constexpr const char* category_title = "类别";

// A binding holds either an edit or a combo; one without an edit must have a combo, which is used
// here unchecked.
std::string field_text(const FieldBinding& field) {
    return ss(field.edit ? field.edit->text() : field.combo->currentText());
}

}  // namespace

// ---------------------------------------------------------------- the editor

CatalogueEditor::CatalogueEditor(QWidget* parent, CatalogueProfile profile, const char* class_name,
                                 const char* caption, int width, int height)
    : QDialog(parent), 外部数据库(std::make_unique<platform::Database>()), profile_(std::move(profile)) {
    setObjectName(QString::fromUtf8(class_name));
    setWindowTitle(QString::fromUtf8(caption));
    setFixedSize(width, height);
    // The positions are placeholders: make_edit_area moves the number field and place_buttons the
    // three buttons.
    编号编辑框 = make_edit(this, "编号编辑框", QRect(0, 0, 120, 22));
    添加按钮 = make_button(this, "添加按钮", "添加(&A)", QRect(0, 0, 75, 28));
    保存按钮 = make_button(this, "保存按钮", "保存(&S)", QRect(0, 0, 75, 28));
    删除按钮 = make_button(this, "删除按钮", "删除(&D)", QRect(0, 0, 75, 28));
    // Creation leaves the editor in EditMode 0 even before it has connected.
    edit_mode() = 0;
}

CatalogueEditor::~CatalogueEditor() = default;

// number_label and number_field are relative to the new group, not to the dialog. Call this before
// the editor is shown: setParent hides the field, and it appears again only when its parent is
// shown.
QGroupBox* CatalogueEditor::make_edit_area(const QRect& geometry, const QRect& number_label,
                                           const QRect& number_field) {
    auto* area = make_group(this, "编辑区", geometry);
    make_label(area, "编号", number_label);
    编号编辑框->setParent(area);
    编号编辑框->setGeometry(number_field);
    return area;
}

// Lays the buttons out from left to right: with first at x = 10 and a step of 80 they stand at 10,
// 90 and 170, and the return button at 250. Without a close_name there is no such button and the
// result is null, which attach accepts.
QPushButton* CatalogueEditor::place_buttons(const QRect& first, int step, const char* close_name) {
    QRect place = first;
    for (QPushButton* button : {添加按钮, 保存按钮, 删除按钮}) {
        button->setGeometry(place);
        place.translate(step, 0);
    }
    return close_name ? make_button(this, close_name, "返回(&C)", place) : nullptr;
}

// Call it once, as a second call would connect every signal again. The list and the name field are
// required; the close button, category list and look-up button may be null. The lambdas read
// handlers_ and controls_ when an event arrives, so both are stored first.
void CatalogueEditor::attach(Controls controls, const Handlers& handlers) {
    controls_ = std::move(controls);
    handlers_ = handlers;
    connect(添加按钮, &QPushButton::clicked, this, [this] { handle_add_click(); });
    connect(保存按钮, &QPushButton::clicked, this, [this] { handlers_.save(); });
    connect(删除按钮, &QPushButton::clicked, this, [this] { handle_delete_click(); });
    connect(controls_.list, &QTreeWidget::currentItemChanged, this, [this] { handlers_.row_change(); });
    platform::on_row_activated(controls_.list, [this] { handlers_.double_click(); });
    controls_.list->installEventFilter(this);
    if (controls_.close_button)
        connect(controls_.close_button, &QPushButton::clicked, this, [this] { handle_return_click(); });
    if (controls_.category_list) {
        connect(controls_.category_list, &QTreeWidget::currentItemChanged, this,
                [this] { handle_category_grid_row_change(); });
        platform::on_row_activated(controls_.category_list, [this] { handle_category_grid_double_click(); });
    }
    if (controls_.category_lookup)
        connect(controls_.category_lookup, &QPushButton::clicked, this, [this] { edit_categories(); });
}

// The handler sees every key pressed in the list. Delete stops here, so the list does not process
// it as well, while the other keys go on to move the selection as usual.
bool CatalogueEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == controls_.list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        handlers_.key_down(key);
        if (key == Qt::Key_Delete) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CatalogueEditor::keyPressEvent(QKeyEvent* event) {
    // QDialog answers Escape by rejecting itself, which would hide an editor embedded in another
    // window and leave a gap there.
    if (!isWindow() && event->matches(QKeySequence::Cancel)) {
        event->ignore();  // goes on to the window the editor is part of
        return;
    }
    QDialog::keyPressEvent(event);
}

// For a column NAME titled T this gives "select [ID],[NAME] as [T] from" and the table. The ID
// comes first and without a title; current_row_key later expects it in row_data_role of the row.
std::string CatalogueEditor::list_select() const {
    std::string select = "select [ID]";
    for (const auto& column : profile_.list_columns)
        select += std::string(",[") + column.column + "] as [" + column.title + "]";
    return select + " from " + profile_.table;
}

std::string CatalogueEditor::category_query() const {
    return std::string("select [ID],[") + category_column + "] as [" + category_title + "] from " +
           profile_.category_table + " order by [" + category_column + "]";
}

// Finds the title under which the list shows the name column, or an empty string if the list does
// not show it. The null test must come first, because comparing a std::string with a null pointer
// is undefined.
std::string CatalogueEditor::name_title() const {
    for (const auto& column : profile_.list_columns)
        if (column.column && profile_.name_column == column.column) return column.title;
    return {};
}

// The order matters: reset_editor selects the first item of each box, so the boxes must be filled
// before it. If the connection fails, nothing is filled and the form stays as constructed.
void CatalogueEditor::handle_created() {
    if (!core::open_window_database(*外部数据库)) return;  // the program is ending
    fill_category_choices();
    for (const auto& field : controls_.fields)
        if (field.combo && !field.choices_query.empty())
            core::fill_combo_from_query(*外部数据库, field.combo, field.choices_query, {}, field.choices_column);
    fill_list();
    reset_editor();
}

void CatalogueEditor::fill_category_choices() {
    if (controls_.category_box)
        core::fill_combo_from_query(*外部数据库, controls_.category_box, category_query(), {}, category_title);
    if (controls_.category_list) core::fill_grid_from_query(*外部数据库, controls_.category_list, category_query(), {});
}

void CatalogueEditor::handle_add_click() { reset_editor(); }

void CatalogueEditor::handle_delete_click() { delete_selected(); }

void CatalogueEditor::handle_return_click() { close(); }

void CatalogueEditor::handle_category_grid_row_change() { show_category(); }

void CatalogueEditor::handle_category_grid_double_click() { show_category(); }

// Turns the form into an empty one for a new record. It ends adding, saving and deleting, and also
// starts the display of a category.
void CatalogueEditor::reset_editor() {
    edit_mode() = 0;
    controls_.name_field->clear();
    if (controls_.remembered_name) controls_.remembered_name->clear();
    if (controls_.remembered_category) controls_.remembered_category->clear();
    if (controls_.category_box) select_first_item(controls_.category_box);
    for (const auto& field : controls_.fields) {
        if (field.edit) field.edit->setText(qs(field.start_text));
        if (field.combo) select_first_item(field.combo);
    }
    // This emits currentItemChanged, so the row_change handler runs in the middle of the reset. A
    // load_selected called from there finds no current row and returns before it touches the
    // fields or the mode.
    controls_.list->setCurrentItem(nullptr);
    controls_.list->clearSelection();
    // The new record gets its number now, before it is saved; write_record stores whatever the
    // field holds by then.
    编号编辑框->setText(qs(core::make_serial_number()));
    controls_.name_field->setFocus();
}

std::string CatalogueEditor::name_text() const { return ss(controls_.name_field->text()); }

std::string CatalogueEditor::category_text() const {
    return controls_.category_box ? ss(controls_.category_box->currentText()) : std::string();
}

// Builds the condition for the current row; false means no row is chosen and both outputs are
// untouched. The name shown in the list is part of the key beside the ID, so a row renamed
// elsewhere no longer matches and is neither overwritten nor deleted. The guard column, if the
// profile has one, restricts the match further. params must keep the order of the question marks.
bool CatalogueEditor::current_row_key(std::string& condition, DbParams& params) const {
    const QTreeWidgetItem* item = controls_.list->currentItem();
    if (!item) return false;
    const int column = core::find_grid_column(controls_.list, name_title());
    const std::string key = column >= 0 ? ss(item->text(column)) : std::string();
    condition = "[" + profile_.name_column + "]=? and [ID]=?";
    params = {DbValue(key), DbValue::integer(item->data(0, core::row_data_role).toLongLong())};
    if (!profile_.guard_column.empty()) {
        condition += " and [" + profile_.guard_column + "]=?";
        params.push_back(DbValue(profile_.guard_value));
    }
    return true;
}

// Copies the current row's record from the database, not from the list, into the form and switches
// to editing. Without a current row, form and mode stay as they are.
void CatalogueEditor::load_selected() {
    // Pending events run before the current row is read, since they may still change it.
    platform::process_events();
    std::string condition;
    DbParams params;
    if (!current_row_key(condition, params)) return;
    std::vector<std::string> columns = {"ID", "NUMER", profile_.name_column};
    if (controls_.category_box) columns.push_back(category_column);
    // A field bound to a column already in the list, such as the name column, is not selected a
    // second time.
    for (const auto& field : controls_.fields)
        if (std::find(columns.begin(), columns.end(), field.column) == columns.end()) columns.push_back(field.column);
    std::string select;
    for (const auto& column : columns) select += (select.empty() ? "[" : ",[") + column + "]";
    auto record = 外部数据库->query("select " + select + " from " + profile_.table + " where " + condition +
                                        " order by [" + profile_.name_column + "];",
                                    params);
    // Without a record (renamed or removed elsewhere, or outside the guard)
    // every field reads as empty.
    编号编辑框->setText(qs(record->read_field("NUMER").text()));
    controls_.name_field->setText(qs(record->read_field(profile_.name_column).text()));
    if (controls_.category_box) controls_.category_box->setEditText(qs(record->read_field(category_column).text()));
    for (const auto& field : controls_.fields) {
        const std::string value = record->read_field(field.column).text();
        if (field.edit)
            field.edit->setText(qs(value));
        else if (field.combo->isEditable())
            field.combo->setEditText(qs(value));
        else
            select_exact_item(field.combo, value);
    }
    record->close_recordset();
    // The loaded name and category are the baseline against which save_editor later decides
    // whether the record was renamed or moved.
    if (controls_.remembered_name) controls_.remembered_name->setText(controls_.name_field->text());
    if (controls_.remembered_category) controls_.remembered_category->setText(qs(category_text()));
    controls_.name_field->setFocus();
    edit_mode() = 1;
}

// An empty title stands for the profile's message title, so a profile without a duplicate_title
// still gets a caption.
void CatalogueEditor::notice(const std::string& text, const std::string& title) {
    platform::info_box(this, title.empty() ? profile_.message_title : title, text);
}

bool CatalogueEditor::ask(const std::string& text) {
    return platform::ask_yes_no(this, profile_.message_title, text, platform::MessageIcon::Exclamation);
}

// The focus moves after the message is closed, so the user lands in the field to be filled in.
// require_choice does the same with a wording for boxes.
bool CatalogueEditor::require_text(QWidget* field, const std::string& text, const std::string& noun) {
    if (!is_blank(text)) return true;
    notice("您好，请录入" + noun + "，谢谢！");
    field->setFocus();
    return false;
}

bool CatalogueEditor::require_choice(QWidget* field, const std::string& text, const std::string& noun) {
    if (!is_blank(text)) return true;
    notice("您好，请选择" + noun + "，谢谢！");
    field->setFocus();
    return false;
}

// A positive amount passes silently. For zero or a negative one the user decides: the empty text
// handed on counts as blank, so confirm_filled always asks, showing the prefix and the text as
// typed.
bool CatalogueEditor::confirm_amount(QLineEdit* field, const std::string& prefix) {
    const std::string typed = ss(field->text());
    if (amount_of(typed).is_positive()) return true;
    return confirm_filled(field, {}, prefix + "\r\n" + typed);
}

// Unlike require_text, a blank field is allowed here if the user answers yes. Only a no returns
// false and puts the focus back into the field.
bool CatalogueEditor::confirm_filled(QWidget* field, const std::string& text, const std::string& question) {
    if (!is_blank(text)) return true;
    if (ask(question)) return true;
    field->setFocus();
    return false;
}

// Asks for the name alone, with the profile's noun in the message.
bool CatalogueEditor::check_fields() {
    return require_text(controls_.name_field, name_text(), profile_.name_noun);
}

// With a category box, a name has to be unique only within its category: the same name under two
// categories is no duplicate. The category is put in front in both the condition and the
// parameters, which keeps them in step.
void CatalogueEditor::duplicate_condition(std::string& condition, DbParams& params) {
    condition = "[" + profile_.name_column + "]=?";
    params = {DbValue(name_text())};
    if (controls_.category_box) {
        condition = std::string("[") + category_column + "]=? and " + condition;
        params.insert(params.begin(), DbValue(category_text()));
    }
}

// Checks, writes, then refreshes. Every check that fails returns early, with the user's input
// still in the form.
void CatalogueEditor::save_editor() {
    platform::process_events();
    if (profile_.save_form == SaveForm::plain &&
        !core::check_current_right(*外部数据库, core::right_data_operation, this))
        return;
    // The user may have emptied the number field, and a record should not be stored without a
    // number.
    if (is_blank(ss(编号编辑框->text()))) 编号编辑框->setText(qs(core::make_serial_number()));
    if (!check_fields()) return;
    // The duplicate condition does not exclude the edited record itself, so testing an unchanged
    // name would find that very record. An edit therefore asks for the test only when name or
    // category differs from the remembered one: "Tea" kept as "Tea" gives false, "Tea" changed to
    // "Green tea" gives true.
    bool check_name = false;
    if (profile_.save_form == SaveForm::validated) {
        // In the validated form the right needed depends on the mode: right_edit for changing a
        // record, right_data_operation for adding one.
        if (edit_mode() == 1) {
            if (!core::check_current_right(*外部数据库, core::right_edit, this)) return;
            check_name =
                (controls_.remembered_name && controls_.remembered_name->text() != controls_.name_field->text()) ||
                (controls_.remembered_category && ss(controls_.remembered_category->text()) != category_text());
        } else {
            if (!core::check_current_right(*外部数据库, core::right_data_operation, this)) return;
            check_name = true;
        }
    }
    if (!write_record(check_name)) return;  // the form, its EditMode and the list stay as they are
    // Must precede reset_editor, which puts the category box back on its first item; the list
    // would then show that category instead of the one just saved.
    refill_list();
    reset_editor();
}

// Inserts or updates by edit_mode(). True lets save_editor refresh the list and clear the form;
// false follows a message to the user and keeps the input.
bool CatalogueEditor::write_record(bool check_name) {
    ColumnValues columns = {{"NUMER", DbValue(ss(编号编辑框->text()))},
                            {profile_.name_column, DbValue(name_text())}};
    if (controls_.category_box) columns.push_back({category_column, DbValue(category_text())});
    for (const auto& field : controls_.fields)
        if (field.written)
            columns.push_back({field.column, field.amount ? amount_value(field_text(field)) : DbValue(field_text(field))});
    // Values calculated by the editor join the ones typed and are written in the same statement.
    for (auto& column : computed_values()) columns.push_back(std::move(column));
    const std::string save_failed = "您好，保存失败：" + profile_.record_noun + "未能写入数据库，请稍后再试，谢谢！";
    std::string name_condition;
    DbParams name_params;
    duplicate_condition(name_condition, name_params);
    std::string condition;
    DbParams params;
    // For a new record condition and params stay empty, and the guard column is written so that
    // the row later matches the guarded key. An edit leaves that column alone and records the
    // modifier instead of the creator.
    if (edit_mode() == 0) {
        if (!profile_.guard_column.empty()) columns.push_back({profile_.guard_column, DbValue(profile_.guard_value)});
        columns.push_back({"CREATER", DbValue(core::current_operator_name())});
        columns.push_back({"CREATETIME", audit_stamp()});
    } else {
        columns.push_back({"MODIFIEDER", DbValue(core::current_operator_name())});
        columns.push_back({"MODIFIETIME", audit_stamp()});
        // The row is identified by its listed name, not by the name now in the form, so a rename
        // still finds the old record.
        if (!current_row_key(condition, params)) {
            // No row is chosen: nothing to update (and nothing to check).
            if (!profile_.guard_column.empty()) return true;
            notice("您好，保存失败：当前" + profile_.record_noun + "已被删除或更名，请重新选择后再保存，谢谢！");
            return false;
        }
    }
    const core::NamedWriteResult written = core::write_named_row(*外部数据库, profile_.table, name_condition,
                                                                 name_params, check_name, columns, condition, params);
    // name_test_passed is called when the write went through and also when it failed, but not when
    // the name was taken.
    switch (written.result) {
        case core::NamedWrite::name_taken:
            notice("您好，系统中存在相同名称的" + profile_.record_noun + "，不能重复添加，谢谢！",
                   profile_.duplicate_title);
            return false;
        case core::NamedWrite::failed:
            name_test_passed();
            notice(save_failed);
            return false;
        case core::NamedWrite::written:
            name_test_passed();
            break;
    }
    if (edit_mode() == 1 && written.changed == 0 && profile_.guard_column.empty()) {
        // The row was removed or renamed elsewhere: the edit reached no
        // record, so it must not look saved.
        notice("您好，保存失败：当前" + profile_.record_noun + "已被删除或更名，请重新选择后再保存，谢谢！");
        return false;
    }
    return true;
}

// Without an explicit list_order the records are sorted by name.
void CatalogueEditor::fill_list() {
    const std::string order = profile_.list_order.empty() ? profile_.name_column : profile_.list_order;
    core::fill_grid_from_query(*外部数据库, controls_.list, list_select() + " order by [" + order + "]", {});
}

// The category is bound as a parameter, so quotes in its name cannot break the statement. The
// order is by name here, even if the profile has a list_order.
void CatalogueEditor::fill_list_of_category(const std::string& category) {
    core::fill_grid_from_query(*外部数据库, controls_.list,
                               list_select() + " where [" + category_column + "]=? order by [" + profile_.name_column +
                                   "]",
                               {DbValue(category)});
}

void CatalogueEditor::refill_list() {
    // Editors with a category show the records of the category just saved.
    if (controls_.category_box)
        fill_list_of_category(category_text());
    else
        fill_list();
}

// Row, right and confirmation are tested in this order, so the user is not asked about a deletion
// that could not take place. Until the deletion succeeds, a return leaves list and form unchanged.
void CatalogueEditor::delete_selected() {
    platform::process_events();
    std::string condition;
    DbParams params;
    if (!current_row_key(condition, params)) return;
    if (!core::check_current_right(*外部数据库, core::right_data_operation, this)) return;
    if (!ask("您好，是否确定删除当前选中" + profile_.delete_noun + "？")) return;
    if (!core::delete_rows(*外部数据库, profile_.table, condition, params)) {
        notice("您好，删除失败：当前选中" + profile_.record_noun + "未能从数据库中删除，请稍后再试，谢谢！");
        return;
    }
    // A guarded row that is not deleted stays listed; any other row leaves
    // the list without a refill (also one already removed elsewhere).
    if (外部数据库->affected_rows() != 0 || profile_.guard_column.empty()) {
        const QSignalBlocker blocker(controls_.list);  // the next row is not loaded on the way
        // Deleting the item takes it out of the tree. The blocker's scope ends right after, so the
        // reset below emits its signals normally.
        delete controls_.list->currentItem();
    }
    // Also runs when a guarded row was kept, so its data leaves the form and the mode returns to
    // 0.
    reset_editor();
}

// Lists the records of the category chosen in the category list. Both a row change and a double
// click lead here, so a double click can fill the list twice with the same result.
void CatalogueEditor::show_category() {
    if (!controls_.category_list) return;
    const QTreeWidgetItem* item = controls_.category_list->currentItem();
    if (!item) return;
    const int column = core::find_grid_column(controls_.category_list, category_title);
    const std::string category = column >= 0 ? ss(item->text(column)) : std::string();
    reset_editor();
    fill_list_of_category(category);
    // reset_editor has put the focus into the name field; it moves on to the records so that they
    // can be browsed with the keys.
    controls_.list->setFocus();
}

// Box and category list show the same query, so both are refilled after the category window;
// otherwise the list would still show the old names.
void CatalogueEditor::edit_categories() {
    if (!controls_.category_box) return;
    run_lookup_button(this, *外部数据库, controls_.category_box, profile_.category_window, category_query(),
                      category_title, [this] {
                          if (controls_.category_list)
                              core::fill_grid_from_query(*外部数据库, controls_.category_list, category_query(), {});
                      });
}

// Does nothing for a box that is not bound as a field, since the query to refill it comes from its
// binding.
void CatalogueEditor::edit_field_choices(QComboBox* combo, const std::string& window_name) {
    const auto own = std::find_if(controls_.fields.begin(), controls_.fields.end(),
                                  [combo](const FieldBinding& field) { return field.combo == combo; });
    if (own == controls_.fields.end()) return;
    // Other boxes with the same query show the same table and are refilled too: with two boxes on
    // one query, a new entry appears in both. The lambda may capture own by reference because it
    // runs before run_lookup_button returns.
    run_lookup_button(this, *外部数据库, combo, window_name, own->choices_query, own->choices_column, [&] {
        for (const auto& field : controls_.fields)
            if (field.combo && field.combo != combo && field.choices_query == own->choices_query)
                core::fill_combo_from_query(*外部数据库, field.combo, field.choices_query, {}, field.choices_column);
    });
}

// ---------------------------------------------------------------- grid editors

void CatalogueWindow::handle_grid_key_down(int key) {
    // eventFilter keeps Delete from the list itself, so this is where the key takes effect. It
    // goes through the same right and confirmation as the button.
    if (key == Qt::Key_Delete) delete_selected();
}

// The four lambdas fill Handlers by position: save, row change, double click, key. Swapping the
// middle two would still compile, since both take no argument.
void CatalogueWindow::attach_grid(Controls controls) {
    attach(std::move(controls), {[this] { save(); }, [this] { handle_grid_row_change(); }, [this] { handle_grid_double_click(); },
                      [this](int key) { handle_grid_key_down(key); }});
}

}  // namespace masterdata
