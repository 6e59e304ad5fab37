#include "service/booking_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <vector>

#include "core/database_connection.h"
#include "core/globals.h"
#include "core/shared_services.h"
#include "core/user_rights.h"
#include "core/window_registry.h"
#include "platform/controls.h"
#include "platform/ui.h"
#include "service/booking_activation.h"
#include "service/booking_cancellation.h"
#include "service/seating_model.h"
#include "service/seating_rules.h"

namespace service {

using platform::DbValue;
using platform::qs;
using platform::ss;

namespace {

using platform::make_list;
using platform::make_label;
using platform::make_edit;
using platform::make_button;

constexpr const char* window_caption = "预订席桌";

// The aliases have to match the titles given to make_list in the constructor, because cell() finds
// its column by title. [ID] gets no column there; the code asks for it through core::grid_row_id.
constexpr const char* booking_list_query =
    "select [ID],[AUTOCAN],[CMINUTE],[SERIALNUM] as [流水号],[CATEGORY] as [席桌],[BODATE] as [日期],"
    "[NOONCAT] as [午别],[BOOTIME] as [时刻],[MANNUM] as [人数],[LANAME] as [姓氏],[PHONE] as [联系电话] "
    "from list_booking_desk where [STATUS]=? order by [SERIALNUM];";
constexpr const char* table_combo_query = "select [ID],[CATEGORY] as [席桌] from list_xedesk_cate order by [ID];";
// The three markers take the join status, the serial and the parent table, in the order
// fill_joined_tables passes them. The titles 子桌, 日期 and 午别 are looked up again when an edited
// booking collects its joins.
constexpr const char* joined_tables_query =
    "select [ID],[STATUS],[SERIALNUM] as [流水],[PACATEGORY] as [父桌],[SOCATEGORY] as [子桌],[BODATE] as [日期],"
    "[NOONCAT] as [午别] from list_booking_desk_add where [STATUS]=? and [SERIALNUM]=? and [PACATEGORY]=? "
    "order by [SERIALNUM];";

// Written when a statement fails, so that the operator never takes an
// unsaved change for a saved one.
constexpr const char* not_saved_text = "您好，预订席桌信息未能保存，请稍后重试，谢谢！";
constexpr const char* not_cancelled_text = "您好，预订席桌退订未能保存，请稍后重试，谢谢！";
// Shown wherever the selected row no longer matches a pending booking: on loading it, on saving a
// change and on cancelling.
constexpr const char* booking_changed_text =
    "您好，所选预订已在其他位置开台、退订或变更，本次操作未执行，请核对后再继续，谢谢！";

using Column = platform::GridColumn;

bool is_blank(const std::string& text) { return qs(text).trimmed().isEmpty(); }

// A part of the booked time: digits only once the blanks around them are
// left out (no sign: "-0" and "+5" are refused), reading as a whole number
// from 0 to the limit, the way the automatic cancelling reads it back.
bool is_clock_part(const QString& text, int limit) {
    const QString digits = text.trimmed();
    if (digits.isEmpty() || digits.size() > 2) return false;
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    const int value = digits.toInt();
    return value <= limit;
}

// The booked time as stored: hour and minute without the blanks around them.
std::string booked_time(const QLineEdit* hour, const QLineEdit* minute) {
    return ss(hour->text().trimmed()) + ":" + ss(minute->text().trimmed());
}

// The date and period are those the booking has after the change, since the joined table was not
// free for them.
std::string dropped_join_text(const std::string& joined_table, const std::string& date, const std::string& period) {
    return "您好，席桌[" + joined_table + "]在" + date + period +
           "不为空置状态，为了不与相对应席桌冲突，系统将自动取消其加桌状态，请在预订处理完成后使用[加桌]功能完成席桌的"
           "加桌增加，谢谢！";
}

}  // namespace

BookingWindow::BookingWindow(QWidget* parent) : QDialog(parent), 外部数据库(std::make_unique<platform::Database>()) {
    setObjectName(QStringLiteral("BookingWindow"));
    setWindowTitle(QString::fromUtf8(window_caption));
    setFixedSize(830, 500);

    分组框1 = new QGroupBox(QStringLiteral("已订席座（提示：选中已订席桌可以进行席桌的调换变更及相关信息修改）"), this);
    分组框1->setObjectName(QStringLiteral("分组框1"));
    分组框1->setGeometry(8, 8, 814, 222);
    预订席桌超级框 = make_list(分组框1, "预订席桌超级框",
                               {{"AUTOCAN", 0},
                                {"CMINUTE", 0},
                                {"流水号", 120},
                                {"席桌", 80},
                                {"日期", 120},
                                {"午别", 60},
                                {"时刻", 80},
                                {"人数", 60},
                                {"姓氏", 80},
                                {"联系电话", 120}});
    预订席桌超级框->setGeometry(8, 20, 798, 194);

    分组框2 = new QGroupBox(QStringLiteral("订座录入（提示：选中已订席桌使用[加桌]功能进行多席桌预订的增减）"), this);
    分组框2->setObjectName(QStringLiteral("分组框2"));
    分组框2->setGeometry(8, 236, 814, 256);

    make_label(分组框2, "席桌：", 12, 24, 40);
    房桌组合框 = new QComboBox(分组框2);
    房桌组合框->setObjectName(QStringLiteral("房桌组合框"));
    房桌组合框->setGeometry(52, 24, 110, 24);
    按钮1 = make_button(分组框2, "按钮1", "…", 164, 26, 20, 20);
    make_label(分组框2, "日期：", 196, 24, 40);
    席桌日期框 = new QDateEdit(分组框2);
    席桌日期框->setObjectName(QStringLiteral("席桌日期框"));
    席桌日期框->setGeometry(236, 24, 120, 24);
    席桌日期框->setCalendarPopup(true);
    席桌日期框->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    make_label(分组框2, "午别：", 368, 24, 40);
    午别组合框 = new QComboBox(分组框2);
    午别组合框->setObjectName(QStringLiteral("午别组合框"));
    午别组合框->setGeometry(408, 24, 70, 24);
    午别组合框->addItem(QString::fromUtf8(period_noon));
    午别组合框->addItem(QString::fromUtf8(period_evening));
    make_label(分组框2, "时刻：", 490, 24, 40);
    时钟编辑框 = make_edit(分组框2, "时钟编辑框", "12", 530, 24, 40);
    make_label(分组框2, ":", 574, 24, 8);
    分钟编辑框 = make_edit(分组框2, "分钟编辑框", "30", 584, 24, 40);

    make_label(分组框2, "人数：", 12, 58, 40);
    人数编辑框 = make_edit(分组框2, "人数编辑框", "8", 52, 58, 60);
    make_label(分组框2, "姓氏：", 124, 58, 40);
    姓氏编辑框 = make_edit(分组框2, "姓氏编辑框", "", 164, 58, 100);
    make_label(分组框2, "电话：", 276, 58, 40);
    电话编辑框 = make_edit(分组框2, "电话编辑框", "", 316, 58, 160);

    make_label(分组框2, "备注", 12, 92, 40);
    备注编辑框 = make_edit(分组框2, "备注编辑框", "", 52, 92, 518, 50);

    超时选择框 = new QCheckBox(QStringLiteral("客户超过预订时间"), 分组框2);
    超时选择框->setObjectName(QStringLiteral("超时选择框"));
    超时选择框->setGeometry(12, 152, 140, 22);
    超时编辑框 = make_edit(分组框2, "超时编辑框", "10", 156, 151, 40);
    make_label(分组框2, "分钟未到达就餐即自动退订！", 200, 151, 240);

    编号编辑框 = make_edit(分组框2, "编号编辑框", "", 600, 24, 120);
    编号编辑框->hide();
    就餐加桌超级框 =
        make_list(分组框2, "就餐加桌超级框", {{"流水", 100}, {"父桌", 80}, {"子桌", 80}, {"日期", 100}, {"午别", 60}});
    就餐加桌超级框->setGeometry(600, 58, 200, 120);
    就餐加桌超级框->hide();

    确定订座 = make_button(分组框2, "确定订座", "确定订座(&O)", 52, 200, 100, 30);
    取消订座 = make_button(分组框2, "取消订座", "席桌退订(&T)", 162, 200, 100, 30);
    新定订座 = make_button(分组框2, "新定订座", "新增(&N)", 272, 200, 100, 30);
    订席拼桌 = make_button(分组框2, "订席拼桌", "加桌(&A)", 382, 200, 100, 30);
    点菜订席 = make_button(分组框2, "点菜订席", "订席点菜(&D)", 492, 200, 100, 30);
    返回按钮 = make_button(分组框2, "返回按钮", "返回(&R)", 602, 200, 100, 30);

    // Enter saves the booking, wherever the form was opened from.
    确定订座->setDefault(true);

    connect(确定订座, &QPushButton::clicked, this, [this] { confirm_booking(); });
    connect(取消订座, &QPushButton::clicked, this, [this] { cancel_booking(); });
    connect(新定订座, &QPushButton::clicked, this, [this] { new_booking(); });
    connect(订席拼桌, &QPushButton::clicked, this, [this] { open_add_tables(); });
    connect(点菜订席, &QPushButton::clicked, this, [this] { open_booking_order(); });
    connect(按钮1, &QPushButton::clicked, this, [this] { open_table_admin(); });
    connect(返回按钮, &QPushButton::clicked, this, [this] { handle_return_click(); });
    connect(预订席桌超级框, &QTreeWidget::currentItemChanged, this, [this] { handle_booking_list_click(); });
    platform::on_row_activated(预订席桌超级框, [this] { handle_booking_list_double_click(); });

    handle_created();
}

BookingWindow::~BookingWindow() = default;

// ---------------------------------------------------------------- helpers

void BookingWindow::tell(const std::string& text) { platform::info_box(this, window_caption, text); }

// A null row or an unknown title yields an empty string, so callers need no check of their own
// before reading a cell.
std::string BookingWindow::cell(const QTreeWidgetItem* row, const char* title) const {
    const int column = core::find_grid_column(预订席桌超级框, title);
    return row == nullptr || column < 0 ? std::string() : ss(row->text(column));
}

std::string BookingWindow::form_date() const { return core::format_date(席桌日期框->date()); }

void BookingWindow::fill_table_combo() {
    core::fill_combo_from_query(*外部数据库, 房桌组合框, table_combo_query, {}, "席桌");
}

void BookingWindow::fill_booking_list() {
    core::fill_grid_from_query(*外部数据库, 预订席桌超级框, booking_list_query, {seating_booked});
}

void BookingWindow::fill_joined_tables(const std::string& serial, const std::string& table) {
    core::fill_grid_from_query(*外部数据库, 就餐加桌超级框, joined_tables_query, {join_active, serial, table});
}

// reset_form comes last because it picks the first entry of the table combo, which has to be
// refilled by then.
void BookingWindow::refresh_after_change() {
    fill_booking_list();
    fill_table_combo();
    就餐加桌超级框->clear();
    reset_form();
}

// ---------------------------------------------------------------- opening

void BookingWindow::handle_created() {
    // Without a connection nothing below runs: the lists stay empty and the form keeps the texts
    // the constructor gave it.
    if (!core::open_window_database(*外部数据库)) return;
    fill_table_combo();
    fill_booking_list();
    // The order matters from here. The overdue check reads the rows just listed, and the
    // activation should see the list without the bookings cancelled by it. reset_form drops the
    // selection, so preselect_table can only follow it.
    auto_cancel_overdue();
    activate_todays_bookings();
    reset_form();
    preselect_table();
}

void BookingWindow::activate_todays_bookings() {
    activate_listed_bookings(*外部数据库, 预订席桌超级框);
    // No booking is loaded at this point, so no joins may be left from an earlier one.
    就餐加桌超级框->clear();
}

// Puts the form into the state for a new booking. The three buttons that need a saved booking are
// disabled, and the cleared editing flag sends the next confirm down the path that inserts.
void BookingWindow::reset_form() {
    core::booking_editing = 0;
    取消订座->setEnabled(false);
    点菜订席->setEnabled(false);
    订席拼桌->setEnabled(false);
    超时选择框->setChecked(false);
    姓氏编辑框->clear();
    电话编辑框->clear();
    备注编辑框->clear();
    人数编辑框->setText(QStringLiteral("8"));
    就餐加桌超级框->clear();
    const QDateTime moment = platform::now();
    // Only the hour follows the clock; the minutes are set to 30 below. Opened at 18:10, the form
    // proposes 18:30.
    时钟编辑框->setText(QString::number(moment.time().hour()));
    超时编辑框->setText(QStringLiteral("10"));
    分钟编辑框->setText(QStringLiteral("30"));
    房桌组合框->setCurrentIndex(房桌组合框->count() > 0 ? 0 : -1);
    午别组合框->setCurrentText(qs(current_meal_period()));
    // Clearing the current row raises the selection signal with no row, which the loading method
    // ignores, so the defaults set here are not overwritten.
    预订席桌超级框->setCurrentItem(nullptr);
    预订席桌超级框->clearSelection();
    席桌日期框->setDate(moment.date());
    // Each reset draws a new serial, so the next new booking does not reuse the one of the booking
    // shown before.
    编号编辑框->setText(qs(core::make_serial_number()));
    房桌组合框->setFocus();
}

// Starts the form on the table in core::current_table. If the combo offers it, the phone field
// gets the focus for a new booking; otherwise a listed booking of that table is selected, which
// loads it for editing.
void BookingWindow::preselect_table() {
    if (is_blank(core::current_table)) return;
    if (core::select_combo_item_by_text(房桌组合框, core::current_table) >= 0) {
        电话编辑框->setFocus();
        return;
    }
    const int row = find_row_by_column(预订席桌超级框, "席桌", core::current_table);
    if (row >= 0) 预订席桌超级框->setCurrentItem(预订席桌超级框->topLevelItem(row));
}

int BookingWindow::find_row_by_column(QTreeWidget* list, const std::string& title, const std::string& text) {
    // Pending events run first, so a change they make to the list is in place before the rows are
    // searched.
    platform::process_events();
    if (is_blank(text)) return -1;
    const int column = core::find_grid_column(list, title);
    if (column < 0) return -1;
    const QString wanted = qs(text);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(column) == wanted) return i;
    return -1;
}

