/*
 * Runs one seating at the order window, from picking a table to closing the bill. A row change in
 * the table list loads that seating, a choice in the free-table box starts an unsaved one, and the
 * first order writes it. The actions read serial and table back from the form, ask the database
 * whether the seating still stands, and reload or reset the form by the answer. Form and global
 * flags must change together, so a reset comes first wherever a seating is started or loaded.
 */
#include "service/open_table_order_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <utility>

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
#include "service/seating_rules.h"

namespace service {

using core::Decimal;
using platform::qs;
using platform::ss;

namespace {

using platform::make_list;
using platform::make_label;
using platform::make_edit;
using platform::make_button;

constexpr const char* window_caption = "开台点菜";


std::string table_taken_text(const std::string& table) {
    return "您好，席桌[" + table + "]已被其他消费占用，本次操作未执行，请核对后再继续，谢谢！";
}

}  // namespace

OpenTableOrderWindow::OpenTableOrderWindow(QWidget* parent)
    : QDialog(parent), OrderingPanel(this, window_caption) {
    setObjectName(QStringLiteral("OpenTableOrderWindow"));
    setWindowTitle(QString::fromUtf8(window_caption));
    setFixedSize(1020, 516);

    // Left column: the tables.
    分组框1 = new QGroupBox(QStringLiteral("开台"), this);
    分组框1->setObjectName(QStringLiteral("分组框1"));
    分组框1->setGeometry(8, 8, 120, 462);
    房桌组合框 = new QComboBox(分组框1);
    房桌组合框->setObjectName(QStringLiteral("房桌组合框"));
    房桌组合框->setGeometry(8, 22, 80, 24);
    按钮1 = make_button(分组框1, "按钮1", "…", 90, 22, 22, 24);
    房桌超级框 = make_list(分组框1, "房桌超级框", {{"席桌", 60}});
    房桌超级框->setGeometry(8, 52, 104, 400);

    // Middle: the item lists, the mode, discount and quantity.
    点菜品点酒水分组框 = new QGroupBox(QStringLiteral("点菜品  点酒水（双击选择菜品或酒水项即点）"), this);
    点菜品点酒水分组框->setObjectName(QStringLiteral("点菜品点酒水分组框"));
    点菜品点酒水分组框->setGeometry(134, 8, item_group_width, 462);

    // Right: the seating. Its consumption lists take the group's whole width:
    // their shown columns (470 pixels) and a scroll bar fit side by side.
    分组框4 = new QGroupBox(
        QStringLiteral("消费详单（提示：选中已开台席桌使用[加桌]功能进行多席桌合并开台增减）"), this);
    分组框4->setObjectName(QStringLiteral("分组框4"));
    分组框4->setGeometry(504, 8, 508, 462);
    // Both group boxes must exist with their final size here: the panel puts its controls into
    // them and the seating header derives widths from the group's width. The consumption lists
    // come back without a position, so they are placed right after this call.
    build_ordering_panel();
    消费菜品超级列表框->setGeometry(6, 82, 496, 150);
    消费酒水超级列表框->setGeometry(6, 236, 496, 130);
    分组框5 = new QGroupBox(QStringLiteral("提示：在结帐前，请核对录入雅室费，纸巾费，味碟费，外卖金额等费用。"), 分组框4);
    分组框5->setObjectName(QStringLiteral("分组框5"));
    分组框5->setGeometry(6, 370, 496, 84);
    make_label(分组框5, "雅室费：", 10, 22, 72);
    雅室编辑框 = make_edit(分组框5, "雅室编辑框", 84, 22, 130);
    make_label(分组框5, "纸巾费：", 250, 22, 72);
    纸巾编辑框 = make_edit(分组框5, "纸巾编辑框", 324, 22, 130);
    make_label(分组框5, "味碟费：", 10, 52, 72);
    味碟编辑框 = make_edit(分组框5, "味碟编辑框", 84, 52, 130);
    make_label(分组框5, "外卖金额：", 250, 52, 72);
    外卖编辑框 = make_edit(分组框5, "外卖编辑框", 324, 52, 130);
    for (QLineEdit* fee : {雅室编辑框, 纸巾编辑框, 味碟编辑框, 外卖编辑框}) platform::take_whole_text_on_entry(fee);

    开台退桌 = make_button(this, "开台退桌", "退席(&T)", 570, 478, 80, 30);
    开台换桌 = make_button(this, "开台换桌", "换席(&H)", 658, 478, 80, 30);
    开台加桌 = make_button(this, "开台加桌", "加桌(&A)", 746, 478, 80, 30);
    结账按钮 = make_button(this, "结账按钮", "结账(&F)", 834, 478, 80, 30);
    按钮3 = make_button(this, "按钮3", "返回(&R)", 932, 478, 80, 30);

    // The activated signal comes only from the operator's choice, not from setCurrentIndex, so a
    // refill or reset of the box starts no seating.
    connect(房桌组合框, &QComboBox::activated, this, [this](int) { start_new_seating(); });
    connect(房桌超级框, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem*, QTreeWidgetItem*) {
        if (!refilling_tables_) load_seating();
    });
    // A double click on the row that is already current changes no current item, so it needs this
    // second connection to load the seating again.
    platform::on_row_activated(房桌超级框, [this] { load_seating(); });
    connect(按钮1, &QPushButton::clicked, this, [this] { open_table_admin(); });
    connect(开台退桌, &QPushButton::clicked, this, [this] { leave_table(); });
    connect(开台换桌, &QPushButton::clicked, this, [this] { change_table(); });
    connect(开台加桌, &QPushButton::clicked, this, [this] { add_table(); });
    connect(结账按钮, &QPushButton::clicked, this, [this] { checkout(); });
    connect(按钮3, &QPushButton::clicked, this, [this] { handle_return_click(); });

