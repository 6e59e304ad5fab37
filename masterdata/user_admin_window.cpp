#include "masterdata/user_admin_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "core/database_connection.h"
#include "core/globals.h"
#include "core/shared_services.h"
#include "core/text_cipher.h"
#include "core/user_rights.h"
#include "core/window_registry.h"
#include "masterdata/catalogue_editor.h"
#include "platform/controls.h"
#include "platform/ui.h"

namespace masterdata {

using platform::DbValue;
using platform::qs;
using platform::ss;

namespace {

constexpr const char* caption = "用户管理";
constexpr const char* builtin_number = "201200000000";
constexpr const char* user_table = "list_user_info";
constexpr const char* type_table = "list_user_type";
constexpr const char* flag_columns[5] = {"UVIELY", "UEDGE", "UFIND", "UDATAOS", "UMAUSER"};
DbValue stamp_now() { return DbValue::timestamp(core::format_datetime(platform::now())); }

}  // namespace

UserAdminWindow::UserAdminWindow(QWidget* parent)
    : QDialog(parent), 外部数据库(std::make_unique<platform::Database>()) {
    setObjectName(QStringLiteral("UserAdminWindow"));
    setWindowTitle(QString::fromUtf8(caption));
    setFixedSize(750, 450);

    QGroupBox* users = make_group(this, "用户信息", QRect(8, 8, 360, 222));
    用户信息超级框 = make_report_list(users, "用户信息超级框", {{"编号", 110}, {"用户姓名", 120}, {"用户类型", 100}},
                                       QRect(8, 20, 344, 194));
    QGroupBox* user_form = make_group(this, "用户编辑", QRect(8, 236, 360, 206));
    make_label(user_form, "编号", QRect(12, 26, 40, 20));
    用户编辑框 = make_edit(user_form, "用户编辑框", QRect(56, 24, 200, 24));
    make_label(user_form, "姓名", QRect(12, 58, 40, 20));
    姓名编辑框 = make_edit(user_form, "姓名编辑框", QRect(56, 56, 200, 24));
    make_label(user_form, "密码", QRect(12, 90, 40, 20));
    密码编辑框 = make_edit(user_form, "密码编辑框", QRect(56, 88, 200, 24));
    密码编辑框->setEchoMode(QLineEdit::Password);
    make_label(user_form, "类型", QRect(12, 122, 40, 20));
    类型组合框 = make_combo(user_form, "类型组合框", false, QRect(56, 120, 200, 24));
    添加按钮 = make_button(user_form, "添加按钮", "添加(&A)", QRect(20, 162, 90, 28));
    保存按钮 = make_button(user_form, "保存按钮", "保存(&E)", QRect(134, 162, 90, 28));
    删除按钮 = make_button(user_form, "删除按钮", "删除(&D)", QRect(248, 162, 90, 28));

    QGroupBox* types = make_group(this, "权限浏览", QRect(376, 8, 366, 222));
    权限超级框 = make_report_list(types, "权限超级框",
                                   {{"用户类型", 90}, {"浏览信息", 50, true}, {"编辑信息", 50, true},
                                    {"查询统计", 50, true}, {"数据操作", 50, true}, {"管理用户", 50, true}},
                                   QRect(8, 20, 350, 194));
    make_label(this, "用户类型", QRect(384, 242, 56, 20));
    类型编辑框 = make_edit(this, "类型编辑框", QRect(444, 240, 180, 24));
    权限编辑框 = make_edit(this, "权限编辑框", QRect(632, 240, 16, 24));
    权限编辑框->setReadOnly(true);
    原权编辑框 = make_edit(this, "原权编辑框", QRect(652, 240, 16, 24));
    原权编辑框->setReadOnly(true);
    分组框2 = make_group(this, "权限修改", QRect(376, 272, 366, 120));
    分组框2->setObjectName(QStringLiteral("分组框2"));
    auto make_tick = [this](const char* name, const char* text, int x, int y) {
        auto* box = new QCheckBox(QString::fromUtf8(text), 分组框2);
        box->setObjectName(QString::fromUtf8(name));
        box->setGeometry(x, y, 100, 22);
        return box;
    };
    浏览信息选择框 = make_tick("浏览信息选择框", "浏览信息", 16, 26);
    编辑信息选择框 = make_tick("编辑信息选择框", "编辑信息", 130, 26);
    查询统计选择框 = make_tick("查询统计选择框", "查询统计", 244, 26);
    数据操作选择框 = make_tick("数据操作选择框", "数据操作", 16, 64);
    管理用户选择框 = make_tick("管理用户选择框", "管理用户", 130, 64);
    权限添加 = make_button(this, "权限添加", "添加(&A)", QRect(500, 404, 90, 28));
    权限保存 = make_button(this, "权限保存", "保存权限(&O)", QRect(610, 404, 120, 28));

    connect(用户信息超级框, &QTreeWidget::currentItemChanged, this, [this] { handle_user_grid_row_change(); });
    platform::on_row_activated(用户信息超级框, [this] { handle_user_grid_double_click(); });
    connect(添加按钮, &QPushButton::clicked, this, [this] { handle_add_user_click(); });
    connect(保存按钮, &QPushButton::clicked, this, [this] { save_user(); });
    connect(删除按钮, &QPushButton::clicked, this, [this] { handle_delete_user_click(); });
    connect(权限超级框, &QTreeWidget::currentItemChanged, this, [this] { handle_type_grid_row_change(); });
    platform::on_row_activated(权限超级框, [this] { handle_type_grid_double_click(); });
    connect(权限添加, &QPushButton::clicked, this, [this] { handle_add_type_click(); });
    connect(权限保存, &QPushButton::clicked, this, [this] { save_type(); });
    用户信息超级框->installEventFilter(this);
    权限超级框->installEventFilter(this);

    handle_created();
}

UserAdminWindow::~UserAdminWindow() = default;

bool UserAdminWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = platform::virtual_key(static_cast<QKeyEvent*>(event));
        if (watched == 用户信息超级框) handle_user_grid_key_down(key);
        if (watched == 权限超级框) handle_type_grid_key_down(key);
        if (key == platform::key_delete && (watched == 用户信息超级框 || watched == 权限超级框)) return true;
    }
    return QDialog::eventFilter(watched, event);
}

