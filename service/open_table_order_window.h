// The open-table window (开台点菜): a booked or open table is picked, or a new
// seating is started on a free table; dishes and drinks are ordered onto the
// seating and returned; the extra fees are recorded; the seating is left,
// moved to another table, joined to more tables or handed to checkout.
//
// The form holds at most one seating: its serial (编号编辑框), main table
// (房桌编辑框), date (开台日期框), waiter and fees. core::seating_is_saved is 0
// while the form holds a new seating whose row does not exist yet.
#pragma once

#include <QDialog>
#include <string>

#include "service/order_lists.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace service {

// The ordering panel (its controls, the connection 外部数据库 and the handlers
// of ordering and returns) is OrderingPanel's; the window adds the table
// lists, the fees and the seating's actions.
class OpenTableOrderWindow : public QDialog, public OrderingPanel {
    Q_OBJECT
public:
    explicit OpenTableOrderWindow(QWidget* parent = nullptr);
    ~OpenTableOrderWindow() override;

    // The tables.
    QGroupBox* 分组框1 = nullptr;
    QTreeWidget* 房桌超级框 = nullptr;  // tables in use ("D" or "O")
    QComboBox* 房桌组合框 = nullptr;     // free tables ("K")
    QPushButton* 按钮1 = nullptr;        // table editor

    // The seating's fees.
    QGroupBox* 分组框5 = nullptr;
    QLineEdit* 雅室编辑框 = nullptr;
    QLineEdit* 纸巾编辑框 = nullptr;
    QLineEdit* 味碟编辑框 = nullptr;
    QLineEdit* 外卖编辑框 = nullptr;

    QPushButton* 开台退桌 = nullptr;
    QPushButton* 开台换桌 = nullptr;
    QPushButton* 开台加桌 = nullptr;
    QPushButton* 结账按钮 = nullptr;
    QPushButton* 按钮3 = nullptr;

    // Handlers of the seating life cycle.
    void handle_created();
    void reset_form(int combo_index, bool disable);
    void preselect_table();
    void start_new_seating();
    void load_seating();
    void leave_table();
    void change_table();
    void add_table();
    void open_table_admin();
    void checkout();
    void handle_return_click();

private:
    void fill_free_tables();
    void fill_tables_in_use();
    void refill_table_lists();
    void set_action_buttons_enabled(bool enabled);
    bool make_table_row_current(const std::string& table);
    void place_order(const std::string& kind) override;
    // Opens the checkout window (connected to the checkout module by name).
    void open_checkout_window();
    // After a refused order: the lists show the tables as they now stand.
    void show_changed_seating(const std::string& text);

    std::string serial_text() const { return controls_.serial_text(); }
    std::string table_text() const { return controls_.table_text(); }
    std::string date_text() const { return controls_.date_text(); }
    std::string waiter_text() const { return controls_.waiter_text(); }

    // Set while the program refills the table list, so that the row changes
    // of a refill do not load a seating.
    bool refilling_tables_ = false;
};

void register_open_table_order_windows();

}  // namespace service
