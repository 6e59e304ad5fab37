// Ordering and returns as both ordering windows do them: the open-table
// window (开台点菜) and the pre-ordering window (订席点菜).
//
// Both windows carry the same controls for it: four item lists (dish
// categories, dishes, drink categories, drinks) with the order and return
// modes, the kind label, the discount and quantity boxes, and the seating's
// date, table, serial, waiter and its two consumption lists. OrderingPanel
// (below) holds these controls as members of both windows, with the handlers
// of ordering and returns; OrderControls gathers them so that building the
// item lists, the fill queries, reading the picked catalogue row, making the
// ordered item and lowering an item on a return live here once. What a window
// does to its seating when an order is placed is the window's own part.
#pragma once

#include <QCheckBox>
#include <QObject>
#include <QRadioButton>
#include <QTreeWidget>
#include <memory>
#include <optional>
#include <string>

#include "core/decimal.h"
#include "platform/database.h"
#include "service/seating_model.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace service {

struct OrderControls {
    // The item group.
    QTreeWidget* dish_categories = nullptr;   // 点菜类别超级列表框
    QTreeWidget* dishes = nullptr;            // 点菜品超级列表框
    QTreeWidget* drink_categories = nullptr;  // 点酒类别超级列表框
    QTreeWidget* drinks = nullptr;            // 点酒水超级列表框
    QRadioButton* order_mode = nullptr;       // 开单单选框
    QRadioButton* return_mode = nullptr;      // 退单单选框
    QLabel* kind_label = nullptr;             // 开台标志
    QLineEdit* discount = nullptr;            // 折扣编辑框
    QLineEdit* quantity = nullptr;            // 数量编辑框
    // The seating.
    QDateEdit* date = nullptr;                  // 开台日期框
    QLineEdit* table = nullptr;                 // 房桌编辑框
    QLineEdit* serial = nullptr;                // 编号编辑框
    QComboBox* waiter = nullptr;                // 服员组合框
    QTreeWidget* dish_consumption = nullptr;    // 消费菜品超级列表框
    QTreeWidget* drink_consumption = nullptr;   // 消费酒水超级列表框
    QCheckBox* show_returned = nullptr;         // 显示退单项

    std::string serial_text() const;
    std::string table_text() const;
    std::string date_text() const;  // "2012-3-5"
    std::string waiter_text() const;
    // The item list and the consumption list of a kind.
    QTreeWidget* item_list(const std::string& kind) const;
    QTreeWidget* consumption_list(const std::string& kind) const;
};

// True when nothing but spaces is left of the text.
bool is_blank(const std::string& text);

// ---------------------------------------------------------------- building

// Builds the content of the item group (item_group_width × 462): the two mode radios, the
// kind label, the discount and quantity boxes and the four item lists with
// their columns, named as designed.
void build_item_group(QGroupBox* group, OrderControls& controls);
constexpr int item_group_width = 364;
// Builds the seating's header in the consumption group: the date, table and
// serial boxes, the waiter combo with its staff-editor button (returned) and
// 显示退单项; the serial box and the check box take the width the group has
// beyond its first 320 pixels.
QPushButton* build_seating_header(QGroupBox* group, OrderControls& controls);
// A consumption list of the kind ("A" 消费菜品超级列表框, "B" 消费酒水超级列表框)
// with its columns.
QTreeWidget* make_consumption_list(QWidget* parent, const std::string& kind);

// ---------------------------------------------------------------- filling