    // Comes after the connections: preselecting a table makes its row current, and only the
    // connected row-change handler then loads the seating.
    handle_created();
}

OpenTableOrderWindow::~OpenTableOrderWindow() = default;

// ---------------------------------------------------------------- lists

void OpenTableOrderWindow::fill_free_tables() {
    core::fill_combo_from_query(*外部数据库, 房桌组合框,
                                "select [ID],[CATEGORY] as [席桌] from list_xedesk_cate where [STATUS]=? order by [ID];",
                                {table_free}, "席桌");
}

// The flag covers both the fill and the clearing of the current row, so neither runs load_seating
// and the form keeps what it holds. Leaving no row current also means that the next pick, even of
// the table that was current before, counts as a change and loads.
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

void OpenTableOrderWindow::set_action_buttons_enabled(bool enabled) {
    for (QPushButton* button : {开台退桌, 开台换桌, 开台加桌, 结账按钮}) button->setEnabled(enabled);
}

// Finds the table by its exact text and returns false when it is not in the list; callers then
// reset the form or try the free tables. The load happens through the row-change signal, so it
// needs a row that is not current yet, as is the case after fill_tables_in_use.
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
    // Runs before the table lists are read, so table states it changes already show in them.
    activate_todays_bookings(*外部数据库);
    fill_waiters(*外部数据库, 服员组合框);
    fill_free_tables();
    fill_tables_in_use();
    fill_item_lists(*外部数据库, controls_);
    // Needs the waiters filled, since the reset picks the first of them, and must come before the
    // preselection, which it would wipe out.
    reset_form(-1, true);
    preselect_table();
}

// Empties the form for a next seating: -1 leaves no free table chosen, and disable turns off the
// four actions that need a stored seating. The flag is set to saved here, so start_new_seating has
// to lower it afterwards. reset_order_controls also gives the form a fresh serial, which
// load_seating replaces by the stored one.
void OpenTableOrderWindow::reset_form(int combo_index, bool disable) {
    core::seating_is_saved = 1;
    core::checkout_done = 0;
    房桌编辑框->clear();
    for (QLineEdit* fee : {雅室编辑框, 纸巾编辑框, 味碟编辑框, 外卖编辑框}) fee->setText(QStringLiteral("0.00"));
    set_action_buttons_enabled(!disable);
    房桌组合框->setCurrentIndex(combo_index);
    reset_order_controls(controls_);
}