// ---------------------------------------------------------------- the list

void BookingWindow::handle_booking_list_click() { load_selected_booking(); }

void BookingWindow::handle_booking_list_double_click() { load_selected_booking(); }

// Loads the current row into the form, taking the values from the database rather than from the
// list, which may be out of date. Editing is switched on only at the end, after the read has
// succeeded.
void BookingWindow::load_selected_booking() {
    QTreeWidgetItem* row = 预订席桌超级框->currentItem();
    if (row == nullptr) return;
    const std::string serial = cell(row, "流水号");
    const std::string table = cell(row, "席桌");
    const long long id = core::grid_row_id(预订席桌超级框, 预订席桌超级框->indexOfTopLevelItem(row));

    // The combo is refilled before the booking's table is selected in it further down; refilling
    // later would lose that selection.
    fill_table_combo();
    fill_joined_tables(serial, table);

    // All four conditions must hold, so a row whose booking has since changed status, serial or
    // table finds nothing instead of showing another booking.
    auto rs = 外部数据库->query(
        "select [SERIALNUM],[CATEGORY],[BODATE],[NOONCAT],[BOOTIME],[MANNUM],[LANAME],[PHONE],[REMARK],[CMINUTE],"
        "[AUTOCAN] from list_booking_desk where [STATUS]=? and [SERIALNUM]=? and [CATEGORY]=? and [ID]=?;",
        {seating_booked, serial, table, DbValue::integer(id)});
    // A failed query and an empty result both end up here. The failure flag is taken before the
    // recordset is closed and only decides which message is shown.
    if (rs->is_after_last()) {
        // The booking was opened, cancelled or moved on another workstation
        // since the list was filled: nothing of it may be edited here.
        const bool failed = rs->failed();
        rs->close_recordset();
        core::booking_editing = 0;
        取消订座->setEnabled(false);
        点菜订席->setEnabled(false);
        订席拼桌->setEnabled(false);
        tell(failed ? "您好，所选预订未能读取，请稍后重试，谢谢！" : booking_changed_text);
        return;
    }
    编号编辑框->setText(qs(rs->read_field("SERIALNUM").text()));
    // If the table is missing from the combo, no entry stays selected; confirm_booking then finds
    // the text blank and asks for a table rather than saving a wrong one.
    if (core::select_combo_item_by_text(房桌组合框, rs->read_field("CATEGORY").text()) < 0)
        房桌组合框->setCurrentIndex(-1);
    const QDate date =
        QDate::fromString(qs(rs->read_field("BODATE").text()), QStringLiteral("yyyy-M-d"));
    if (date.isValid()) 席桌日期框->setDate(date);
    午别组合框->setCurrentText(qs(rs->read_field("NOONCAT").text()));
    const QString time = qs(rs->read_field("BOOTIME").text());
    // "18:30" is split into 18 and 30. Without a colon the whole text goes to the hour field and
    // the minutes stay empty, which confirm_booking refuses until they are typed.
    const int colon = time.indexOf(QLatin1Char(':'));
    时钟编辑框->setText(colon < 0 ? time : time.left(colon));
    分钟编辑框->setText(colon < 0 ? QString() : time.mid(colon + 1));
    人数编辑框->setText(qs(rs->read_field("MANNUM").text()));
    姓氏编辑框->setText(qs(rs->read_field("LANAME").text()));
    电话编辑框->setText(qs(rs->read_field("PHONE").text()));
    备注编辑框->setText(qs(rs->read_field("REMARK").text()));
    超时编辑框->setText(qs(rs->read_field("CMINUTE").text()));
    超时选择框->setChecked(rs->read_field("AUTOCAN").text() == flag_yes);
    rs->close_recordset();

    人数编辑框->setFocus();
    取消订座->setEnabled(true);
    点菜订席->setEnabled(true);
    订席拼桌->setEnabled(true);
    core::booking_editing = 1;
}

