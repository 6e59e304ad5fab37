/*
 * Holds the part of ordering that order windows share: building and filling the controls, checking
 * what the operator typed, and taking items back. The controls live in one OrderControls, which
 * the free functions read and fill; OrderingPanel owns the connection, wires the signals and
 * forwards to these functions. An order runs from a row's activation through may_order to the
 * window's own place_order, where prepare_order has to pass before make_order_item is called. A
 * return is carried through here completely. The serial and table texts in the form are the key by
 * which the consumption lists are read.
 */
#include "service/order_lists.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <vector>

#include "core/decimal.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/shared_services.h"
#include "core/user_rights.h"
#include "core/window_registry.h"
#include "platform/controls.h"
#include "platform/ui.h"

namespace service {

using core::Decimal;
using platform::DbValue;
using platform::qs;
using platform::ss;

namespace {

using Column = platform::GridColumn;

// Looks the cell up by column title, so callers do not depend on the order of the columns. A title
// the list does not have gives an empty text, which for a number then reads as 0.
std::string cell_text(const QTreeWidget* list, const QTreeWidgetItem* item, const char* title) {
    const int column = core::find_grid_column(list, title);
    return column < 0 ? std::string() : ss(item->text(column));
}

// This title has to match the column title in consumption_columns and in the item lists, since the
// query's alias and cell_text use it to find the name column. A kind other than kind_dish is taken
// as a drink.
const char* name_title(const std::string& kind) { return kind == kind_dish ? "菜品名称" : "酒水名称"; }

// A width of 0 keeps a column out of sight while its text stays readable; return_picked_item takes
// the discount from such a column. The shown widths add up to 100 + 60 + 100 + 50 + 50 + 50 + 60 =
// 470 pixels.
const std::vector<Column>& consumption_columns(const std::string& kind) {
    static const std::vector<Column> dishes = {{"流水号", 100}, {"日期", 0},     {"席桌", 0},   {"服务员", 0},
                                               {"类别", 60},    {"菜品名称", 100}, {"单价", 50}, {"数量", 50},
                                               {"金额", 50},    {"折扣", 0},       {"折后价", 60}, {"是否结账", 0}};
    static const std::vector<Column> drinks = {{"流水号", 100}, {"日期", 0},     {"席桌", 0},   {"服务员", 0},
                                               {"类别", 60},    {"酒水名称", 100}, {"单价", 50}, {"数量", 50},
                                               {"金额", 50},    {"折扣", 0},       {"折后价", 60}, {"是否结账", 0}};
    return kind == kind_dish ? dishes : drinks;
}

}  // namespace

// ---------------------------------------------------------------- form texts

std::string OrderControls::serial_text() const { return ss(serial->text()); }
std::string OrderControls::table_text() const { return ss(table->text()); }
std::string OrderControls::date_text() const { return core::format_date(date->date()); }
std::string OrderControls::waiter_text() const { return ss(waiter->currentText()); }

QTreeWidget* OrderControls::item_list(const std::string& kind) const { return kind == kind_dish ? dishes : drinks; }

QTreeWidget* OrderControls::consumption_list(const std::string& kind) const {
    return kind == kind_dish ? dish_consumption : drink_consumption;
}

bool is_blank(const std::string& text) { return qs(text).trimmed().isEmpty(); }

// ---------------------------------------------------------------- building

QPushButton* build_seating_header(QGroupBox* group, OrderControls& c) {
    using platform::make_button;
    using platform::make_edit;
    using platform::make_label;
    // Width of the boxes that start at 310, with 10 pixels left at the group's right edge: a group
    // of 508 gives 188, and 310 + 188 = 498. The group must have its size before this function
    // runs.
    const int wide = group->width() - 320;
    make_label(group, "日期：", 10, 22, 40);
    c.date = new QDateEdit(group);
    c.date->setObjectName(QStringLiteral("开台日期框"));
    c.date->setGeometry(50, 22, 110, 24);
    c.date->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    c.date->setCalendarPopup(true);
    make_label(group, "房桌：", 170, 22, 40);
    c.table = make_edit(group, "房桌编辑框", 210, 22, 90);
    c.table->setReadOnly(true);
    c.serial = make_edit(group, "编号编辑框", 310, 22, wide);
    c.serial->setReadOnly(true);
    make_label(group, "服务员：", 10, 52, 52);
    c.waiter = new QComboBox(group);
    c.waiter->setObjectName(QStringLiteral("服员组合框"));
    platform::make_editable_passing_enter(c.waiter);
    c.waiter->setGeometry(62, 52, 110, 24);
    QPushButton* staff_button = make_button(group, "按钮2", "…", 174, 52, 22, 24);
    c.show_returned = new QCheckBox(QStringLiteral("显示退单项"), group);
    c.show_returned->setObjectName(QStringLiteral("显示退单项"));
    c.show_returned->setGeometry(310, 52, wide, 24);
    return staff_button;
}

void build_item_group(QGroupBox* group, OrderControls& c) {
    using platform::make_edit;
    using platform::make_label;
    using platform::make_list;
    // Radio buttons with the same parent exclude each other by default in Qt, so checking one mode
    // turns the other off. Code that switches the mode relies on that.
    c.order_mode = new QRadioButton(QStringLiteral("开单"), group);
    c.order_mode->setObjectName(QStringLiteral("开单单选框"));
    c.order_mode->setGeometry(10, 22, 56, 22);
    c.return_mode = new QRadioButton(QStringLiteral("退单"), group);
    c.return_mode->setObjectName(QStringLiteral("退单单选框"));
    c.return_mode->setGeometry(68, 22, 56, 22);
    c.kind_label = new QLabel(group);
    c.kind_label->setObjectName(QStringLiteral("开台标志"));
    c.kind_label->setGeometry(128, 24, 20, 18);
    make_label(group, "折扣：", 150, 22, 40);
    c.discount = make_edit(group, "折扣编辑框", 190, 22, 56);
    make_label(group, "数量：", 252, 22, 40);
    c.quantity = make_edit(group, "数量编辑框", 292, 22, 56);
    for (QLineEdit* box : {c.discount, c.quantity}) platform::take_whole_text_on_entry(box);
    // The item lists are as wide as their columns and a scroll bar need, so
    // that the consumption lists beside the group get the rest of the window.
    c.dish_categories = make_list(group, "点菜类别超级列表框", {{"类别", 80}});
    c.dish_categories->setGeometry(8, 52, 102, 198);
    c.dishes = make_list(group, "点菜品超级列表框", {{"菜品名称", 150}, {"单价", 70}});
    c.dishes->setGeometry(114, 52, 242, 198);
    c.drink_categories = make_list(group, "点酒类别超级列表框", {{"类别", 80}});
    c.drink_categories->setGeometry(8, 256, 102, 196);
    c.drinks = make_list(group, "点酒水超级列表框", {{"酒水名称", 150}, {"单价", 70}});
    c.drinks->setGeometry(114, 256, 242, 196);
}

QTreeWidget* make_consumption_list(QWidget* parent, const std::string& kind) {
    return platform::make_list(parent, kind == kind_dish ? "消费菜品超级列表框" : "消费酒水超级列表框",
                               consumption_columns(kind));
}

// ---------------------------------------------------------------- filling

void fill_waiters(platform::Database& db, QComboBox* waiter) {
    core::fill_combo_from_query(db, waiter, "select [ID],[MNAME] as [姓名] from list_maninfo order by [MNAME];", {},
                                "姓名");
}

void fill_dishes(platform::Database& db, QTreeWidget* dishes, const std::string& category) {
    std::string query = "select [ID],[DISHESNAME] as [菜品名称],[UNPRICE] as [单价],[UNIT] as [单位] from list_dishes";
    platform::DbParams params;
    if (!category.empty()) {
        query += " where [CATEGORY]=?";
        params.push_back(category);
    }
    core::fill_grid_from_query(db, dishes, query + " order by [DISHESNAME];", params);
}

void fill_drinks(platform::Database& db, QTreeWidget* drinks, const std::string& category) {
    std::string query =
        "select [ID],[DRINKNAME] as [酒水名称],[UNSALES] as [单价],[UNGAIZ] as [瓶盖],[UNNUBER] as [折合数量],"
        "[UNIT] as [单位],[UNBUY] as [进价],[BIGUNIT] as [大单位] from list_drinks";
    platform::DbParams params;
    if (!category.empty()) {
        query += " where [CATEGORY]=?";
        params.push_back(category);
    }
    core::fill_grid_from_query(db, drinks, query + " order by [DRINKNAME];", params);
}

void fill_item_lists(platform::Database& db, const OrderControls& c) {
    core::fill_grid_from_query(db, c.dish_categories,
                               "select [ID],[CATEGORY] as [类别] from list_dishes_cate order by [CATEGORY];", {});
    fill_dishes(db, c.dishes, {});
    core::fill_grid_from_query(db, c.drink_categories,
                               "select [ID],[CATEGORY] as [类别] from list_drinks_cate order by [CATEGORY];", {});
    fill_drinks(db, c.drinks, {});
}

// The list is read anew from the seating's rows each time, keyed by the serial and table in the
// form. Rows with a quantity of 0, which is what a full return leaves, are included only while the
// show-returned box is ticked.
void fill_consumption(platform::Database& db, const OrderControls& c, const std::string& kind) {
    std::string query = std::string("select [ID],[SERIALNUM] as [流水号],[CATEGORY] as [席桌],[BODATE] as [日期],"
                                    "[BILLINGVAR] as [开单品种],[BILLINGTYPE] as [开单类型],[WAITER] as [服务员],"
                                    "[BTYPE] as [类别],[BNAME] as [") +
                        name_title(kind) +
                        "],[BPRICE] as [单价],[BNUMER] as [数量],[BTOTAL] as [金额],[BREBATE] as [折扣],"
                        "[BPRICEAD] as [折后价] from list_booking_desk_grd where [BILLINGVAR]=? and "
                        "[BILLINGTYPE]=? and [CATEGORY]=? and [SERIALNUM]=?";
    platform::DbParams params = {kind, flag_yes, c.table_text(), c.serial_text()};
    if (!c.show_returned->isChecked()) {
        query += " and [BNUMER]>?";
        params.push_back(DbValue::decimal("0"));
    }
    query += " order by [SERIALNUM],[ID];";
    core::fill_grid_from_query(db, c.consumption_list(kind), query, params);
}

void refresh_consumption(platform::Database& db, const OrderControls& c) {
    fill_consumption(db, c, kind_dish);
    fill_consumption(db, c, kind_drink);
}

void show_loaded_seating(platform::Database& db, const OrderControls& c) {
    refresh_consumption(db, c);
    if (is_blank(c.waiter_text()) && c.waiter->count() > 0) {
        c.waiter->setCurrentIndex(0);
        c.waiter->setEditText(c.waiter->itemText(0));
    }
    platform::focus_with_whole_text(c.quantity);
}

void show_category(platform::Database& db, const OrderControls& c, const std::string& kind) {
    const bool dish = kind == kind_dish;
    QTreeWidgetItem* current = (dish ? c.dish_categories : c.drink_categories)->currentItem();
    if (!current) return;
    c.kind_label->clear();
    if (dish)
        fill_dishes(db, c.dishes, ss(current->text(0)));
    else
        fill_drinks(db, c.drinks, ss(current->text(0)));
    c.item_list(kind)->setFocus();
}

void open_staff_admin(QWidget* window, platform::Database& db, QComboBox* waiter) {
    const std::string remembered = ss(waiter->currentText());
    core::open_window("StaffWindow", window);
    fill_waiters(db, waiter);
    core::select_combo_item_by_text(waiter, remembered);
}

std::string ask_for_new_table(QWidget* window) {
    if (!platform::ask_yes_no(window, core::system_title, "您好，您确定要进行席桌更换吗？",
                              platform::MessageIcon::Question))
        return {};
    // current_table carries the answer of the selection window. It is cleared before, so that
    // closing that window without a pick gives an empty text and not an older table, and after, so
    // that an order window opened later does not take it as a table to preselect.
    core::current_table.clear();
    core::open_window("SelectTableWindow", window);
    std::string picked = core::current_table;
    core::current_table.clear();
    return picked;
}

// ---------------------------------------------------------------- form

void reset_order_controls(const OrderControls& c) {
    c.kind_label->clear();
    // Order mode is switched on first, because Qt does not let the checked button of an exclusive
    // set be unchecked directly; checking the other one is what turns return mode off.
    c.order_mode->setChecked(true);
    c.return_mode->setChecked(false);
    c.discount->setText(QStringLiteral("1.00"));
    c.quantity->setText(QStringLiteral("1.00"));
    c.waiter->setCurrentIndex(c.waiter->count() > 0 ? 0 : -1);
    if (c.waiter->count() == 0) c.waiter->setEditText({});
    c.dish_consumption->clear();
    c.drink_consumption->clear();
    c.date->setDate(platform::now().date());
    // Each reset gives a fresh serial, so a new seating has its key before a row exists. Loading a
    // stored seating overwrites it.
    c.serial->setText(qs(core::make_serial_number()));
    // setChecked sends no clicked signal, so the handler that enables the lists in order mode does
    // not run and the reset has to do it.
    set_item_lists_enabled(c, true);
    // The next order starts here: the quantity typed replaces "1.00", also
    // where the box kept the focus through a checkout.
    platform::focus_with_whole_text(c.quantity);
}

// The disabled state is more than looks: handle_quantity_enter tests it, so Enter in the quantity
// box orders nothing in return mode.
void set_item_lists_enabled(const OrderControls& c, bool enabled) {
    for (QTreeWidget* list : {c.dish_categories, c.dishes, c.drink_categories, c.drinks}) list->setEnabled(enabled);
}

// ---------------------------------------------------------------- ordering

std::string seating_ended_text(const std::string& table) {
    return "您好，席桌[" + table + "]的本次消费已在其他位置结账或退席，本次操作未执行，请核对后再继续，谢谢！";
}

namespace {

// A text that is nothing but a zero factor ("0", "0.00", " 0 "): no sign of
// a negative, nothing beside it and no digit other than 0.
bool is_plain_zero(std::string_view text) {
    // Traced for "0,9": the number found is "0", end is 1, and the comma there makes the answer
    // false. For "0.00" end is 4, nothing follows and the parsed value prints as "0", so it is
    // true.
    const std::string_view number = core::leading_number(text);
    if (number.empty() || number.front() == '-') return false;
    const std::size_t end = static_cast<std::size_t>(number.data() - text.data()) + number.size();
    for (std::size_t i = end; i < text.size(); ++i)
        if (text[i] != ' ' && text[i] != '\t') return false;
    return Decimal::parse(number).to_plain_text() == "0";
}

}  // namespace

// An empty result means refused. Both ends of the range are allowed: "0.85" and "1" come back with
// their value and "0" passes as a gift, while "1.2" and "-0.1" are refused.
std::optional<Decimal> read_discount(const std::string& text) {
    const Decimal discount = Decimal::parse(text);
    if (discount.is_negative() || discount > Decimal(1)) return std::nullopt;
    if (!discount.stores_as_zero()) return discount;
    // A dish given free is ordered at discount 0; a text read as 0 only by
    // the lenient rule ("x", "0,9", "") or a factor the database would keep
    // as 0 (0.00004) gives nothing away.
    if (is_plain_zero(text)) return Decimal();
    return std::nullopt;
}

// Anything not above 0, including an empty box or "-2", counts as one piece. A positive amount so
// small that the database would keep it as 0 is refused instead, since turning "0.00004" into 1
// would order something the operator did not type.
std::optional<Decimal> read_order_quantity(const std::string& text) {
    const Decimal quantity = Decimal::parse(text);
    if (!quantity.is_positive()) return Decimal(1);
    if (quantity.stores_as_zero()) return std::nullopt;
    return quantity;
}

const char* const quantity_refused_text = "您好，数量须不小于0.0001，本次点单未执行，请重新录入数量，谢谢！";

// Works out what remains of an item, or gives no value when the return cannot be made. Of 3 held,
// returning 2 leaves 1, returning 3 leaves 0 and returning 4 is refused. A rest that is not 0 but
// would be stored as 0 is refused as well: 1 held and 0.99996 returned would leave 0.00004.
std::optional<Decimal> quantity_left_after_return(const Decimal& held, const Decimal& returned) {
    if (!returned.is_positive() || returned.stores_as_zero() || (returned - held).is_positive()) return std::nullopt;
    const Decimal left = held - returned;
    if (!left.is_zero() && left.stores_as_zero()) return std::nullopt;
    return left;
}

const char* const discount_refused_text =
    "您好，折扣须为0到1之间的数字（例如0.85，赠送为0），本次点单未执行，请重新录入折扣，谢谢！";

// The checks that need only the form come first, and the user's right is asked for once an item is
// known to be picked. Serial and table, checked last, are the key under which the item would be
// stored. A refusal by the state of the form gives no message.
bool may_order(QWidget* window, platform::Database& db, const OrderControls& c, const std::string& kind) {
    if (c.return_mode->isChecked()) return false;
    c.kind_label->setText(qs(kind));
    if (!c.item_list(kind)->currentItem()) return false;
    if (!core::check_current_right(db, core::right_data_operation, window)) return false;
    return !is_blank(c.serial_text()) && !is_blank(c.table_text());
}

namespace {

// The catalogue row of the picked item, false when it is gone.
bool read_catalogue_entry(platform::Database& db, const OrderControls& c, const std::string& kind,
                          CatalogueEntry& entry) {
    const bool dish = kind == kind_dish;
    const QTreeWidget* list = c.item_list(kind);
    const QTreeWidgetItem* item = list->currentItem();
    if (!item) return false;
    const std::string name = cell_text(list, item, name_title(kind));
    const long long id = item->data(0, core::row_data_role).toLongLong();
    const std::string query =
        dish ? "select [NUMER],[CATEGORY],[DISHESNAME] as [NAME],[UNPRICE] as [PRICE],[UNIT] from list_dishes "
               "where [DISHESNAME]=? and [ID]=?;"
             : "select [NUMER],[CATEGORY],[DRINKNAME] as [NAME],[UNSALES] as [PRICE],[UNIT] from list_drinks "
               "where [DRINKNAME]=? and [ID]=?;";
    // Name and ID must both still match, so an item renamed since the list was filled counts as
    // gone and is not ordered under its old name. Number, category, name and price come from this
    // fresh read, so a price changed meanwhile is the one charged.
    auto rs = db.query(query, {name, DbValue::integer(id)});
    const bool found = core::recordset_has_rows(*rs);
    entry.number = rs->read_field("NUMER").text();
    entry.category = rs->read_field("CATEGORY").text();
    entry.name = rs->read_field("NAME").text();
    entry.price = rs->read_field("PRICE").text();
    rs->close_recordset();
    return found;
}

}  // namespace

bool prepare_order(QWidget* window, platform::Database& db, const OrderControls& c, const std::string& kind,
                   const std::string& caption, CatalogueEntry& entry) {
    // The typed values are checked before the catalogue is read, and a refused box keeps its text,
    // selected, so that the next typing replaces it.
    if (!read_discount(ss(c.discount->text()))) {
        platform::info_box(window, caption, discount_refused_text);
        c.discount->setFocus();
        c.discount->selectAll();
        return false;
    }
    if (!read_order_quantity(ss(c.quantity->text()))) {
        platform::info_box(window, caption, quantity_refused_text);
        c.quantity->setFocus();
        c.quantity->selectAll();
        return false;
    }
    if (!read_catalogue_entry(db, c, kind, entry)) {
        platform::info_box(window, caption,
                           kind == kind_dish ? "您好，所选菜品已不在菜品目录中，请核对后再继续，谢谢！"
                                             : "您好，所选酒水已不在酒水目录中，请核对后再继续，谢谢！");
        if (kind == kind_dish)
            fill_dishes(db, c.dishes, {});
        else
            fill_drinks(db, c.drinks, {});
        return false;
    }
    // read_order_quantity accepts a text that is not above 0 as one piece, but make_order_item
    // parses the box itself. Writing 1.00 into the box makes both agree; otherwise an empty box
    // would be ordered with quantity 0.
    if (!Decimal::parse(ss(c.quantity->text())).is_positive()) c.quantity->setText(QStringLiteral("1.00"));
    return true;
}

// Joins three sources: the seating from the form, name and price from the catalogue entry,
// quantity and discount from the boxes. It must follow a successful prepare_order. A price of 28,
// quantity 2 and discount 0.85 give a total of 56 and a discounted amount of 47.6; at discount 0
// the total stays 56 and the discounted amount is 0.
OrderItem make_order_item(const OrderControls& c, const std::string& kind, const CatalogueEntry& entry,
                          const std::string& status) {
    const Decimal price = Decimal::parse(entry.price);
    const Decimal quantity = Decimal::parse(ss(c.quantity->text()));
    // prepare_order has refused any other discount.
    const Decimal discount = read_discount(ss(c.discount->text())).value_or(Decimal(1));
    OrderItem item;
    item.status = status;
    item.serial = c.serial_text();
    item.table = c.table_text();
    item.date = c.date_text();
    item.kind = kind;
    item.waiter = c.waiter_text();
    item.category = entry.category;
    item.name = entry.name;
    item.price = price.to_plain_text();
    item.quantity = quantity.to_plain_text();
    item.total = (price * quantity).to_plain_text();
    item.discount = discount.to_plain_text();
    item.discounted = (price * quantity * discount).to_plain_text();
    item.catalogue_number = entry.number;
    return item;
}

void show_order_result(QWidget* window, platform::Database& db, const OrderControls& c, const OrderItem& item,
                       bool saved, const std::string& caption) {
    if (!saved) platform::info_box(window, caption, "您好，[" + item.name + "]点单未能保存，请稍后重试，谢谢！");
    fill_consumption(db, c, item.kind);
}

// ---------------------------------------------------------------- returns

bool may_return(QWidget* window, platform::Database& db, const OrderControls& c, const std::string& kind) {
    if (c.order_mode->isChecked()) return false;
    c.kind_label->setText(qs(kind));
    if (!c.consumption_list(kind)->currentItem()) return false;
    return core::check_current_right(db, core::right_data_operation, window);
}

void return_picked_item(QWidget* window, platform::Database& db, const OrderControls& c, const std::string& kind,
                        const std::string& caption) {
    const QTreeWidget* list = c.consumption_list(kind);
    const QTreeWidgetItem* row = list->currentItem();
    if (!row) return;
    // The quantity is kept as the shown text besides the parsed number, because
    // lower_item_quantity gets it to compare with the stored row. All texts are copied out now,
    // since the refill at the end replaces the rows.
    const std::string held_text = cell_text(list, row, "数量");
    const std::string category = cell_text(list, row, "类别");
    const std::string name = cell_text(list, row, name_title(kind));
    const Decimal held = Decimal::parse(held_text);
    const Decimal price = Decimal::parse(cell_text(list, row, "单价"));
    const Decimal discount = Decimal::parse(cell_text(list, row, "折扣"));
    const long long id = row->data(0, core::row_data_role).toLongLong();

    const std::optional<Decimal> rest = quantity_left_after_return(held, Decimal::parse(ss(c.quantity->text())));
    if (!rest) {
        c.quantity->setText(QStringLiteral("1.00"));
        return;
    }
    // Both amounts are worked out anew from the rest and not lowered by a difference. With price
    // 28, discount 0.9 and 1 returned of 3, left is 2, the total becomes 56 and the discounted
    // amount 50.4.
    const Decimal left = *rest;
    // The row must still hold what the list showed: a return that another
    // workstation made, or a settlement, in the meantime is not counted over.
    if (!lower_item_quantity(db, id, c.serial_text(), c.table_text(), kind, category, name, held_text,
                             left.to_plain_text(), (price * left).to_plain_text(),
                             (price * left * discount).to_plain_text()))
        platform::info_box(window, caption,
                           "您好，[" + name + "]已在其他位置变更或结账，本次退单未执行，请核对后再继续，谢谢！");
    // Runs after a refused change too, so the operator then sees the row as the other workstation
    // left it.
    fill_consumption(db, c, kind);
}


// ---------------------------------------------------------------- the panel

OrderingPanel::OrderingPanel(QWidget* window, const char* caption)
    : 外部数据库(std::make_unique<platform::Database>()), window_(window), caption_(caption) {}

OrderingPanel::~OrderingPanel() = default;

// The window must have made both group boxes and given them their size. The named members and
// controls_ point to the same widgets, so either way of reaching a control changes the same one.
// The two consumption lists are left without a position, for the window to set.
void OrderingPanel::build_ordering_panel() {
    build_item_group(点菜品点酒水分组框, controls_);
    开单单选框 = controls_.order_mode;
    退单单选框 = controls_.return_mode;
    开台标志 = controls_.kind_label;
    折扣编辑框 = controls_.discount;
    数量编辑框 = controls_.quantity;
    点菜类别超级列表框 = controls_.dish_categories;
    点菜品超级列表框 = controls_.dishes;
    点酒类别超级列表框 = controls_.drink_categories;
    点酒水超级列表框 = controls_.drinks;

    按钮2 = build_seating_header(分组框4, controls_);
    开台日期框 = controls_.date;
    房桌编辑框 = controls_.table;
    编号编辑框 = controls_.serial;
    服员组合框 = controls_.waiter;
    显示退单项 = controls_.show_returned;
    消费菜品超级列表框 = controls_.dish_consumption = make_consumption_list(分组框4, kind_dish);
    消费酒水超级列表框 = controls_.drink_consumption = make_consumption_list(分组框4, kind_drink);

    QWidget* w = window_;
    platform::on_row_activated(点菜品超级列表框, [this] { order_selected_item(kind_dish); });
    platform::on_row_activated(点酒水超级列表框, [this] { order_selected_item(kind_drink); });
    platform::on_row_activated(消费菜品超级列表框, [this] { return_selected_item(kind_dish); });
    platform::on_row_activated(消费酒水超级列表框, [this] { return_selected_item(kind_drink); });
    QObject::connect(点菜类别超级列表框, &QTreeWidget::currentItemChanged, w,
                     [this](QTreeWidgetItem*, QTreeWidgetItem*) { show_dish_category(); });
    // Activating the category that is already current raises no change signal, so this connection
    // lets it be listed again, for example after prepare_order has put the whole catalogue into
    // the list.
    platform::on_row_activated(点菜类别超级列表框, [this] { show_dish_category(); });
    QObject::connect(点酒类别超级列表框, &QTreeWidget::currentItemChanged, w,
                     [this](QTreeWidgetItem*, QTreeWidgetItem*) { show_drink_category(); });
    platform::on_row_activated(点酒类别超级列表框, [this] { show_drink_category(); });
    QObject::connect(开单单选框, &QRadioButton::clicked, w, [this] { handle_order_mode_click(); });
    QObject::connect(退单单选框, &QRadioButton::clicked, w, [this] { handle_return_mode_click(); });
    QObject::connect(显示退单项, &QCheckBox::clicked, w, [this] { refresh_consumption(); });
    QObject::connect(按钮2, &QPushButton::clicked, w, [this] { open_staff_admin(); });
    // Enter in the quantity box orders the dish or drink picked last, as a
    // double click on it does.
    for (const std::string& kind : {std::string(kind_dish), std::string(kind_drink)})
        QObject::connect(controls_.item_list(kind), &QTreeWidget::currentItemChanged, w,
                         [this, kind](QTreeWidgetItem* now, QTreeWidgetItem*) {
                             if (now) last_item_kind_ = kind;
                         });
    QObject::connect(数量编辑框, &QLineEdit::returnPressed, w, [this] { handle_quantity_enter(); });
}

// Enter does nothing when no item was picked yet, when return mode has disabled the lists, or when
// the list has no selected current row. Otherwise the order still has to pass may_order.
void OrderingPanel::handle_quantity_enter() {
    if (last_item_kind_.empty()) return;
    const QTreeWidget* list = controls_.item_list(last_item_kind_);
    const QTreeWidgetItem* picked = list->currentItem();
    if (!list->isEnabled() || !picked || !picked->isSelected()) return;
    order_selected_item(last_item_kind_);
}

void OrderingPanel::show_dish_category() { show_category(*外部数据库, controls_, kind_dish); }

void OrderingPanel::show_drink_category() { show_category(*外部数据库, controls_, kind_drink); }

void OrderingPanel::handle_order_mode_click() { set_item_lists_enabled(controls_, true); }

void OrderingPanel::handle_return_mode_click() { set_item_lists_enabled(controls_, false); }

// The service:: prefix is required: inside the class the member of the same name hides the free
// function.
void OrderingPanel::refresh_consumption() { service::refresh_consumption(*外部数据库, controls_); }

void OrderingPanel::open_staff_admin() { service::open_staff_admin(window_, *外部数据库, 服员组合框); }

// The single entry for an activated row and for Enter. Once may_order agrees, the order goes
// through order_dish or order_drink to place_order, which the window class supplies; in
// OpenTableOrderWindow that is where a new seating claims its table.
void OrderingPanel::order_selected_item(const std::string& kind) {
    platform::process_events();
    if (!may_order(window_, *外部数据库, controls_, kind)) return;
    if (kind == kind_dish)
        order_dish();
    else
        order_drink();
}

void OrderingPanel::order_dish() { place_order(kind_dish); }

void OrderingPanel::order_drink() { place_order(kind_drink); }

// Unlike an order, a return needs nothing from the window class: return_picked_item does the whole
// of it on the panel's own connection and controls.
void OrderingPanel::return_selected_item(const std::string& kind) {
    platform::process_events();
    if (!may_return(window_, *外部数据库, controls_, kind)) return;
    if (kind == kind_dish)
        return_dish();
    else
        return_drink();
}

void OrderingPanel::return_dish() { return_picked_item(window_, *外部数据库, controls_, kind_dish, caption_); }

void OrderingPanel::return_drink() { return_picked_item(window_, *外部数据库, controls_, kind_drink, caption_); }

}  // namespace service
