#include "service/booking_cancellation.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "core/shared_services.h"
#include "platform/ui.h"
#include "service/seating_model.h"

namespace service {

BookingCancel cancel_listed_booking(platform::Database& db, const std::string& serial, const std::string& table,
                                    long long id) {
    return platform::in_one_transaction(db, BookingCancel::cancelled, BookingCancel::failed, [&] {
        // Its dining tables in name order before the seating (the order every
        // write locks them in; an edit of the booking takes the same rows).
        if (!lock_tables_of_seating(db, serial, table)) return BookingCancel::failed;
        // Then the seating: only a row that is still this booking lets the
        // tables and joins of its serial and main table be touched.
        if (!cancel_booking_seating(db, serial, table, id))
            return refused_or_failed(db, BookingCancel::no_longer_booked, BookingCancel::failed);
        // A booking for a later day has marked no table yet: a change that
        // matches nothing is no failure.
        if (transition_failed(db, free_booking_tables(db, serial, table))) return BookingCancel::failed;
        if (transition_failed(db, cancel_preordered_items(db, serial, table))) return BookingCancel::failed;
        if (transition_failed(db, cancel_joins_of_seating(db, serial, table))) return BookingCancel::failed;
        return BookingCancel::cancelled;
    });
}

long long grace_minutes(const std::string& text) {
    // Held within about a century either way so that the deadline stays a
    // valid date-time whatever was typed.
    const double minutes = std::clamp(std::trunc(core::text_to_number(text)), -5.0e7, 5.0e7);
    return static_cast<long long>(minutes);
}

std::optional<QDateTime> booking_deadline(const std::string& date, const std::string& time,
                                          const std::string& grace) {
    const QDate day = QDate::fromString(platform::qs(date).trimmed(), QStringLiteral("yyyy-M-d"));
    const QStringList parts = platform::qs(time).trimmed().split(QLatin1Char(':'));
    if (!day.isValid() || parts.size() != 2) return std::nullopt;
    bool hour_read = false;
    bool minute_read = false;
    const int hour = parts[0].trimmed().toInt(&hour_read);
    const int minute = parts[1].trimmed().toInt(&minute_read);
    const QTime clock_time(hour, minute);
    if (!hour_read || !minute_read || !clock_time.isValid()) return std::nullopt;
    return QDateTime(day, clock_time).addSecs(grace_minutes(grace) * 60);
}

bool is_booking_overdue(const std::string& auto_cancel, const std::string& grace, const std::string& date,
                        const std::string& time, const QDateTime& moment) {
    if (auto_cancel != flag_yes) return false;
    const std::optional<QDateTime> deadline = booking_deadline(date, time, grace);
    if (!deadline) return false;
    const double late_minutes = static_cast<double>(deadline->msecsTo(moment)) / 60000.0;
    return late_minutes > 0.0000001;
}

}  // namespace service
