// "预订席桌": the reception desk's window for reservations. It books a dining
// table for a date and a meal period for a named guest, lists every pending
// booking, loads a listed booking into the form to change its table, date,
// period, time or contact data, cancels bookings by hand and, when it opens,
// those whose guests are overdue, and hands a booking to the windows that
// join tables to it and pre-order for it.
//
// Every status change goes through the seating model (service/seating_model.h);
// the conflict check is_table_taken runs before a table is promised.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "platform/database.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace service {

struct BookingDetails;

class BookingWindow : public QDialog {
    Q_OBJECT
public:
    explicit BookingWindow(QWidget* parent = nullptr);
    ~BookingWindow() override;

    QGroupBox* 分组框1 = nullptr;
    QGroupBox* 分组框2 = nullptr;
    QTreeWidget* 预订席桌超级框 = nullptr;
    QTreeWidget* 就餐加桌超级框 = nullptr;
    QComboBox* 房桌组合框 = nullptr;
    QPushButton* 按钮1 = nullptr;
    QDateEdit* 席桌日期框 = nullptr;
    QComboBox* 午别组合框 = nullptr;
    QLineEdit* 时钟编辑框 = nullptr;
    QLineEdit* 分钟编辑框 = nullptr;
    QLineEdit* 人数编辑框 = nullptr;
    QLineEdit* 姓氏编辑框 = nullptr;
    QLineEdit* 电话编辑框 = nullptr;
    QLineEdit* 备注编辑框 = nullptr;
    QCheckBox* 超时选择框 = nullptr;
    QLineEdit* 超时编辑框 = nullptr;
    QLineEdit* 编号编辑框 = nullptr;
    QPushButton* 确定订座 = nullptr;
    QPushButton* 取消订座 = nullptr;
    QPushButton* 新定订座 = nullptr;
    QPushButton* 订席拼桌 = nullptr;
    QPushButton* 点菜订席 = nullptr;
    QPushButton* 返回按钮 = nullptr;
    std::unique_ptr<platform::Database> 外部数据库;

    void handle_created();
    void confirm_booking();
    void cancel_booking();
    void new_booking();
    void open_add_tables();
    void open_booking_order();
    void open_table_admin();
    void handle_return_click();
    void handle_booking_list_click();
    void handle_booking_list_double_click();

    void reset_form();
    void load_selected_booking();
    void preselect_table();
    // 0-based index of the first row whose cell under the title equals the
    // text exactly; -1 when the text is blank or no row matches.
    int find_row_by_column(QTreeWidget* list, const std::string& title, const std::string& text);
    void activate_todays_bookings();
    void auto_cancel_overdue();

private:
    void fill_table_combo();
    void fill_booking_list();
    void fill_joined_tables(const std::string& serial, const std::string& table);
    // The cell under the title of a booking-list row ("" when none).
    std::string cell(const QTreeWidgetItem* row, const char* title) const;
    // The form's date as "2012-3-5".
    std::string form_date() const;
    // The booking the form holds, under the serial, table, date and period
    // read for the save; a new booking and a change are saved from it alike.
    BookingDetails form_booking(const std::string& serial, const std::string& table, const std::string& date,
                                const std::string& period) const;
    // Saving a change of the listed booking; false when it did not stand.
    bool save_edited_booking(const std::string& serial, const std::string& table, const std::string& date,
                             const std::string& period);
    void tell(const std::string& text);
    // Both lists re-read after a change, the form back to a new booking.
    void refresh_after_change();
};

void register_booking_windows();

}  // namespace service