std::array<QCheckBox*, 5> UserAdminWindow::right_boxes() const {
    return {浏览信息选择框, 编辑信息选择框, 查询统计选择框, 数据操作选择框, 管理用户选择框};
}

void UserAdminWindow::fill_user_list() {
    // The column aliases are the list's headings, and user_row_key finds the number by the heading
    // 编号. Change heading, alias and look-up together.
    core::fill_grid_from_query(*外部数据库, 用户信息超级框,
                               "select [ID],[NUMER] as [编号],[USERNAME] as [用户姓名],[USERTYPE] as [用户类型] from "
                               "list_user_info order by [NUMER];",
                               {});
}

// Number order is used when the window opens, name order after a type was saved. The flag only
// picks one of two fixed order clauses.
void UserAdminWindow::fill_type_list(bool by_name) {
    core::fill_grid_from_query(*外部数据库, 权限超级框,
                               std::string("select [ID],[CATEGORY] as [用户类型],[UVIELY] as [浏览信息],[UEDGE] as "
                                           "[编辑信息],[UFIND] as [查询统计],[UDATAOS] as [数据操作],[UMAUSER] as "
                                           "[管理用户] from list_user_type order by ") +
                                   (by_name ? "[CATEGORY];" : "[NUMER];"),
                               {});
}

void UserAdminWindow::fill_type_combo(bool by_name) {
    core::fill_combo_from_query(*外部数据库, 类型组合框,
                                std::string("select [ID],[CATEGORY] as [类型] from list_user_type order by ") +
                                    (by_name ? "[CATEGORY];" : "[NUMER];"),
                                {}, "类型");
}

void UserAdminWindow::handle_created() {
    // Without a connection the lists stay empty and neither form is reset.
    if (!core::open_window_database(*外部数据库)) return;
    // The combo is filled before reset_user_form, which selects its first item. The resets come
    // after the fills so that both forms start in add mode with no row chosen.
    fill_type_combo(false);
    fill_type_list(false);
    fill_user_list();
    reset_user_form();
    reset_type_form();
}