// A table in use wins: its row loads the running seating. Otherwise the table is looked up among
// the free ones and a new seating is started. A blank current_table leaves the form empty.
void OpenTableOrderWindow::preselect_table() {
    if (is_blank(core::current_table)) return;
    if (make_table_row_current(core::current_table)) return;
    core::select_combo_item_by_text(房桌组合框, core::current_table);
    start_new_seating();
}

// Nothing is written to the database here; the seating exists only in the form until place_order
// stores its first item. The current index is passed through the reset, because the table name is
// read from the box after it.
void OpenTableOrderWindow::start_new_seating() {
    reset_form(房桌组合框->currentIndex(), true);
    // The loaded seating's row is no longer the form's; picking it again loads it.
    refilling_tables_ = true;
    房桌超级框->setCurrentItem(nullptr);
    refilling_tables_ = false;
    房桌编辑框->setText(房桌组合框->currentText());
    // Must follow reset_form, which sets this to 1. With 1 left standing, place_order would treat
    // the first order as one for an existing seating.
    core::seating_is_saved = 0;
}

void OpenTableOrderWindow::load_seating() {
    reset_form(-1, false);
    QTreeWidgetItem* current = 房桌超级框->currentItem();
    if (!current) return;
    const std::string table = ss(current->text(0));
    // A seating counts only when its own row is booked or open and the table's row, itself booked
    // or in use, carries the same serial. So of several booked seatings for one table, the one the
    // table row points to is loaded.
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
    // Needs the serial and table boxes filled above, since the item query takes both from the
    // form.
    show_loaded_seating(*外部数据库, controls_);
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
    leave_whole_seating(*外部数据库, serial, table);
    refill_table_lists();
    reset_form(-1, true);
}

void OpenTableOrderWindow::change_table() {
    platform::process_events();
    if (!core::check_current_right(*外部数据库, core::right_data_operation, this)) return;
    const std::string serial = serial_text();
    const std::string old_table = table_text();
    if (is_blank(serial) || is_blank(old_table)) return;
    // Blank means that the operator declined the question or closed the selection without a table;
    // the form then stays as it is.
    const std::string new_table = ask_for_new_table(this);
    if (is_blank(new_table)) return;

    // All of the move stands or falls together, with the seating's row and
    // the new table's locked first: a table taken meanwhile by another
    // workstation, or a seating it ended, leaves everything where it is.
    const TableChange change = change_seating_table(*外部数据库, serial, old_table, new_table);
    switch (change.result) {
        case TableChange::moved:
            break;
        case TableChange::seating_ended:
            show_changed_seating("您好，席桌[" + old_table +
                                 "]已不为开台或预订状态，本次换席未执行，请核对后再继续，谢谢！");
            return;
        // In these three cases the seating still stands on its old table, so after the message its
        // row is picked again to reload it. The form is reset only if that row has left the list.
        case TableChange::table_taken:
        case TableChange::table_not_free:
        case TableChange::failed:
            if (change.result == TableChange::table_taken)
                show_table_taken(this, window_caption, new_table, change.date, change.period);
            else if (change.result == TableChange::table_not_free)
                platform::info_box(this, window_caption,
                                   "您好，席桌[" + new_table + "]已不为空置状态，本次换席未执行，请核对后再继续，谢谢！");
            else
                platform::info_box(this, window_caption, "您好，席桌更换未能保存，本次换席未执行，请稍后重试，谢谢！");
            refill_table_lists();
            if (!make_table_row_current(old_table)) reset_form(-1, true);
            return;
    }
    refill_table_lists();
    if (!make_table_row_current(new_table)) reset_form(-1, true);
}

void OpenTableOrderWindow::add_table() {
    platform::process_events();
    if (!core::check_current_right(*外部数据库, core::right_data_operation, this)) return;
    const std::string serial = serial_text();
    const std::string table = table_text();
    if (is_blank(serial) || is_blank(table)) return;
    core::hand_over_seating(
        serial, table, date_text(),
        core::read_field_value(*外部数据库, seatings, "NOONCAT", "[CATEGORY]=? and [SERIALNUM]=?", {table, serial}));
    core::open_window("AddTableWindow", this);
    // Only the free tables are read again: refilling the tables in use would clear the current
    // row, while the form keeps this seating.
    fill_free_tables();
    core::clear_seating_hand_over();
}

