#include "service/open_table_order_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <utility>
#include <vector>

#include "core/database_connection.h"
#include "core/decimal.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/shared_services.h"
#include "core/user_rights.h"
#include "core/window_registry.h"
#include "service/booking_activation.h"
#include "platform/controls.h"
#include "platform/ui.h"
#include "service/seating_model.h"

namespace service {

using core::Decimal;
using platform::DbValue;
using platform::qs;
using platform::ss;

namespace {

using platform::make_list;
using platform::make_label;
using platform::make_edit;
using platform::make_button;

constexpr const char* window_caption = "开台点菜";

using Column = platform::GridColumn;

bool is_blank(const std::string& text) { return qs(text).trimmed().isEmpty(); }

std::string cell_text(const QTreeWidget* list, const QTreeWidgetItem* item, const char* title) {
    const int column = core::find_grid_column(list, title);
    return column < 0 ? std::string() : ss(item->text(column));
}

const std::vector<Column>& consumption_columns(const char* name_title) {
    static const std::vector<Column> dishes = {{"流水号", 100}, {"日期", 0},     {"席桌", 0},   {"服务员", 0},
                                               {"类别", 60},    {"菜品名称", 100}, {"单价", 50}, {"数量", 50},
                                               {"金额", 50},    {"折扣", 0},       {"折后价", 60}, {"是否结账", 0}};
    static const std::vector<Column> drinks = {{"流水号", 100}, {"日期", 0},     {"席桌", 0},   {"服务员", 0},
                                               {"类别", 60},    {"酒水名称", 100}, {"单价", 50}, {"数量", 50},
                                               {"金额", 50},    {"折扣", 0},       {"折后价", 60}, {"是否结账", 0}};
    return std::string(name_title) == "菜品名称" ? dishes : drinks;
}

std::string seating_ended_text(const std::string& table) {
    return "您好，席桌[" + table + "]的本次消费已在其他位置结账或退席，本次操作未执行，请核对后再继续，谢谢！";
}

std::string table_taken_text(const std::string& table) {
    return "您好，席桌[" + table + "]已被其他消费占用，本次操作未执行，请核对后再继续，谢谢！";
}

}  // namespace

OpenTableOrderWindow::OpenTableOrderWindow(QWidget* parent)
    : QDialog(parent), 外部数据库(std::make_unique<platform::Database>()) {
    setObjectName(QStringLiteral("OpenTableOrderWindow"));
    setWindowTitle(QString::fromUtf8(window_caption));
    setFixedSize(1020, 516);

    // Left column: the tables.
    分组框1 = new QGroupBox(QStringLiteral("开台"), this);
    分组框1->setObjectName(QStringLiteral("分组框1"));
    分组框1->setGeometry(8, 8, 130, 462);
    房桌组合框 = new QComboBox(分组框1);
    房桌组合框->setObjectName(QStringLiteral("房桌组合框"));
    房桌组合框->setGeometry(8, 22, 90, 24);
    按钮1 = make_button(分组框1, "按钮1", "…", 100, 22, 22, 24);
    房桌超级框 = make_list(分组框1, "房桌超级框", {{"席桌", 60}});
    房桌超级框->setGeometry(8, 52, 114, 400);

    // Middle: the item lists, the mode, discount and quantity.
    点菜品点酒水分组框 = new QGroupBox(QStringLiteral("点菜品  点酒水（双击选择菜品或酒水项即点）"), this);
    点菜品点酒水分组框->setObjectName(QStringLiteral("点菜品点酒水分组框"));
    点菜品点酒水分组框->setGeometry(144, 8, 420, 462);
    开单单选框 = new QRadioButton(QStringLiteral("开单"), 点菜品点酒水分组框);
    开单单选框->setObjectName(QStringLiteral("开单单选框"));
    开单单选框->setGeometry(10, 22, 56, 22);
    退单单选框 = new QRadioButton(QStringLiteral("退单"), 点菜品点酒水分组框);
    退单单选框->setObjectName(QStringLiteral("退单单选框"));
    退单单选框->setGeometry(68, 22, 56, 22);
    开台标志 = new QLabel(点菜品点酒水分组框);
    开台标志->setObjectName(QStringLiteral("开台标志"));
    开台标志->setGeometry(128, 24, 20, 18);
    make_label(点菜品点酒水分组框, "折扣：", 156, 22, 40);
    折扣编辑框 = make_edit(点菜品点酒水分组框, "折扣编辑框", 196, 22, 70);
    make_label(点菜品点酒水分组框, "数量：", 280, 22, 40);
    数量编辑框 = make_edit(点菜品点酒水分组框, "数量编辑框", 320, 22, 70);
    点菜类别超级列表框 = make_list(点菜品点酒水分组框, "点菜类别超级列表框", {{"类别", 80}});
    点菜类别超级列表框->setGeometry(10, 52, 100, 198);
    点菜品超级列表框 = make_list(点菜品点酒水分组框, "点菜品超级列表框", {{"菜品名称", 150}, {"单价", 70}});
    点菜品超级列表框->setGeometry(114, 52, 296, 198);
    点酒类别超级列表框 = make_list(点菜品点酒水分组框, "点酒类别超级列表框", {{"类别", 80}});
    点酒类别超级列表框->setGeometry(10, 256, 100, 196);
    点酒水超级列表框 = make_list(点菜品点酒水分组框, "点酒水超级列表框", {{"酒水名称", 150}, {"单价", 70}});
    点酒水超级列表框->setGeometry(114, 256, 296, 196);

    // Right: the seating.
    分组框4 = new QGroupBox(
        QStringLiteral("消费详单（提示：选中已开台席桌使用[加桌]功能进行多席桌合并开台增减）"), this);
    分组框4->setObjectName(QStringLiteral("分组框4"));
    分组框4->setGeometry(570, 8, 442, 462);
    make_label(分组框4, "日期：", 10, 22, 40);
    开台日期框 = new QDateEdit(分组框4);
    开台日期框->setObjectName(QStringLiteral("开台日期框"));
    开台日期框->setGeometry(50, 22, 110, 24);
    开台日期框->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    开台日期框->setCalendarPopup(true);
    make_label(分组框4, "房桌：", 170, 22, 40);
    房桌编辑框 = make_edit(分组框4, "房桌编辑框", 210, 22, 90);
    房桌编辑框->setReadOnly(true);
    编号编辑框 = make_edit(分组框4, "编号编辑框", 310, 22, 122);
    编号编辑框->setReadOnly(true);
    make_label(分组框4, "服务员：", 10, 52, 52);
    服员组合框 = new QComboBox(分组框4);
    服员组合框->setObjectName(QStringLiteral("服员组合框"));
    服员组合框->setEditable(true);
    服员组合框->setGeometry(62, 52, 110, 24);
    按钮2 = make_button(分组框4, "按钮2", "…", 174, 52, 22, 24);
    显示退单项 = new QCheckBox(QStringLiteral("显示退单项"), 分组框4);
    显示退单项->setObjectName(QStringLiteral("显示退单项"));
    显示退单项->setGeometry(310, 52, 122, 24);
    消费菜品超级列表框 = make_list(分组框4, "消费菜品超级列表框", consumption_columns("菜品名称"));
    消费菜品超级列表框->setGeometry(10, 82, 422, 150);
    消费酒水超级列表框 = make_list(分组框4, "消费酒水超级列表框", consumption_columns("酒水名称"));
    消费酒水超级列表框->setGeometry(10, 236, 422, 130);
    分组框5 = new QGroupBox(QStringLiteral("提示：在结帐前，请核对录入雅室费，纸巾费，味碟费，外卖金额等费用。"), 分组框4);
    分组框5->setObjectName(QStringLiteral("分组框5"));
    分组框5->setGeometry(10, 370, 422, 84);
    make_label(分组框5, "雅室费：", 10, 22, 64);
    雅室编辑框 = make_edit(分组框5, "雅室编辑框", 76, 22, 120);
    make_label(分组框5, "纸巾费：", 214, 22, 64);
    纸巾编辑框 = make_edit(分组框5, "纸巾编辑框", 280, 22, 120);
    make_label(分组框5, "味碟费：", 10, 52, 64);
    味碟编辑框 = make_edit(分组框5, "味碟编辑框", 76, 52, 120);
    make_label(分组框5, "外卖金额：", 214, 52, 64);
    外卖编辑框 = make_edit(分组框5, "外卖编辑框", 280, 52, 120);

    开台退桌 = make_button(this, "开台退桌", "退席(&T)", 570, 478, 80, 30);
    开台换桌 = make_button(this, "开台换桌", "换席(&H)", 658, 478, 80, 30);
    开台加桌 = make_button(this, "开台加桌", "加桌(&A)", 746, 478, 80, 30);
    结账按钮 = make_button(this, "结账按钮", "结账(&F)", 834, 478, 80, 30);
    按钮3 = make_button(this, "按钮3", "返回(&R)", 932, 478, 80, 30);

    connect(房桌组合框, &QComboBox::activated, this, [this](int) { start_new_seating(); });
    connect(房桌超级框, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem*, QTreeWidgetItem*) {
        if (!refilling_tables_) load_seating();
    });
    connect(房桌超级框, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { load_seating(); });
    connect(按钮1, &QPushButton::clicked, this, [this] { open_table_admin(); });
    connect(按钮2, &QPushButton::clicked, this, [this] { open_staff_admin(); });
    connect(开台退桌, &QPushButton::clicked, this, [this] { leave_table(); });
    connect(开台换桌, &QPushButton::clicked, this, [this] { change_table(); });
    connect(开台加桌, &QPushButton::clicked, this, [this] { add_table(); });
    connect(结账按钮, &QPushButton::clicked, this, [this] { checkout(); });
    connect(按钮3, &QPushButton::clicked, this, [this] { handle_return_click(); });