// Gives the number shown in the current row and that row's ID, the pair that the operator
// statements use as key. Returns false with both outputs untouched when no row is current.
bool UserAdminWindow::user_row_key(std::string& number, long long& id) const {
    const QTreeWidgetItem* row = 用户信息超级框->currentItem();
    if (!row) return false;
    number = ss(row->text(core::find_grid_column(用户信息超级框, "编号")));
    // The cast only satisfies Qt's signature, which takes a non-const item; the look-up does not
    // change it.
    id = core::grid_row_id(用户信息超级框, 用户信息超级框->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(row)));
    return true;
}

// Counterpart of user_row_key for the types, whose key is the name with the ID. Because the name
// comes from the list, a type can be renamed in the form and its row still be found.
bool UserAdminWindow::type_row_key(std::string& name, long long& id) const {
    const QTreeWidgetItem* row = 权限超级框->currentItem();
    if (!row) return false;
    name = ss(row->text(core::find_grid_column(权限超级框, "用户类型")));
    id = core::grid_row_id(权限超级框, 权限超级框->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(row)));
    return true;
}

// ------------------------------------------------------------ operators

void UserAdminWindow::reset_user_form() {
    // 0 makes the next save_user insert a row; load_selected_user sets 1 for an update.
    core::user_edit_mode = 0;
    // Loading the built-in operator disables these two fields, so they are enabled again before a
    // new entry.
    姓名编辑框->setEnabled(true);
    类型组合框->setEnabled(true);
    姓名编辑框->clear();
    密码编辑框->clear();
    select_first_item(类型组合框);
    // Clearing the current row would emit currentItemChanged and run the load handler in the
    // middle of the reset, hence the blocked signals.
    用户信息超级框->blockSignals(true);
    用户信息超级框->setCurrentItem(nullptr);
    用户信息超级框->clearSelection();
    用户信息超级框->blockSignals(false);
    用户编辑框->setText(qs(core::make_serial_number()));
    姓名编辑框->setFocus();
}

void UserAdminWindow::load_selected_user() {
    std::string number;
    long long id = 0;
    if (!user_row_key(number, id)) return;
    auto rs = 外部数据库->query(
        "select [NUMER],[USERNAME],[USERPASS],[USERTYPE] from list_user_info where [NUMER]=? and [ID]=? order by "
        "[USERNAME];",
        {number, DbValue::integer(id)});
    用户编辑框->setText(qs(rs->read_field("NUMER").text()));
    姓名编辑框->setText(qs(rs->read_field("USERNAME").text()));
    密码编辑框->setText(qs(core::decipher_text(rs->read_field("USERPASS").text(), core::text_cipher_key())));
    select_exact_item(类型组合框, rs->read_field("USERTYPE").text());
    rs->close_recordset();
    // For the built-in operator the name and type are locked, and the focus goes to the password,
    // which can still be changed.
    const bool builtin = ss(用户编辑框->text()) == builtin_number;
    姓名编辑框->setEnabled(!builtin);
    类型组合框->setEnabled(!builtin);
    (builtin ? 密码编辑框 : 姓名编辑框)->setFocus();
    core::user_edit_mode = 1;
}