void OpenTableOrderWindow::open_table_admin() {
    const std::string remembered = ss(房桌组合框->currentText());
    core::open_window("TableAdminWindow", this);
    fill_free_tables();
    core::select_combo_item_by_text(房桌组合框, remembered);
}

void OpenTableOrderWindow::open_checkout_window() { core::open_window("CheckoutWindow", this); }

void OpenTableOrderWindow::checkout() {
    platform::process_events();
    const std::string serial = serial_text();
    const std::string table = table_text();
    if (is_blank(serial) || is_blank(table)) return;
    // Each fee is rewritten as the number it is read as, so box, database and hand-over agree: an
    // untouched "0.00" becomes "0", and a text without a number such as "x" becomes "0" too.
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
    if (core::checkout_done != 1) {
        // A seating that another workstation settled or left meanwhile (the
        // checkout has said so) is no longer the form's: the window reloads
        // as after its own checkout. Going back from a live seating keeps
        // the form.
        auto rs = 外部数据库->query("select count([ID]) from " + std::string(seatings) +
                                        " where [CATEGORY]=? and [SERIALNUM]=? and [STATUS] in (?,?);",
                                    {table, serial, seating_booked, seating_open});
        // The count must come from a statement that worked. A failed one says nothing about the
        // seating, so the form is kept instead of being reset.
        const bool ended = !rs->failed() && Decimal::parse(rs->read_field(1).text()).is_zero();
        rs->close_recordset();
        if (ended) {
            refill_table_lists();
            reset_form(-1, true);
        }
        return;
    }
    // The checkout's word on the receipt (its file, or that it was not
    // printed) stands before the thanks.
    const std::string receipt = std::exchange(core::receipt_notice, {});
    // The notice was emptied as it was read, so it does not turn up again after a later checkout;
    // an empty one adds nothing to the message.
    platform::info_box(this, core::system_title,
                       "您好，顾客结账完成！结账付款情况：\r\n实收金额：￥" + core::amount_due + "\r\n付款金额：￥" +
                           core::amount_paid + "\r\n找零金额：￥" + core::change_amount + "\r\n" + receipt +
                           "谢谢！");
    refill_table_lists();
    reset_form(-1, true);
}

void OpenTableOrderWindow::handle_return_click() { reject(); }

// ---------------------------------------------------------------- ordering

void OpenTableOrderWindow::place_order(const std::string& kind) {
    CatalogueEntry entry;
    if (!prepare_order(this, *外部数据库, controls_, kind, window_caption, entry)) return;
    const std::string table = table_text();
    const OrderItem item = make_order_item(controls_, kind, entry, item_ordered);
    // The first order of a new seating takes the table only while it is
    // still free, so that two workstations starting a seating on one table
    // make one seating; a later order only while the seating is live.
    const bool new_seating = core::seating_is_saved == 0;
    // The outcome decides what becomes of the form: a lost table or an ended seating gives it up,
    // while a failed save on a stored seating keeps it, so that the operator can order again.
    switch (place_table_order(*外部数据库, item, new_seating)) {
        case Claim::done:
            break;
        case Claim::table_taken:
        case Claim::table_gone:
            show_changed_seating(table_taken_text(table));
            return;
        case Claim::seating_ended:
            show_changed_seating(seating_ended_text(table));
            return;
        case Claim::failed:
            if (new_seating) {
                show_changed_seating("您好，席桌[" + table + "]开台未能保存，本次点单未执行，请稍后重试，谢谢！");
                return;
            }
            show_order_result(this, *外部数据库, controls_, item, false, window_caption);
            return;
    }
    // From now on orders go to the stored seating. Only the first one takes a table, so only then
    // are the lists read again, and that refill leaves the form untouched because of
    // refilling_tables_.
    core::seating_is_saved = 1;
    if (new_seating) refill_table_lists();
    show_order_result(this, *外部数据库, controls_, item, true, window_caption);
}

void register_open_table_order_windows() {
    core::register_window("OpenTableOrderWindow", core::modal_opener<OpenTableOrderWindow>());
}

}  // namespace service