    connect(点菜品超级列表框, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem*, int) { order_selected_item(kind_dish); });
    connect(点酒水超级列表框, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem*, int) { order_selected_item(kind_drink); });
    connect(消费菜品超级列表框, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem*, int) { return_selected_item(kind_dish); });
    connect(消费酒水超级列表框, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem*, int) { return_selected_item(kind_drink); });
    connect(点菜类别超级列表框, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem*, QTreeWidgetItem*) { show_dish_category(); });
    connect(点菜类别超级列表框, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem*, int) { show_dish_category(); });
    connect(点酒类别超级列表框, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem*, QTreeWidgetItem*) { show_drink_category(); });
    connect(点酒类别超级列表框, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem*, int) { show_drink_category(); });
    connect(开单单选框, &QRadioButton::clicked, this, [this] { handle_order_mode_click(); });
    connect(退单单选框, &QRadioButton::clicked, this, [this] { handle_return_mode_click(); });
    connect(显示退单项, &QCheckBox::clicked, this, [this] { refresh_consumption(); });

    handle_created();
}

OpenTableOrderWindow::~OpenTableOrderWindow() = default;

// ---------------------------------------------------------------- form texts

std::string OpenTableOrderWindow::serial_text() const { return ss(编号编辑框->text()); }
std::string OpenTableOrderWindow::table_text() const { return ss(房桌编辑框->text()); }
std::string OpenTableOrderWindow::date_text() const { return core::format_date(开台日期框->date()); }
std::string OpenTableOrderWindow::waiter_text() const { return ss(服员组合框->currentText()); }

