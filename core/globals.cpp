#include "core/globals.h"

#include <utility>

namespace core {

void init_globals() {
    login_account_sets.clear();
    login_account_set_scratch.clear();
    config_account_sets.clear();
    config_account_set_scratch.clear();
    current_database_type = 0;
    for (std::string* text : {&current_database_name, &current_user_type, &current_user_name, &current_user_number,
                              &current_table, &seating_serial, &seating_table, &seating_date, &seating_period,
                              &room_fee, &napkin_fee, &condiment_fee, &takeaway_amount, &seating_waiter,
                              &amount_due, &amount_paid, &change_amount, &member_card_number,
                              &member_card_balance, &stored_value_payment, &voucher_payment, &bank_card_payment, &receipt_notice,
                              &report_title, &report_subtitle})
        text->clear();
    for (int* flag : {&seating_is_saved, &checkout_done, &booking_editing, &payment_accepted,
                      &payment_initialising, &table_edit_mode, &dish_edit_mode, &staff_edit_mode,
                      &member_edit_mode, &units_edit_mode, &drink_edit_mode, &user_type_edit_mode,
                      &user_edit_mode, &post_edit_mode, &dish_category_edit_mode, &expense_category_edit_mode,
                      &drink_category_edit_mode, &member_grade_edit_mode, &member_category_edit_mode})
        *flag = 0;
    report_source_window = nullptr;
    report_source_grid = nullptr;
}

void hand_over_seating(std::string serial, std::string table, std::string date, std::string period) {
    seating_serial = std::move(serial);
    seating_table = std::move(table);
    seating_date = std::move(date);
    seating_period = std::move(period);
}

void clear_seating_hand_over() { hand_over_seating({}, {}, {}, {}); }

void free_globals() {
    init_globals();
    // Clearing keeps the capacity, so shrink_to_fit asks for it back.
    login_account_sets.shrink_to_fit();
    config_account_sets.shrink_to_fit();
}

}  // namespace core