// Every staff name (姓名) into the waiter combo.
void fill_waiters(platform::Database& db, QComboBox* waiter);
// The dishes (or drinks) of one category; all of them for an empty category.
void fill_dishes(platform::Database& db, QTreeWidget* dishes, const std::string& category);
void fill_drinks(platform::Database& db, QTreeWidget* drinks, const std::string& category);
// Both category lists and all dishes and drinks.
void fill_item_lists(platform::Database& db, const OrderControls& controls);
// The seating's items of the kind (rows returned to 0 only while 显示退单项 is
// ticked).
void fill_consumption(platform::Database& db, const OrderControls& controls, const std::string& kind);
// Both consumption lists.
void refresh_consumption(platform::Database& db, const OrderControls& controls);
// After a seating is loaded: both consumption lists, the first waiter when the
// seating names none, the focus in the quantity box.
void show_loaded_seating(platform::Database& db, const OrderControls& controls);
// The category pick: the category list's current row filters the item list.
void show_category(platform::Database& db, const OrderControls& controls, const std::string& kind);
// The staff editor, then the waiters again with the chosen one kept.
void open_staff_admin(QWidget* window, platform::Database& db, QComboBox* waiter);

// The question of a table change ("您好，您确定要进行席桌更换吗？") and then the
// table picker: the picked free table, "" when the operator said No or picked
// none. current_table is empty afterwards.
std::string ask_for_new_table(QWidget* window);

// ---------------------------------------------------------------- form

// The ordering part of a form reset: order mode, empty kind label, discount
// and quantity "1.00", first waiter, empty consumption lists, date now, a new
// serial, the item lists enabled and the focus in the quantity box.
void reset_order_controls(const OrderControls& controls);
void set_item_lists_enabled(const OrderControls& controls, bool enabled);

// ---------------------------------------------------------------- ordering

// "您好，席桌[T]的本次消费已在其他位置结账或退席，本次操作未执行，请核对后再继续，谢谢！"
std::string seating_ended_text(const std::string& table);

// The catalogue row of the picked dish or drink.
struct CatalogueEntry {
    std::string number;    // NUMER
    std::string category;  // CATEGORY
    std::string name;
    std::string price;
};

// The discount factor of 折扣编辑框, read by the lenient rule of every number
// box (the number at the front of the text: "0.8折" is 0.8), then checked:
// above 0 and at most 1 ("0.85", ".85", "1.00"), or 0 for a dish given free
// when the text is nothing but a zero ("0", "0.00"). Nothing for a negative
// factor, one above 1, a text that holds no number or is 0 only by the
// lenient rule ("x", "", "0,9", "-0"), and one the database would keep as 0
// without being 0 (0.00004).
std::optional<core::Decimal> read_discount(const std::string& text);
// "您好，折扣须为0到1之间的数字（例如0.85，赠送为0），本次点单未执行，请重新录入折扣，谢谢！"
extern const char* const discount_refused_text;

// The quantity of an order from the text of 数量编辑框, read leniently: 1
// when it is not above 0 (the box then shows "1.00"); nothing when it is
// above 0 but the database would keep it as 0 (0.00004).
std::optional<core::Decimal> read_order_quantity(const std::string& text);
// "您好，数量须不小于0.0001，本次点单未执行，请重新录入数量，谢谢！"
extern const char* const quantity_refused_text;
// What is left of an item holding held when returned is returned; nothing
// when the return is refused: returned not above 0 or kept as 0 by the
// database, more than the item holds, or a rest that the database would
// keep as 0 although it is not 0.
std::optional<core::Decimal> quantity_left_after_return(const core::Decimal& held, const core::Decimal& returned);

// The first steps of an order of the kind: nothing in return mode; the kind
// label; a picked item; the data-operation right (refused: after its
// message); a serial and a table. True when the order goes on.
bool may_order(QWidget* window, platform::Database& db, const OrderControls& controls, const std::string& kind);
// Checks the discount box (refused: tells the operator, title: the window's
// caption, puts the focus into the box and gives false) and reads the picked
// item's catalogue row; when it is gone, tells the operator, refills the item
// list and gives false. Otherwise a quantity not above 0 becomes "1.00".
bool prepare_order(QWidget* window, platform::Database& db, const OrderControls& controls, const std::string& kind,
                   const std::string& caption, CatalogueEntry& entry);
// The item an order writes, from the form and the catalogue row: price ×
// quantity and price × quantity × discount as plain decimal texts.
OrderItem make_order_item(const OrderControls& controls, const std::string& kind, const CatalogueEntry& entry,
                          const std::string& status);
