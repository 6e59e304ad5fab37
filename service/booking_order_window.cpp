#include "service/booking_order_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "core/database_connection.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/shared_services.h"
#include "core/user_rights.h"
#include "core/window_registry.h"
#include "platform/controls.h"
#include "platform/ui.h"
#include "service/booking_activation.h"
#include "service/seating_model.h"
#include "service/seating_rules.h"

namespace service {

using platform::qs;
using platform::ss;

namespace {

constexpr const char* window_caption = "订席点菜";

// For a new table that is not free, as distinct from one taken for the booking's date and period,
// which show_table_taken reports.
std::string table_not_free_text(const std::string& table) {
    return "您好，席桌[" + table + "]已不为空置状态，本次换席未执行，请核对后再继续，谢谢！";
}

}  // namespace

BookingOrderWindow::BookingOrderWindow(QWidget* parent)
    : QDialog(parent), OrderingPanel(this, window_caption) {
    using platform::make_button;
    setObjectName(QStringLiteral("BookingOrderWindow"));
    setWindowTitle(QString::fromUtf8(window_caption));
    setFixedSize(908, 516);

    // Left: the item lists, the mode, discount and quantity. Right: the
    // reservation and what it has ordered so far.
    点菜品点酒水分组框 = new QGroupBox(QStringLiteral("点菜品  点酒水"), this);
    点菜品点酒水分组框->setObjectName(QStringLiteral("点菜品点酒水分组框"));
    点菜品点酒水分组框->setGeometry(8, 8, item_group_width, 462);
    分组框4 = new QGroupBox(QStringLiteral("消费详单"), this);
    分组框4->setObjectName(QStringLiteral("分组框4"));
    分组框4->setGeometry(378, 8, 522, 462);
    build_ordering_panel();
    消费菜品超级列表框->setGeometry(6, 82, 510, 184);
    消费酒水超级列表框->setGeometry(6, 270, 510, 182);

    开台退桌 = make_button(this, "开台退桌", "退席(&T)", 546, 478, 80, 30);
    开台换桌 = make_button(this, "开台换桌", "换席(&H)", 634, 478, 80, 30);
    开台加桌 = make_button(this, "开台加桌", "加桌(&A)", 722, 478, 80, 30);
    按钮3 = make_button(this, "按钮3", "返回(&R)", 820, 478, 80, 30);

    connect(开台退桌, &QPushButton::clicked, this, [this] { leave_table(); });
    connect(开台换桌, &QPushButton::clicked, this, [this] { change_table(); });
    connect(开台加桌, &QPushButton::clicked, this, [this] { add_table(); });
    connect(按钮3, &QPushButton::clicked, this, [this] { handle_return_click(); });

    handle_created();
}

BookingOrderWindow::~BookingOrderWindow() = default;

void BookingOrderWindow::tell(const std::string& text) { platform::info_box(this, window_caption, text); }

// The return button is not in this group, so the window can be left even while the other actions
// are disabled.
void BookingOrderWindow::set_action_buttons_enabled(bool enabled) {
    for (QPushButton* button : {开台退桌, 开台换桌, 开台加桌}) button->setEnabled(enabled);
}

// ---------------------------------------------------------------- the form

void BookingOrderWindow::handle_created() {
    if (!core::open_window_database(*外部数据库)) return;  // the program is ending
    platform::process_events();
    // Runs before the booking is loaded, so that the tables of due bookings carry their marks
    // before the user can act on any of them.
    activate_todays_bookings();
    fill_waiters(*外部数据库, 服员组合框);
    fill_item_lists(*外部数据库, controls_);
    // The actions stay disabled until load_booking, called next, enables them.
    reset_form(true);
    load_booking();
}

// The service:: prefix is needed: inside the class the plain name finds this method first and
// hides the function of the same name in the namespace.
void BookingOrderWindow::activate_todays_bookings() { service::activate_todays_bookings(*外部数据库); }

void BookingOrderWindow::reset_form(bool disable) {
    // The table box keeps its text: the window holds one reservation only.
    set_action_buttons_enabled(!disable);
    // Clears the shared controls, so values of a booking must be written after a reset, not before
    // it.
    reset_order_controls(controls_);
}

// Also used after a table change, so it starts with a reset to remove what the previous state left
// in the controls.
void BookingOrderWindow::load_booking() {
    reset_form(false);
    // A blank table means that no booking was handed over; the form then stays in its reset state.
    if (is_blank(core::seating_table)) return;
    编号编辑框->setText(qs(core::seating_serial));
    房桌编辑框->setText(qs(core::seating_table));
    // Expects dates such as 2012-3-5. A text that does not parse leaves the date box as the reset
    // left it.
    const QDate date = QDate::fromString(qs(core::seating_date), QStringLiteral("yyyy-M-d"));
    if (date.isValid()) 开台日期框->setDate(date);
    // Built from the fixed caption each time, not from the current title, so a reload after moving
    // from A1 to A2 gives "订席点菜 - A2" without piling up names.
    setWindowTitle(qs(std::string(window_caption) + " - " + core::seating_table));
    // Serial and table together select the seating, the same pair that the actions of this window
    // pass on.
    const std::string waiter = core::read_field_value(*外部数据库, seatings, "WAITER", "[SERIALNUM]=? and [CATEGORY]=?",
                                                      {core::seating_serial, core::seating_table});
    服员组合框->setCurrentText(qs(waiter));
    // Comes last because it is given only the connection and controls_, so the serial and table
    // must already be in their boxes.
    show_loaded_seating(*外部数据库, controls_);
}

// Ends the dialog with the rejected result. Nothing needs saving here, as orders and table changes
// are written when they are made.
void BookingOrderWindow::handle_return_click() { reject(); }

// ---------------------------------------------------------------- items

void BookingOrderWindow::place_order(const std::string& kind) {
    CatalogueEntry entry;
    if (!prepare_order(this, *外部数据库, controls_, kind, window_caption, entry)) return;
    const std::string table = controls_.table_text();
    const OrderItem item = make_order_item(controls_, kind, entry, item_preordered);
    // The waiter is the reservation's only change, and only a live
    // reservation takes it: one cancelled or settled elsewhere meanwhile gets
    // no more items.
    switch (place_preorder(*外部数据库, item)) {
        case Claim::done:
            show_order_result(this, *外部数据库, controls_, item, true, window_caption);
            break;
        case Claim::seating_ended:
        case Claim::table_taken:
        case Claim::table_gone:
            tell(seating_ended_text(table));
            refresh_consumption();
            break;
        case Claim::failed:
            show_order_result(this, *外部数据库, controls_, item, false, window_caption);
            break;
    }
}

// ---------------------------------------------------------------- the reservation

void BookingOrderWindow::change_table() {
    platform::process_events();
    Database& db = *外部数据库;
    if (!core::check_current_right(db, core::right_data_operation, this)) return;
    // Serial and table are taken from the boxes, not the globals, so the change applies to the
    // booking on display.
    const std::string serial = controls_.serial_text();
    const std::string old_table = controls_.table_text();
    if (is_blank(serial) || is_blank(old_table)) return;
    const std::string new_table = ask_for_new_table(this);
    // A blank answer means that no new table was chosen, so the booking stays where it is.
    if (is_blank(new_table)) return;

    // The result carries the booking's date and period along with the outcome; the message for a
    // taken table needs both.
    const TableChange change = change_booking_table(db, serial, old_table, new_table);
    switch (change.result) {
        case TableChange::moved:
            break;
        // This and the following cases return before the globals are changed, so the form goes on
        // showing the old table.
        case TableChange::seating_ended:
            tell(seating_ended_text(old_table));
            return;
        case TableChange::table_taken:
            show_table_taken(this, window_caption, new_table, change.date, change.period);
            return;
        case TableChange::table_not_free:
            tell(table_not_free_text(new_table));
            return;
        case TableChange::failed:
            tell("您好，席桌更换未能保存，本次换席未执行，请稍后重试，谢谢！");
            return;
    }
    // Must be set before load_booking, which reads the table from this global. After a move from
    // A1 to A2 the old value would make it look up the waiter under A1, where the booking no
    // longer is.
    core::seating_table = new_table;
    load_booking();
    core::current_table.clear();
}

void BookingOrderWindow::add_table() {
    platform::process_events();
    if (!core::check_current_right(*外部数据库, core::right_data_operation, this)) return;
    const std::string serial = controls_.serial_text();
    const std::string table = controls_.table_text();
    if (is_blank(serial) || is_blank(table)) return;
    // The booking window's date and meal period stand; it clears all four
    // seating globals when this window has closed.
    core::seating_serial = serial;
    core::seating_table = table;
    // The globals must be set before this call because AddTableWindow copies them while it is
    // being constructed; later changes would not reach it.
    core::open_window("AddTableWindow", this);
}

void BookingOrderWindow::leave_table() {
    platform::process_events();
    Database& db = *外部数据库;
    if (!core::check_current_right(db, core::right_data_operation, this)) return;
    const std::string serial = controls_.serial_text();
    const std::string table = controls_.table_text();
    if (is_blank(serial) || is_blank(table)) return;
    // Asked only after the right and the blank checks, so the user never confirms something that
    // would be refused anyway.
    if (!platform::ask_yes_no(this, core::system_title, "您好，您确定要进行席桌退席吗？",
                              platform::MessageIcon::Question))
        return;
    leave_whole_seating(db, serial, table);
    // Clears the controls and disables the table actions before the window closes, so none of them
    // can be started again on this booking.
    reset_form(true);
    close();
}

void register_booking_order_windows() {
    // Other windows open this one by the registered name, so a change here must be made in their
    // calls too.
    core::register_window("BookingOrderWindow", core::modal_opener<BookingOrderWindow>());
}

}  // namespace service