// ---------------------------------------------------------------- lists

void OpenTableOrderWindow::fill_waiters() {
    core::fill_combo_from_query(*外部数据库, 服员组合框,
                                "select [ID],[MNAME] as [姓名] from list_maninfo order by [MNAME];", {}, "姓名");
}

void OpenTableOrderWindow::fill_free_tables() {
    core::fill_combo_from_query(*外部数据库, 房桌组合框,
                                "select [ID],[CATEGORY] as [席桌] from list_xedesk_cate where [STATUS]=? order by [ID];",
                                {table_free}, "席桌");
    // A refill picks no table: only the operator starts a new seating.
    房桌组合框->setCurrentIndex(-1);
}

void OpenTableOrderWindow::fill_tables_in_use() {
    refilling_tables_ = true;
    core::fill_grid_from_query(
        *外部数据库, 房桌超级框,
        "select [ID],[CATEGORY] as [席桌] from list_xedesk_cate where [STATUS] in (?,?) order by [ID];",
        {table_booked, table_in_use});
    房桌超级框->setCurrentItem(nullptr);
    refilling_tables_ = false;
}

void OpenTableOrderWindow::refill_table_lists() {
    fill_free_tables();
    fill_tables_in_use();
}

void OpenTableOrderWindow::fill_dishes(const std::string& category) {
    std::string query = "select [ID],[DISHESNAME] as [菜品名称],[UNPRICE] as [单价],[UNIT] as [单位] from list_dishes";
    platform::DbParams params;
    if (!category.empty()) {
        query += " where [CATEGORY]=?";
        params.push_back(category);
    }
    core::fill_grid_from_query(*外部数据库, 点菜品超级列表框, query + " order by [DISHESNAME];", params);
}