void UserAdminWindow::save_user() {
    if (!core::check_current_right(*外部数据库, core::right_data_operation, this)) return;
    // An emptied number box gets a fresh serial number, so an operator is not saved with a blank
    // number.
    if (is_blank(ss(用户编辑框->text()))) 用户编辑框->setText(qs(core::make_serial_number()));
    if (is_blank(ss(类型组合框->currentText()))) {
        platform::info_box(this, caption, "您好，请选择用户类型，谢谢！");
        类型组合框->setFocus();
        return;
    }
    if (is_blank(ss(姓名编辑框->text()))) {
        platform::info_box(this, caption, "您好，请录入用户名称，谢谢！");
        姓名编辑框->setFocus();
        return;
    }
    const std::string password = core::encipher_text(ss(密码编辑框->text()), core::text_cipher_key());
    // NUMER must stay the first entry: the update branch overwrites values[0] to keep the built-in
    // number.
    core::ColumnValues values = {{"NUMER", ss(用户编辑框->text())},
                                 {"USERNAME", ss(姓名编辑框->text())},
                                 {"USERPASS", password},
                                 {"USERTYPE", ss(类型组合框->currentText())}};
    bool ok = true;
    // Counts the rows reached by an update. It starts at 1 so that an insert passes the zero test
    // below; the update branch sets it to 0 and raises it only from affected_rows.
    long long changed = 1;
    if (core::user_edit_mode == 1) {
        std::string number;
        long long id = 0;
        changed = 0;
        if (user_row_key(number, id)) {
            // The built-in administrator keeps its number, or it could be deleted.
            if (number == builtin_number) values[0].second = DbValue::text(builtin_number);
            values.emplace_back("MODIFIEDER", core::current_operator_name());
            values.emplace_back("MODIFIETIME", stamp_now());
            // The key is the number in the list, while the values hold the one in the form. With 5
            // in the list and 7 typed, the row numbered 5 is found and becomes 7.
            ok = core::update_rows(*外部数据库, user_table, values, "[NUMER]=? and [ID]=?",
                                   {number, DbValue::integer(id)});
            if (ok) changed = 外部数据库->affected_rows();
        }
    } else {
        values.emplace_back("CREATER", core::current_operator_name());
        values.emplace_back("CREATETIME", stamp_now());
        ok = core::insert_row(*外部数据库, user_table, values);
    }
    // A failed statement leaves the form and its mode as they are, so the entry can be saved again
    // without retyping.
    if (!ok) {
        platform::info_box(this, caption, "您好，用户信息未能保存，请稍后重试，谢谢！");
        return;
    }
    if (changed == 0) {
        // The operator was deleted or renumbered elsewhere, or no listed
        // operator is chosen: the edit reached no row and must not look saved.
        platform::info_box(this, caption, "您好，保存失败：当前用户信息已被删除或更名，请重新选择后再保存，谢谢！");
        return;
    }
    // The list is refilled first; should that make a row current and load it, the reset afterwards
    // still leaves the form empty and in add mode.
    fill_user_list();
    reset_user_form();
}

void UserAdminWindow::handle_user_grid_key_down(int key) {
    if (key == platform::key_delete) delete_selected_user();
}

void UserAdminWindow::delete_selected_user() {
    std::string number;
    long long id = 0;
    if (!user_row_key(number, id)) return;
    if (!core::check_current_right(*外部数据库, core::right_data_operation, this)) return;
    // The built-in administrator stays, whatever the number box was changed to.
    if (ss(用户编辑框->text()) == builtin_number || number == builtin_number) return;
    if (!platform::ask_yes_no(this, caption, "您好，是否确定删除当前选中用户信息？", platform::MessageIcon::Exclamation))
        return;
    if (!core::delete_rows(*外部数据库, user_table, "[NUMER]=? and [ID]=?", {number, DbValue::integer(id)})) {
        platform::info_box(this, caption, "您好，用户信息未能删除，请稍后重试，谢谢！");
        return;
    }
    platform::remove_list_row(用户信息超级框, 用户信息超级框->currentItem());
    reset_user_form();
}

// ------------------------------------------------------------ user types

void UserAdminWindow::reset_type_form() {
    core::user_type_edit_mode = 0;
    // A built-in type leaves the tick boxes and the name disabled; both are enabled again for a
    // new type.
    分组框2->setEnabled(true);
    类型编辑框->setEnabled(true);
    原权编辑框->clear();
    类型编辑框->clear();
    权限超级框->blockSignals(true);
    权限超级框->setCurrentItem(nullptr);
    权限超级框->clearSelection();
    权限超级框->blockSignals(false);
    权限编辑框->setText(qs(core::make_serial_number()));
    for (QCheckBox* box : right_boxes()) box->setChecked(false);
    类型编辑框->setFocus();
}

void UserAdminWindow::load_selected_type() {
    std::string name;
    long long id = 0;
    if (!type_row_key(name, id)) return;
    auto rs = 外部数据库->query(
        "select [NUMER],[CATEGORY],[UVIELY],[UEDGE],[UFIND],[UDATAOS],[UMAUSER] from list_user_type where "
        "[CATEGORY]=? and [ID]=? order by [CATEGORY];",
        {name, DbValue::integer(id)});
    权限编辑框->setText(qs(rs->read_field("NUMER").text()));
    类型编辑框->setText(qs(rs->read_field("CATEGORY").text()));
    const auto boxes = right_boxes();
    // Only the exact text Y ticks a box; N, an empty value or a lower-case y leaves it clear.
    // save_type writes back Y or N.
    for (int i = 0; i < 5; ++i) boxes[i]->setChecked(rs->read_field(flag_columns[i]).text() == "Y");
    rs->close_recordset();
    const bool builtin = ss(权限编辑框->text()) == builtin_number;
    类型编辑框->setEnabled(!builtin);
    // Disabling the group box disables the five tick boxes inside it, so the rights of the
    // built-in type cannot be changed here.
    分组框2->setEnabled(!builtin);
    // Remembers the name as loaded, so that save_type can tell a rename from an unchanged name.
    原权编辑框->setText(类型编辑框->text());
    类型编辑框->setFocus();
    core::user_type_edit_mode = 1;
}

