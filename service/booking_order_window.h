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
#include <string>

#include "service/order_lists.h"

class QPushButton;

namespace service {

// The ordering panel (its controls, the connection 外部数据库 and the handlers
// of ordering and returns) is OrderingPanel's; the window adds the
// reservation's actions.
class BookingOrderWindow : public QDialog, public OrderingPanel {
    Q_OBJECT
public:
    explicit BookingOrderWindow(QWidget* parent = nullptr);
    ~BookingOrderWindow() override;

    QPushButton* 开台退桌 = nullptr;
    QPushButton* 开台换桌 = nullptr;
    QPushButton* 开台加桌 = nullptr;
    QPushButton* 按钮3 = nullptr;

    // Handlers.
    void handle_created();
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
    void place_order(const std::string& kind) override;
    void set_action_buttons_enabled(bool enabled);
    // Tells the operator, with the window's caption as title.
    void tell(const std::string& text);
};

void register_booking_order_windows();

}  // namespace service