void OpenTableOrderWindow::fill_drinks(const std::string& category) {
    std::string query =
        "select [ID],[DRINKNAME] as [酒水名称],[UNSALES] as [单价],[UNGAIZ] as [瓶盖],[UNNUBER] as [折合数量],"
        "[UNIT] as [单位],[UNBUY] as [进价],[BIGUNIT] as [大单位] from list_drinks";
    platform::DbParams params;
    if (!category.empty()) {
        query += " where [CATEGORY]=?";
        params.push_back(category);
    }
    core::fill_grid_from_query(*外部数据库, 点酒水超级列表框, query + " order by [DRINKNAME];", params);
}

void OpenTableOrderWindow::fill_item_lists() {
    core::fill_grid_from_query(*外部数据库, 点菜类别超级列表框,
                               "select [ID],[CATEGORY] as [类别] from list_dishes_cate order by [CATEGORY];", {});
    fill_dishes({});
    core::fill_grid_from_query(*外部数据库, 点酒类别超级列表框,
                               "select [ID],[CATEGORY] as [类别] from list_drinks_cate order by [CATEGORY];", {});
    fill_drinks({});
}

void OpenTableOrderWindow::fill_consumption(const std::string& kind) {
    const bool dish = kind == kind_dish;
    std::string query = std::string("select [ID],[SERIALNUM] as [流水号],[CATEGORY] as [席桌],[BODATE] as [日期],"
                                    "[BILLINGVAR] as [开单品种],[BILLINGTYPE] as [开单类型],[WAITER] as [服务员],"
                                    "[BTYPE] as [类别],[BNAME] as ") +
                        (dish ? "[菜品名称]" : "[酒水名称]") +
                        ",[BPRICE] as [单价],[BNUMER] as [数量],[BTOTAL] as [金额],[BREBATE] as [折扣],"
                        "[BPRICEAD] as [折后价] from list_booking_desk_grd where [BILLINGVAR]=? and "
                        "[BILLINGTYPE]=? and [CATEGORY]=? and [SERIALNUM]=?";
    platform::DbParams params = {kind, flag_yes, table_text(), serial_text()};
    if (!显示退单项->isChecked()) {
        query += " and [BNUMER]>?";
        params.push_back(DbValue::decimal("0"));
    }
    query += " order by [SERIALNUM],[ID];";
    core::fill_grid_from_query(*外部数据库, dish ? 消费菜品超级列表框 : 消费酒水超级列表框, query, params);
}

void OpenTableOrderWindow::set_item_lists_enabled(bool enabled) {
    for (QTreeWidget* list : {点菜类别超级列表框, 点菜品超级列表框, 点酒类别超级列表框, 点酒水超级列表框})
        list->setEnabled(enabled);
}

void OpenTableOrderWindow::set_action_buttons_enabled(bool enabled) {
    for (QPushButton* button : {开台退桌, 开台换桌, 开台加桌, 结账按钮}) button->setEnabled(enabled);
}

