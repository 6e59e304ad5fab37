// Cancelling a booking, by hand or automatically when the guest is overdue.
//
// A cancellation frees the tables the booking holds, and marks the seating,
// its pre-ordered items and its joined tables cancelled ("T"). It works from
// a row of the booking window's list (serial, main table, the row's ID): the
// seating's own guarded change ("D" -> "T" for exactly that row) runs first
// and decides whether anything else may change, so a booking that another
// workstation has meanwhile opened, moved or cancelled keeps its tables and
// joins. The four changes run in one transaction: either all stand or none.
#pragma once

#include <QDateTime>
#include <optional>
#include <string>

#include "platform/database.h"

namespace service {

enum class BookingCancel {
    cancelled,         // the booking and everything it held are cancelled
    no_longer_booked,  // the listed row is no longer a booking: nothing changed
    failed,            // a statement failed: nothing changed
};

// The four changes for the listed booking: the seating "D" -> "T", its
// tables freed (main table while "D" with this serial, tables joined to it),
// its pre-ordered items "T" with zero quantity and amounts, its active joins
// "T".
BookingCancel cancel_listed_booking(platform::Database& db, const std::string& serial, const std::string& table,
                                    long long id);

// Grace minutes of a CMINUTE text: read leniently (empty or unparsable
// counts 0) and truncated toward zero ("10.9" gives 10).
long long grace_minutes(const std::string& text);

// The moment after which a booking counts as overdue: its date ("2012-3-5")
// and booked time ("18:30") plus the grace minutes. nullopt when date and
// time do not form a date-time.
std::optional<QDateTime> booking_deadline(const std::string& date, const std::string& time,
                                          const std::string& grace);

// True when the booking asked for the automatic cancel (AUTOCAN exactly "Y")
// and the moment is later than its deadline by more than 0.0000001 minutes.
// A booking whose date and time cannot be read is never overdue.
bool is_booking_overdue(const std::string& auto_cancel, const std::string& grace, const std::string& date,
                        const std::string& time, const QDateTime& moment);

}  // namespace service