void UserAdminWindow::save_type() {
    if (is_blank(ss(权限编辑框->text()))) 权限编辑框->setText(qs(core::make_serial_number()));
    const std::string name = ss(类型编辑框->text());
    if (is_blank(name)) {
        platform::info_box(this, caption, "您好，请录入用户类型，谢谢！");
        类型编辑框->setFocus();
        return;
    }
    const bool editing = core::user_type_edit_mode == 1;
    if (!core::check_current_right(*外部数据库, editing ? core::right_edit : core::right_data_operation, this)) return;
    const bool check_name = !editing || name != ss(原权编辑框->text());
    core::ColumnValues values = {{"NUMER", ss(权限编辑框->text())}, {"CATEGORY", name}};
    const auto boxes = right_boxes();
    for (int i = 0; i < 5; ++i) values.emplace_back(flag_columns[i], boxes[i]->isChecked() ? "Y" : "N");
    core::NamedWriteResult written;
    written.result = core::NamedWrite::written;
    if (editing) {
        std::string key_name;
        long long id = 0;
        if (type_row_key(key_name, id)) {
            values.emplace_back("MODIFIEDER", core::current_operator_name());
            values.emplace_back("MODIFIETIME", stamp_now());
            written = core::write_named_row(*外部数据库, type_table, "[CATEGORY]=?", {name}, check_name, values,
                                            "[CATEGORY]=? and [ID]=?", {key_name, DbValue::integer(id)});
        }
    } else {
        values.emplace_back("CREATER", core::current_operator_name());
        values.emplace_back("CREATETIME", stamp_now());
        written = core::write_named_row(*外部数据库, type_table, "[CATEGORY]=?", {name}, check_name, values);
    }
    if (written.result == core::NamedWrite::name_taken) {
        platform::info_box(this, "用户权限", "您好，系统中存在相同名称的权限，不能重复添加，谢谢！");
        return;
    }
    if (written.result == core::NamedWrite::failed) {
        platform::info_box(this, caption, "您好，用户权限未能保存，请稍后重试，谢谢！");
        return;
    }
    const long long changed = written.changed;
    if (changed == 0) {
        // The type was deleted or renamed elsewhere, or no listed type is
        // chosen: the edit reached no row and must not look saved.
        platform::info_box(this, caption, "您好，保存失败：当前用户权限已被删除或更名，请重新选择后再保存，谢谢！");
        return;
    }
    fill_type_list(true);
    fill_type_combo(true);
    reset_type_form();
}

void UserAdminWindow::handle_type_grid_key_down(int key) {
    if (key == platform::key_delete) delete_selected_type();
}

void UserAdminWindow::delete_selected_type() {
    std::string name;
    long long id = 0;
    if (!type_row_key(name, id)) return;
    if (!core::check_current_right(*外部数据库, core::right_data_operation, this)) return;
    if (ss(权限编辑框->text()) == builtin_number) return;
    if (!platform::ask_yes_no(this, caption, "您好，是否确定删除当前选中用户权限信息？",
                              platform::MessageIcon::Exclamation))
        return;
    if (!core::delete_rows(*外部数据库, type_table, "[CATEGORY]=? and [ID]=? and ([NUMER] is null or [NUMER]<>?)",
                           {name, DbValue::integer(id), builtin_number})) {
        platform::info_box(this, caption, "您好，用户权限未能删除，请稍后重试，谢谢！");
        return;
    }
    fill_type_combo(true);
    platform::remove_list_row(权限超级框, 权限超级框->currentItem());
    reset_type_form();
}

void register_user_admin_windows() {
    core::register_window("UserAdminWindow", core::modal_opener<UserAdminWindow>());
}

}  // namespace masterdata
