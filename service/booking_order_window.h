// The pre-ordering window (订席点菜): dishes and drinks that a party orders in
// advance for its reservation. The booking window opens it for the booking
// in its form after writing the booking's serial, table, date and meal
// period into the seating globals.
//
// It is the open-table window cut down to one reservation: no table lists,
// no fees, no checkout. Items are ordered and returned as there, but an
// ordered item is stored pre-ordered ("D") and ordering touches neither the
// table's status nor the reservation's; only the reservation's waiter is
// written. The reservation can also be joined to more tables, moved to
// another table and cancelled (退席).
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "platform/database.h"
#include "service/order_lists.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace service {

class BookingOrderWindow : public QDialog {
    Q_OBJECT
public:
    explicit BookingOrderWindow(QWidget* parent = nullptr);
    ~BookingOrderWindow() override;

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

    // The reservation.
    QGroupBox* 分组框4 = nullptr;
    QDateEdit* 开台日期框 = nullptr;
    QLineEdit* 房桌编辑框 = nullptr;
    QComboBox* 服员组合框 = nullptr;
    QPushButton* 按钮2 = nullptr;  // staff editor
    QTreeWidget* 消费菜品超级列表框 = nullptr;
    QTreeWidget* 消费酒水超级列表框 = nullptr;
    QLineEdit* 编号编辑框 = nullptr;
    QCheckBox* 显示退单项 = nullptr;

    QPushButton* 开台退桌 = nullptr;
    QPushButton* 开台换桌 = nullptr;
    QPushButton* 开台加桌 = nullptr;
    QPushButton* 按钮3 = nullptr;

    std::unique_ptr<platform::Database> 外部数据库;

    // Handlers.
    void handle_created();
    void show_dish_category();
    void show_drink_category();
    // Kind "A" dish, "B" drink.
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
    void change_table();
    void add_table();
    void leave_table();
    void handle_return_click();

    // Private routines of the form.
    // Whether the three action buttons (退席, 换席, 加桌) are disabled.
    void reset_form(bool disable);
    // Shows the reservation named by the seating globals.
    void load_booking();
    // Today's due bookings marked on this window's connection.
    void activate_todays_bookings();

private:
    void place_order(const std::string& kind);
    void set_action_buttons_enabled(bool enabled);
    // Tells the operator, with the window's caption as title.
    void tell(const std::string& text);

    OrderControls controls_;
};

void register_booking_order_windows();

}  // namespace service