// ---------------------------------------------------------------- saving

BookingDetails BookingWindow::form_booking(const std::string& serial, const std::string& table,
                                           const std::string& date, const std::string& period) const {
    BookingDetails booking;
    booking.serial = serial;
    booking.table = table;
    booking.date = date;
    booking.period = period;
    booking.time = booked_time(时钟编辑框, 分钟编辑框);
    booking.guests = ss(人数编辑框->text());
    booking.surname = ss(姓氏编辑框->text());
    booking.phone = ss(电话编辑框->text());
    booking.auto_cancel = 超时选择框->isChecked() ? flag_yes : flag_no;
    booking.grace_minutes = ss(超时编辑框->text());
    booking.remark = ss(备注编辑框->text());
    return booking;
}

void BookingWindow::confirm_booking() {
    if (!core::check_current_right(*外部数据库, core::right_data_operation, this)) return;
    if (is_blank(ss(编号编辑框->text()))) 编号编辑框->setText(qs(core::make_serial_number()));
    if (is_blank(ss(房桌组合框->currentText()))) {
        tell("您好，请选择预订席桌号，谢谢！");
        房桌组合框->setFocus();
        return;
    }
    if (is_blank(ss(电话编辑框->text()))) {
        tell("您好，请录入联系电话，谢谢！");
        电话编辑框->setFocus();
        return;
    }
    // The time is stored as typed, so only a time that exists is taken.
    if (!is_clock_part(时钟编辑框->text(), 23)) {
        tell("您好，预订时刻的小时须为0至23之间的整数，请核对后再继续，谢谢！");
        时钟编辑框->setFocus();
        return;
    }
    if (!is_clock_part(分钟编辑框->text(), 59)) {
        tell("您好，预订时刻的分钟须为0至59之间的整数，请核对后再继续，谢谢！");
        分钟编辑框->setFocus();
        return;
    }
    const std::string serial = ss(编号编辑框->text());
    const std::string table = ss(房桌组合框->currentText());
    const std::string date = form_date();
    const std::string period = ss(午别组合框->currentText());

    const QTreeWidgetItem* row = 预订席桌超级框->currentItem();
    const bool editing = core::booking_editing == 1;
    if (editing && row == nullptr) {
        // The form holds a booking that is no longer listed.
        tell(booking_changed_text);
        refresh_after_change();
        return;
    }
    // The conflict check runs inside the save, with the table's row locked.
    if (editing) {
        if (!save_edited_booking(serial, table, date, period)) return;
    } else {
        switch (save_new_booking(*外部数据库, form_booking(serial, table, date, period))) {
            case Claim::done:
                break;
            case Claim::table_taken:
                show_table_taken(this, window_caption, table, date, period);
                房桌组合框->setFocus();
                return;
            case Claim::table_gone:
                tell(table_gone_message(table));
                fill_table_combo();
                房桌组合框->setFocus();
                return;
            default:
                tell(not_saved_text);
                return;
        }
    }
    activate_saved_booking(*外部数据库, serial, table, date, period);
    fill_booking_list();
    fill_table_combo();
    reset_form();
}

