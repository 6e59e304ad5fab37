// Program-wide globals. Windows never pass data to each other as arguments:
// the opener writes these before it opens a window and reads or clears them
// after the window has closed.
#pragma once

#include <string>
#include <vector>

class QWidget;
class QTreeWidget;

namespace core {

// One account set: a named database connection.
struct AccountSet {
    std::string name;
    std::string server;
    std::string database;
    std::string user;
    std::string password;
    std::string port;
    std::string type;  // database product 0..7 as text, "-1" when none chosen
    int number = 0;    // 1, 2, ... in listing order; never stored

    void clear() { *this = AccountSet{}; }
};

// Account sets.
inline std::vector<AccountSet> login_account_sets;
inline AccountSet login_account_set_scratch;
inline std::vector<AccountSet> config_account_sets;
inline AccountSet config_account_set_scratch;
inline int current_database_type = 0;
inline std::string current_database_name;

// The logged-in operator.
inline std::string current_user_type;
inline std::string current_user_name;
inline std::string current_user_number;

// Front-of-house hand-over.
inline std::string current_table;
inline std::string seating_serial;
inline std::string seating_table;
inline std::string seating_date;
inline std::string seating_period;
inline int seating_is_saved = 0;
inline int checkout_done = 0;
inline int booking_editing = 0;
inline std::string room_fee;
inline std::string napkin_fee;
inline std::string condiment_fee;
inline std::string takeaway_amount;
inline std::string seating_waiter;
inline std::string amount_due;
inline std::string amount_paid;
inline std::string change_amount;
inline int payment_accepted = 0;
inline int payment_initialising = 0;
inline std::string member_card_number;
inline std::string member_card_balance;
inline std::string stored_value_payment;
inline std::string voucher_payment;
inline std::string bank_card_payment;
// What the checkout's end tells about the receipt (where its file went, or
// that it was not printed); "" when it went to a printer.
inline std::string receipt_notice;

// The report hand-over.
inline std::string report_title;
inline std::string report_subtitle;
inline QWidget* report_source_window = nullptr;
inline QTreeWidget* report_source_grid = nullptr;

// Edit modes of the catalogue editors (0 new record, 1 editing the loaded row).
inline int table_edit_mode = 0;
inline int dish_edit_mode = 0;
inline int staff_edit_mode = 0;
inline int member_edit_mode = 0;
inline int units_edit_mode = 0;
inline int drink_edit_mode = 0;
inline int user_type_edit_mode = 0;
inline int user_edit_mode = 0;
inline int post_edit_mode = 0;
inline int dish_category_edit_mode = 0;
inline int expense_category_edit_mode = 0;
inline int drink_category_edit_mode = 0;
inline int member_grade_edit_mode = 0;
inline int member_category_edit_mode = 0;

// Both account-set lists empty, both buffers cleared, everything else 0 or "".
void init_globals();
// Releases the lists, the buffers and every text global.
void free_globals();

// The seating parameters a window opened next works on (serial, main
// table, date and meal period), and their clearing once it has closed.
void hand_over_seating(std::string serial, std::string table, std::string date, std::string period);
void clear_seating_hand_over();

}  // namespace core