// After an order was placed (see seating_rules.h): a failure is told to the
// operator, and the kind's consumption list is refilled.
void show_order_result(QWidget* window, platform::Database& db, const OrderControls& controls, const OrderItem& item,
                       bool saved, const std::string& caption);

// ---------------------------------------------------------------- returns

// The first steps of a return of the kind: nothing in order mode; the kind
// label; a picked consumption row; the data-operation right. True when the
// return goes on.
bool may_return(QWidget* window, platform::Database& db, const OrderControls& controls, const std::string& kind);
// Lowers the picked consumption row by the quantity box: a quantity not above
// 0 or above what the row holds sets the box to "1.00" and returns nothing.
// The row must still hold what the list showed; otherwise the operator is
// told. Refills the kind's consumption list.
void return_picked_item(QWidget* window, platform::Database& db, const OrderControls& controls,
                        const std::string& kind, const std::string& caption);


// ---------------------------------------------------------------- the panel

// The ordering panel that both ordering windows carry: its controls under
// their design names, the window's connection and the handlers of ordering
// and returns, which both windows share. A window derives from QDialog and
// from this panel, creates the two groups (点菜品点酒水分组框, 分组框4) with
// its own captions and geometry, has build_ordering_panel fill them and then
// places the consumption lists; what an order does to the seating is the
// window's place_order.
class OrderingPanel {
public:
    // Ordering and returns.
    QGroupBox* 点菜品点酒水分组框 = nullptr;
    QTreeWidget* 点菜类别超级列表框 = nullptr;
    QTreeWidget* 点菜品超级列表框 = nullptr;
    QTreeWidget* 点酒类别超级列表框 = nullptr;
    QTreeWidget* 点酒水超级列表框 = nullptr;
    QRadioButton* 开单单选框 = nullptr;
    QRadioButton* 退单单选框 = nullptr;
    QLabel* 开台标志 = nullptr;
    QLineEdit* 折扣编辑框 = nullptr;
    QLineEdit* 数量编辑框 = nullptr;

    // The seating (or reservation) and what it has ordered.
    QGroupBox* 分组框4 = nullptr;
    QDateEdit* 开台日期框 = nullptr;
    QLineEdit* 房桌编辑框 = nullptr;
    QComboBox* 服员组合框 = nullptr;
    QPushButton* 按钮2 = nullptr;  // staff editor
    QTreeWidget* 消费菜品超级列表框 = nullptr;
    QTreeWidget* 消费酒水超级列表框 = nullptr;
    QLineEdit* 编号编辑框 = nullptr;
    QCheckBox* 显示退单项 = nullptr;

    std::unique_ptr<platform::Database> 外部数据库;

    // Handlers of ordering and returns; kind "A" dish, "B" drink.
    void show_dish_category();
    void show_drink_category();
    void order_selected_item(const std::string& kind);
    void order_dish();
    void order_drink();
    void return_selected_item(const std::string& kind);
    void return_dish();
    void return_drink();
    void refresh_consumption();
    void handle_order_mode_click();
    void handle_return_mode_click();
    void open_staff_admin();
    // Enter in 数量编辑框.
    void handle_quantity_enter();

protected:
    // window: the dialog that carries the panel; caption: the title of the
    // panel's messages.
    OrderingPanel(QWidget* window, const char* caption);
    virtual ~OrderingPanel();
    OrderingPanel(const OrderingPanel&) = delete;
    OrderingPanel& operator=(const OrderingPanel&) = delete;

    // Fills the two groups, which the window has created: the item group and
    // the seating's header, then the two consumption lists (in 分组框4; the
    // window gives them their geometry). Connects the controls to the
    // handlers above.
    void build_ordering_panel();
    // An order of the kind that may go on (may_order has passed).
    virtual void place_order(const std::string& kind) = 0;

    // The controls above, gathered for the shared ordering code.
    OrderControls controls_;

private:
    QWidget* const window_;
    const char* const caption_;
    // The kind of the item list whose current row changed to a row last (""
    // before either).
    std::string last_item_kind_;
};

}  // namespace service