bool BookingWindow::save_edited_booking(const std::string& serial, const std::string& table, const std::string& date,
                                        const std::string& period) {
    QTreeWidgetItem* row = 预订席桌超级框->currentItem();
    const std::string old_serial = cell(row, "流水号");
    const std::string old_table = cell(row, "席桌");
    const long long id = core::grid_row_id(预订席桌超级框, 预订席桌超级框->indexOfTopLevelItem(row));

    const BookingDetails booking = form_booking(serial, table, date, period);

    std::vector<ListedJoin> joins;
    const int joined_column = core::find_grid_column(就餐加桌超级框, "子桌");
    const int date_column = core::find_grid_column(就餐加桌超级框, "日期");
    const int period_column = core::find_grid_column(就餐加桌超级框, "午别");
    for (int i = 0; i < 就餐加桌超级框->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = 就餐加桌超级框->topLevelItem(i);
        joins.push_back({ss(item->text(joined_column)), ss(item->text(date_column)), ss(item->text(period_column)),
                         core::grid_row_id(就餐加桌超级框, i)});
    }

    // The whole change stands or falls together: a booking moved without its
    // pre-ordered items or joins would lose them.
    const BookingEdit edit = service::save_edited_booking(*外部数据库, old_serial, old_table, id, cell(row, "日期"),
                                                          cell(row, "午别"), booking, joins);
    switch (edit.claim) {
        case Claim::done:
            break;
        case Claim::table_taken:
            show_table_taken(this, window_caption, table, date, period);
            房桌组合框->setFocus();
            return false;
        case Claim::table_gone:
            tell(table_gone_message(table));
            房桌组合框->setFocus();
            return false;
        case Claim::seating_ended:
            tell(booking_changed_text);
            refresh_after_change();
            return false;
        case Claim::failed:
            tell(not_saved_text);
            return false;
    }
    for (const std::string& joined_table : edit.dropped) tell(dropped_join_text(joined_table, date, period));
    return true;
}