bool OpenTableOrderWindow::make_table_row_current(const std::string& table) {
    const QString wanted = qs(table);
    for (int r = 0; r < 房桌超级框->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = 房桌超级框->topLevelItem(r);
        if (item->text(0) == wanted) {
            房桌超级框->setCurrentItem(item);  // loads its seating
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- life cycle

void OpenTableOrderWindow::handle_created() {
    if (!core::open_window_database(*外部数据库)) return;  // the program is ending
    platform::process_events();
    activate_todays_bookings(*外部数据库);
    fill_waiters();
    fill_free_tables();
    fill_tables_in_use();
    fill_item_lists();
    reset_form(-1, true);
    preselect_table();
}

void OpenTableOrderWindow::reset_form(int combo_index, bool disable) {
    core::seating_is_saved = 1;
    core::checkout_done = 0;
    开台标志->clear();
    开单单选框->setChecked(true);
    退单单选框->setChecked(false);
    房桌编辑框->clear();
    折扣编辑框->setText(QStringLiteral("1.00"));
    数量编辑框->setText(QStringLiteral("1.00"));
    for (QLineEdit* fee : {雅室编辑框, 纸巾编辑框, 味碟编辑框, 外卖编辑框}) fee->setText(QStringLiteral("0.00"));
    服员组合框->setCurrentIndex(服员组合框->count() > 0 ? 0 : -1);
    if (服员组合框->count() == 0) 服员组合框->setEditText({});
    set_action_buttons_enabled(!disable);
    房桌组合框->setCurrentIndex(combo_index);
    消费菜品超级列表框->clear();
    消费酒水超级列表框->clear();
    开台日期框->setDate(platform::now().date());
    编号编辑框->setText(qs(core::make_serial_number()));
    set_item_lists_enabled(true);
    数量编辑框->setFocus();
}

void OpenTableOrderWindow::preselect_table() {
    if (is_blank(core::current_table)) return;
    if (make_table_row_current(core::current_table)) return;
    core::select_combo_item_by_text(房桌组合框, core::current_table);
    start_new_seating();
}

void OpenTableOrderWindow::start_new_seating() {
    reset_form(房桌组合框->currentIndex(), true);
    // The loaded seating's row is no longer the form's; picking it again loads it.
    refilling_tables_ = true;
    房桌超级框->setCurrentItem(nullptr);
    refilling_tables_ = false;
    房桌编辑框->setText(房桌组合框->currentText());
    core::seating_is_saved = 0;
}

void OpenTableOrderWindow::load_seating() {
    reset_form(-1, false);
    QTreeWidgetItem* current = 房桌超级框->currentItem();
    if (!current) return;
    const std::string table = ss(current->text(0));
    auto rs = 外部数据库->query(
        "select [ID],[SERIALNUM],[CATEGORY],[WAITER],[YCOSTFEEA],[ZCOSTFEEB],[WCOSTFEEC],[MCOSTFEED],[BODATE],"
        "[STATUS] from list_booking_desk where [CATEGORY]=? and [STATUS] in (?,?) and [SERIALNUM] in (select "
        "[SERIALNUM] from list_xedesk_cate where [CATEGORY]=? and [STATUS] in (?,?)) order by [SERIALNUM];",
        {table, seating_booked, seating_open, table, table_booked, table_in_use});
    const QDate date = QDate::fromString(qs(rs->read_field("BODATE").text()), QStringLiteral("yyyy-M-d"));
    if (date.isValid()) 开台日期框->setDate(date);
    编号编辑框->setText(qs(rs->read_field("SERIALNUM").text()));
    房桌编辑框->setText(qs(rs->read_field("CATEGORY").text()));
    雅室编辑框->setText(qs(rs->read_field("YCOSTFEEA").text()));
    纸巾编辑框->setText(qs(rs->read_field("ZCOSTFEEB").text()));
    味碟编辑框->setText(qs(rs->read_field("WCOSTFEEC").text()));
    外卖编辑框->setText(qs(rs->read_field("MCOSTFEED").text()));
    服员组合框->setCurrentText(qs(rs->read_field("WAITER").text()));
    rs->close_recordset();
    fill_consumption(kind_dish);
    fill_consumption(kind_drink);
    if (is_blank(waiter_text()) && 服员组合框->count() > 0) {
        服员组合框->setCurrentIndex(0);
        服员组合框->setEditText(服员组合框->itemText(0));
    }
    数量编辑框->setFocus();
}

void OpenTableOrderWindow::show_changed_seating(const std::string& text) {
    platform::info_box(this, window_caption, text);
    refill_table_lists();
    reset_form(-1, true);
}

void OpenTableOrderWindow::leave_table() {
    platform::process_events();
    if (!core::check_current_right(*外部数据库, core::right_data_operation, this)) return;
    const std::string serial = serial_text();
    const std::string table = table_text();
    if (is_blank(serial) || is_blank(table)) return;
    if (!platform::ask_yes_no(this, core::system_title, "您好，您确定要进行席桌退席吗？",
                              platform::MessageIcon::Question))
        return;
    free_seating_tables(*外部数据库, serial, table);
    leave_seating(*外部数据库, serial, table);
    cancel_items_of_seating(*外部数据库, serial, table);
    cancel_joins_of_seating(*外部数据库, serial, table);
    refill_table_lists();
    reset_form(-1, true);
}

void OpenTableOrderWindow::change_table() {
    platform::process_events();
    if (!core::check_current_right(*外部数据库, core::right_data_operation, this)) return;
    const std::string serial = serial_text();
    const std::string old_table = table_text();
    if (is_blank(serial) || is_blank(old_table)) return;
    if (!platform::ask_yes_no(this, core::system_title, "您好，您确定要进行席桌更换吗？",
                              platform::MessageIcon::Question))
        return;
    core::current_table.clear();
    core::open_window("SelectTableWindow", this);
    const std::string new_table = core::current_table;
    core::current_table.clear();
    if (is_blank(new_table)) return;

    // The old table hands its status on only while it still holds the
    // seating; a seating that another workstation ended is not moved.
    const std::string old_status = held_table_status(*外部数据库, old_table, serial);
    if (old_status.empty()) {
        show_changed_seating("您好，席桌[" + old_table +
                             "]已不为开台或预订状态，本次换席未执行，请核对后再继续，谢谢！");
        return;
    }
    // The new table is taken before anything else moves, so that a table
    // taken meanwhile by another workstation leaves the seating where it is.
    if (!take_free_table(*外部数据库, new_table, serial, old_status)) {
        platform::info_box(this, window_caption,
                           "您好，席桌[" + new_table + "]已不为空置状态，本次换席未执行，请核对后再继续，谢谢！");
        refill_table_lists();
        if (!make_table_row_current(old_table)) reset_form(-1, true);
        return;
    }
    free_table(*外部数据库, old_table, serial);
    move_joined_tables_to(*外部数据库, serial, old_table, new_table);
    move_seating_to_table(*外部数据库, serial, old_table, new_table);
    move_items_to_table(*外部数据库, serial, old_table, new_table);
    move_joins_to_table(*外部数据库, serial, old_table, new_table);
    refill_table_lists();
    if (!make_table_row_current(new_table)) reset_form(-1, true);
}

void OpenTableOrderWindow::add_table() {
    platform::process_events();
    if (!core::check_current_right(*外部数据库, core::right_data_operation, this)) return;
    const std::string serial = serial_text();
    const std::string table = table_text();
    if (is_blank(serial) || is_blank(table)) return;
    core::seating_serial = serial;
    core::seating_table = table;
    core::seating_date = date_text();
    core::seating_period =
        core::read_field_value(*外部数据库, seatings, "NOONCAT", "[CATEGORY]=? and [SERIALNUM]=?", {table, serial});
    core::open_window("AddTableWindow", this);
    fill_free_tables();
    core::seating_serial.clear();
    core::seating_table.clear();
    core::seating_date.clear();
    core::seating_period.clear();
}

void OpenTableOrderWindow::open_table_admin() {
    const std::string remembered = ss(房桌组合框->currentText());
    core::open_window("TableAdminWindow", this);
    fill_free_tables();
    core::select_combo_item_by_text(房桌组合框, remembered);
}

void OpenTableOrderWindow::open_staff_admin() {
    const std::string remembered = waiter_text();
    core::open_window("StaffWindow", this);
    fill_waiters();
    core::select_combo_item_by_text(服员组合框, remembered);
}

void OpenTableOrderWindow::open_checkout_window() { core::open_window("CheckoutWindow", this); }

void OpenTableOrderWindow::checkout() {
    platform::process_events();
    const std::string serial = serial_text();
    const std::string table = table_text();
    if (is_blank(serial) || is_blank(table)) return;
    for (QLineEdit* fee : {雅室编辑框, 纸巾编辑框, 味碟编辑框, 外卖编辑框})
        fee->setText(qs(Decimal::parse(ss(fee->text())).to_plain_text()));
    const std::string room = ss(雅室编辑框->text());
    const std::string napkin = ss(纸巾编辑框->text());
    const std::string condiment = ss(味碟编辑框->text());
    const std::string takeaway = ss(外卖编辑框->text());
    // The fees are saved on the live seating only: a seating that another
    // workstation settled or left meanwhile is not handed to checkout.
    if (!save_seating_fees(*外部数据库, serial, table, room, napkin, condiment, takeaway)) {
        show_changed_seating("您好，席桌[" + table + "]的消费费用未能保存（可能已在其他位置结账或退席），"
                             "本次结账未执行，请核对后再继续，谢谢！");
        return;
    }
    core::room_fee = room;
    core::napkin_fee = napkin;
    core::condiment_fee = condiment;
    core::takeaway_amount = takeaway;
    core::seating_serial = serial;
    core::seating_table = table;
    core::seating_waiter = waiter_text();
    core::checkout_done = 0;
    open_checkout_window();
    if (core::checkout_done != 1) return;
    platform::info_box(this, core::system_title,
                       "您好，顾客结账完成！结账付款情况：\r\n实收金额：￥" + core::amount_due + "\r\n付款金额：￥" +
                           core::amount_paid + "\r\n找零金额：￥" + core::change_amount + "\r\n谢谢！");
    refill_table_lists();
    reset_form(-1, true);
}

void OpenTableOrderWindow::handle_return_click() { reject(); }

// ---------------------------------------------------------------- ordering

void OpenTableOrderWindow::show_dish_category() {
    QTreeWidgetItem* current = 点菜类别超级列表框->currentItem();
    if (!current) return;
    开台标志->clear();
    fill_dishes(ss(current->text(0)));
    点菜品超级列表框->setFocus();
}

void OpenTableOrderWindow::show_drink_category() {
    QTreeWidgetItem* current = 点酒类别超级列表框->currentItem();
    if (!current) return;
    开台标志->clear();
    fill_drinks(ss(current->text(0)));
    点酒水超级列表框->setFocus();
}

void OpenTableOrderWindow::handle_order_mode_click() { set_item_lists_enabled(true); }

void OpenTableOrderWindow::handle_return_mode_click() { set_item_lists_enabled(false); }

void OpenTableOrderWindow::refresh_consumption() {
    fill_consumption(kind_dish);
    fill_consumption(kind_drink);
}

void OpenTableOrderWindow::order_selected_item(const std::string& kind) {
    platform::process_events();
    if (退单单选框->isChecked()) return;
    开台标志->setText(qs(kind));
    const QTreeWidget* list = kind == kind_dish ? 点菜品超级列表框 : 点酒水超级列表框;
    if (!list->currentItem()) return;
    if (!core::check_current_right(*外部数据库, core::right_data_operation, this)) return;
    if (is_blank(serial_text()) || is_blank(table_text())) return;
    if (kind == kind_dish)
        order_dish();
    else
        order_drink();
}

void OpenTableOrderWindow::order_dish() { place_order(kind_dish); }

void OpenTableOrderWindow::order_drink() { place_order(kind_drink); }

bool OpenTableOrderWindow::read_catalogue_entry(const std::string& kind, CatalogueEntry& entry) {
    const bool dish = kind == kind_dish;
    const QTreeWidget* list = dish ? 点菜品超级列表框 : 点酒水超级列表框;
    const QTreeWidgetItem* item = list->currentItem();
    if (!item) return false;
    const std::string name = cell_text(list, item, dish ? "菜品名称" : "酒水名称");
    const long long id = item->data(0, core::row_data_role).toLongLong();
    const std::string query =
        dish ? "select [NUMER],[CATEGORY],[DISHESNAME] as [NAME],[UNPRICE] as [PRICE],[UNIT] from list_dishes "
               "where [DISHESNAME]=? and [ID]=?;"
             : "select [NUMER],[CATEGORY],[DRINKNAME] as [NAME],[UNSALES] as [PRICE],[UNIT] from list_drinks "
               "where [DRINKNAME]=? and [ID]=?;";
    auto rs = 外部数据库->query(query, {name, DbValue::integer(id)});
    const bool found = core::recordset_has_rows(*rs);
    entry.number = rs->read_field("NUMER").text();
    entry.category = rs->read_field("CATEGORY").text();
    entry.name = rs->read_field("NAME").text();
    entry.price = rs->read_field("PRICE").text();
    rs->close_recordset();
    return found;
}

bool OpenTableOrderWindow::open_seating_for_order(const std::string& serial, const std::string& table,
                                                  const std::string& waiter) {
    Database& db = *外部数据库;
    if (core::seating_is_saved == 0) {
        // First order of a new seating: the table must still be free, so that
        // two workstations starting a seating on one table make one seating.
        if (!take_free_table(db, table, serial, table_in_use)) {
            show_changed_seating(table_taken_text(table));
            return false;
        }
        if (!insert_walk_in_seating(db, serial, table, date_text(), waiter)) {
            free_table(db, table, serial);
            show_changed_seating("您好，席桌[" + table + "]开台未能保存，本次点单未执行，请稍后重试，谢谢！");
            return false;
        }
        core::seating_is_saved = 1;
        refill_table_lists();
        return true;
    }
    // A later order: the seating must still be live and its table must not
    // have been given to another seating.
    if (!core::rows_exist(db, seatings, "[CATEGORY]=? and [SERIALNUM]=? and [STATUS] in (?,?)",
                          {table, serial, seating_booked, seating_open})) {
        show_changed_seating(seating_ended_text(table));
        return false;
    }
    if (!mark_table_in_use(db, table, serial)) {
        show_changed_seating(table_taken_text(table));
        return false;
    }
    if (!mark_seating_open(db, serial, table, waiter)) {
        // Ended between the check and the update: give the table back.
        free_table(db, table, serial);
        show_changed_seating(seating_ended_text(table));
        return false;
    }
    return true;
}

void OpenTableOrderWindow::place_order(const std::string& kind) {
    CatalogueEntry entry;
    if (!read_catalogue_entry(kind, entry)) {
        platform::info_box(this, window_caption,
                           kind == kind_dish ? "您好，所选菜品已不在菜品目录中，请核对后再继续，谢谢！"
                                             : "您好，所选酒水已不在酒水目录中，请核对后再继续，谢谢！");
        if (kind == kind_dish)
            fill_dishes({});
        else
            fill_drinks({});
        return;
    }
    if (!Decimal::parse(ss(数量编辑框->text())).is_positive()) 数量编辑框->setText(QStringLiteral("1.00"));

    const std::string serial = serial_text();
    const std::string table = table_text();
    const std::string waiter = waiter_text();
    if (!open_seating_for_order(serial, table, waiter)) return;
    mark_items_ordered(*外部数据库, serial, table);

    const Decimal price = Decimal::parse(entry.price);
    const Decimal quantity = Decimal::parse(ss(数量编辑框->text()));
    const Decimal discount = Decimal::parse(ss(折扣编辑框->text()));
    OrderItem item;
    item.status = item_ordered;
    item.serial = serial;
    item.table = table;
    item.date = date_text();
    item.kind = kind;
    item.waiter = waiter;
    item.category = entry.category;
    item.name = entry.name;
    item.price = price.to_plain_text();
    item.quantity = quantity.to_plain_text();
    item.total = (price * quantity).to_plain_text();
    item.discount = discount.to_plain_text();
    item.discounted = (price * quantity * discount).to_plain_text();
    item.catalogue_number = entry.number;
    if (!insert_order_item(*外部数据库, item))
        platform::info_box(this, window_caption, "您好，[" + entry.name + "]点单未能保存，请稍后重试，谢谢！");
    fill_consumption(kind);
    core::seating_is_saved = 1;
}

// ---------------------------------------------------------------- returns

void OpenTableOrderWindow::return_selected_item(const std::string& kind) {
    platform::process_events();
    if (开单单选框->isChecked()) return;
    开台标志->setText(qs(kind));
    const QTreeWidget* list = kind == kind_dish ? 消费菜品超级列表框 : 消费酒水超级列表框;
    if (!list->currentItem()) return;
    if (!core::check_current_right(*外部数据库, core::right_data_operation, this)) return;
    if (kind == kind_dish)
        return_dish();
    else
        return_drink();
}

void OpenTableOrderWindow::return_dish() { return_item(kind_dish); }

void OpenTableOrderWindow::return_drink() { return_item(kind_drink); }

void OpenTableOrderWindow::return_item(const std::string& kind) {
    const bool dish = kind == kind_dish;
    const QTreeWidget* list = dish ? 消费菜品超级列表框 : 消费酒水超级列表框;
    const QTreeWidgetItem* row = list->currentItem();
    if (!row) return;
    const std::string held_text = cell_text(list, row, "数量");
    const std::string category = cell_text(list, row, "类别");
    const std::string name = cell_text(list, row, dish ? "菜品名称" : "酒水名称");
    const Decimal held = Decimal::parse(held_text);
    const Decimal price = Decimal::parse(cell_text(list, row, "单价"));
    const Decimal discount = Decimal::parse(cell_text(list, row, "折扣"));
    const long long id = row->data(0, core::row_data_role).toLongLong();

    const Decimal returned = Decimal::parse(ss(数量编辑框->text()));
    if (!returned.is_positive() || (returned - held).is_positive()) {
        数量编辑框->setText(QStringLiteral("1.00"));
        return;
    }
    const Decimal left = held - returned;
    // The row must still hold what the list showed: a return that another
    // workstation made, or a settlement, in the meantime is not counted over.
    if (!lower_item_quantity(*外部数据库, id, serial_text(), table_text(), kind, category, name, held_text,
                             left.to_plain_text(), (price * left).to_plain_text(),
                             (price * left * discount).to_plain_text()))
        platform::info_box(this, window_caption,
                           "您好，[" + name + "]已在其他位置变更或结账，本次退单未执行，请核对后再继续，谢谢！");
    fill_consumption(kind);
}

void register_open_table_order_windows() {
    core::register_window("OpenTableOrderWindow", core::modal_opener<OpenTableOrderWindow>());
}

}  // namespace service
