/*
 * Marks the tables of bookings whose day and meal period have come. Bookings come either from a
 * query or from the rows of a list widget; both are turned into ListedBooking rows and pass
 * through one loop that tests each against the clock. Two further functions handle a single saved
 * booking or added join, with a test of the sitting but not of the hour. No state is kept between
 * calls.
 */
#include "service/booking_activation.h"

#include <QTreeWidget>

#include "core/shared_services.h"
#include "platform/ui.h"
#include "service/seating_model.h"

namespace service {

// The date is compared as text, so a stored date has to be spelled exactly as today_text() writes
// it.
bool is_due_for_activation(const std::string& date, const std::string& period) {
    // Each test reads the clock afresh, as a run may cross 13:00 or 9:00.
    if (date != today_text()) return false;
    if (period != current_meal_period()) return false;
    // Whole hours are compared: at 8:59 the hour is 8 and the test fails, at 9:00 it is 9 and
    // passes.
    return platform::now().time().hour() >= activation_start_hour;
}

void mark_booking_tables(platform::Database& db, const std::string& serial, const std::string& main_table,
                         const std::string& date, const std::string& period) {
    // The result is not tested, so a main table marked by an earlier run does not keep the joined
    // tables from being marked.
    mark_table_booked(db, main_table, serial);
    mark_joined_tables_of_booking(db, serial, main_table, date, period);
}

void activate_todays_bookings(platform::Database& db) {
    // The bookings are read completely before the first update, so that no
    // record set stays open on the connection while it writes.
    std::vector<ListedBooking> bookings;
    auto rs = db.query(
        "select [ID],[AUTOCAN],[CMINUTE],[SERIALNUM],[CATEGORY],[BODATE],[NOONCAT] from list_booking_desk "
        "where [STATUS]=? order by [SERIALNUM];",
        {seating_booked});
    while (!rs->is_after_last()) {
        // The braces fill ListedBooking by position: serial, table, date, period. All four are
        // strings, so a swapped pair would compile unnoticed.
        bookings.push_back({rs->read_field("SERIALNUM").text(), rs->read_field("CATEGORY").text(),
                            rs->read_field("BODATE").text(), rs->read_field("NOONCAT").text()});
        rs->move_next();
    }
    rs->close_recordset();
    activate_listed_bookings(db, bookings);
}

std::vector<ListedBooking> listed_bookings(const QTreeWidget* list) {
    std::vector<ListedBooking> rows;
    if (list == nullptr) return rows;
    const int serial = core::find_grid_column(list, "流水号");
    const int table = core::find_grid_column(list, "席桌");
    const int date = core::find_grid_column(list, "日期");
    const int period = core::find_grid_column(list, "午别");
    // A negative index means that the title was not found. Returning no rows keeps a partly
    // readable list from activating anything.
    if (serial < 0 || table < 0 || date < 0 || period < 0) return rows;
    const int count = list->topLevelItemCount();
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        rows.push_back({platform::ss(item->text(serial)), platform::ss(item->text(table)),
                        platform::ss(item->text(date)), platform::ss(item->text(period))});
    }
    return rows;
}

void activate_listed_bookings(platform::Database& db, const std::vector<ListedBooking>& bookings) {
    for (const auto& booking : bookings) {
        if (is_due_for_activation(booking.date, booking.period))
            mark_booking_tables(db, booking.serial, booking.table, booking.date, booking.period);
        // Lets the interface react during a long run. Handlers may run here, so the loop must not
        // depend on widgets that they can change.
        platform::process_events();
    }
}

void activate_listed_bookings(platform::Database& db, const QTreeWidget* list) {
    // The rows are copied out of the widget before the loop starts, so the list may be refilled
    // while events are processed.
    activate_listed_bookings(db, listed_bookings(list));
}

bool activate_saved_booking(platform::Database& db, const std::string& serial, const std::string& table,
                            const std::string& date, const std::string& period) {
    // False means either another sitting, where nothing is touched, or a table that could not be
    // marked; the caller cannot tell the two apart.
    if (!is_current_sitting(date, period)) return false;
    return mark_table_booked(db, table, serial);
}

bool activate_added_join(platform::Database& db, const std::string& joined_table, const std::string& serial,
                         const std::string& main_table, const std::string& date, const std::string& period) {
    // A join for a later sitting is left unmarked here; mark_booking_tables deals with it once the
    // booking is due.
    if (!is_current_sitting(date, period)) return false;
    return join_table_to(db, joined_table, serial, main_table);
}

}  // namespace service