// Leaves editing without saving: whatever was typed is dropped, and a selected booking stays as it
// is stored.
void BookingWindow::new_booking() {
    fill_table_combo();
    reset_form();
}

// ---------------------------------------------------------------- cancelling

void BookingWindow::cancel_booking() {
    // Needs a selected row, the operator's right and a confirmation, in that order; if one is
    // missing, nothing changes.
    QTreeWidgetItem* row = 预订席桌超级框->currentItem();
    if (row == nullptr) return;
    if (!core::check_current_right(*外部数据库, core::right_data_operation, this)) return;
    if (!platform::ask_yes_no(this, window_caption, "您好，您确定要取消此预订席桌吗？", platform::MessageIcon::Question))
        return;
    const std::string serial = cell(row, "流水号");
    const std::string table = cell(row, "席桌");
    const long long id = core::grid_row_id(预订席桌超级框, 预订席桌超级框->indexOfTopLevelItem(row));
    // A booking that is no longer pending is reported but then treated like a cancelled one: the
    // lists are refreshed so that the stale row goes.
    switch (cancel_listed_booking(*外部数据库, serial, table, id)) {
        case BookingCancel::cancelled:
            break;
        case BookingCancel::no_longer_booked:
            tell(booking_changed_text);
            break;
        case BookingCancel::failed:
            // Nothing changed: the form stays so that the cancel can be tried again.
            tell(not_cancelled_text);
            return;
    }
    refresh_after_change();
}

