// Activation of today's bookings: a booking leaves its tables free until its
// day and meal period come; activation then marks its main table booked ("K"
// -> "D") and its joined tables joined ("K" -> "A"). It runs on the calling
// window's own connection whenever the main window or the open-table,
// pre-ordering or booking window is created, and on every board refresh.
//
// Both marks require the table to be free, so running activation again, or
// on several workstations at once, marks each table once and never takes a
// table that another seating holds.
#pragma once

#include <string>
#include <vector>

#include "platform/database.h"

class QTreeWidget;

namespace service {

// The hour from which bookings are activated (before it nothing is marked).
inline constexpr int activation_start_hour = 9;

// True when a booking of that date and period is due for activation now:
// dated today, of the current meal period, and the clock at 9 o'clock or
// later. Reads the clock at the call.
bool is_due_for_activation(const std::string& date, const std::string& period);

// Marks the tables of one due booking: main table "K" -> "D", then its free
// joined tables "K" -> "A". No test of date, period or hour.
void mark_booking_tables(platform::Database& db, const std::string& serial, const std::string& main_table,
                         const std::string& date, const std::string& period);

// Every booked ("D") seating, ordered by serial; each due booking has its
// tables marked. The clock is read again for every booking.
void activate_todays_bookings(platform::Database& db);

// One row of the booking window's list (cells 流水号, 席桌, 日期, 午别).
struct ListedBooking {
    std::string serial;
    std::string table;
    std::string date;
    std::string period;
};

// The rows of a booking list, read by the column titles 流水号, 席桌, 日期
// and 午别; a list lacking one of them gives no rows.
std::vector<ListedBooking> listed_bookings(const QTreeWidget* list);

// The booking window's form: the same rule applied to the rows of its list
// instead of a query. Clearing its joined-tables list is the window's part.
void activate_listed_bookings(platform::Database& db, const std::vector<ListedBooking>& bookings);
void activate_listed_bookings(platform::Database& db, const QTreeWidget* list);

// Saving one booking: when it is dated today for the current meal period
// (no hour test), its main table "K" -> "D". True when the table was marked.
bool activate_saved_booking(platform::Database& db, const std::string& serial, const std::string& table,
                            const std::string& date, const std::string& period);

// Adding one join: when the seating is dated today for the current meal
// period (no hour test), the joined table "K" -> "A". True when marked.
bool activate_added_join(platform::Database& db, const std::string& joined_table, const std::string& serial,
                         const std::string& main_table, const std::string& date, const std::string& period);

}  // namespace service