// Cancels the listed bookings whose time and grace have run out, without asking. It works on the
// rows already in the list, which therefore has to be filled first.
void BookingWindow::auto_cancel_overdue() {
    struct Listed {
        std::string serial, table, date, time, auto_cancel, grace;
        long long id;
    };
    // The cells are copied before anything is cancelled, so the loop that writes to the database
    // does not depend on the tree's items.
    std::vector<Listed> rows;
    const int count = 预订席桌超级框->topLevelItemCount();
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QTreeWidgetItem* item = 预订席桌超级框->topLevelItem(i);
        rows.push_back({cell(item, "流水号"), cell(item, "席桌"), cell(item, "日期"), cell(item, "时刻"),
                        cell(item, "AUTOCAN"), cell(item, "CMINUTE"), core::grid_row_id(预订席桌超级框, i)});
    }
    int cancelled = 0;
    for (const Listed& row : rows) {
        if (!is_booking_overdue(row.auto_cancel, row.grace, row.date, row.time, platform::now())) continue;
        cancel_listed_booking(*外部数据库, row.serial, row.table, row.id);
        // Counts the attempts whatever their result. One is enough to read the list again, which
        // then shows what the database really holds.
        ++cancelled;
    }
    if (cancelled == 0) return;
    fill_booking_list();
    fill_table_combo();
    就餐加桌超级框->clear();
}

// ---------------------------------------------------------------- side windows

void BookingWindow::open_add_tables() {
    if (!core::check_current_right(*外部数据库, core::right_data_operation, this)) return;
    core::hand_over_seating(ss(编号编辑框->text()), ss(房桌组合框->currentText()), form_date(),
                            ss(午别组合框->currentText()));
    core::open_window("AddTableWindow", this);
    fill_table_combo();
    fill_joined_tables(core::seating_serial, core::seating_table);
    core::select_combo_item_by_text(房桌组合框, core::seating_table);
    core::clear_seating_hand_over();
}

void BookingWindow::open_booking_order() {
    if (!core::check_current_right(*外部数据库, core::right_data_operation, this)) return;
    core::hand_over_seating(ss(编号编辑框->text()), ss(房桌组合框->currentText()), form_date(),
                            ss(午别组合框->currentText()));
    core::open_window("BookingOrderWindow", this);
    fill_table_combo();
    fill_booking_list();
    const int row = find_row_by_column(预订席桌超级框, "席桌", core::seating_table);
    if (row >= 0)
        预订席桌超级框->setCurrentItem(预订席桌超级框->topLevelItem(row));
    else
        reset_form();  // the booking was cancelled there: the form holds nothing listed
    core::clear_seating_hand_over();
}

void BookingWindow::open_table_admin() {
    // Refilling the combo loses its selection, so the table's name is kept and selected again if
    // the list still has it.
    const std::string remembered = ss(房桌组合框->currentText());
    core::open_window("TableAdminWindow", this);
    fill_table_combo();
    core::select_combo_item_by_text(房桌组合框, remembered);
}

void BookingWindow::handle_return_click() { close(); }

void register_booking_windows() {
    // The name must be spelled exactly as callers pass it to core::open_window.
    core::register_window("BookingWindow", core::modal_opener<BookingWindow>());
}

}  // namespace service
