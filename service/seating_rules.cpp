#include "service/seating_rules.h"

#include <functional>

#include "core/shared_services.h"
#include "service/booking_activation.h"

namespace service {

namespace {

using platform::in_one_transaction;

template <typename Steps>
Claim in_one_transaction(Database& db, const Steps& steps) {
    return in_one_transaction(db, Claim::done, Claim::failed, steps);
}

Claim refused(Database& db, Claim why) { return refused_or_failed(db, why, Claim::failed); }

// The table is locked before the conflict check, so that two desks taking
// it for one sitting check one after the other: the second sees the first
// one's booking or join.
Claim claim_free_table(Database& db, const std::string& table, const std::string& date, const std::string& period,
                       const std::function<bool()>& insert) {
    // A table deleted on another workstation has no row to lock: nothing
    // would keep a second claim of it from being written as well.
    if (!lock_dining_table(db, table)) return refused(db, Claim::table_gone);
    if (is_table_taken(db, table, date, period)) return Claim::table_taken;
    return insert() ? Claim::done : Claim::failed;
}

}  // namespace

Claim save_new_booking(Database& db, const BookingDetails& booking) {
    return in_one_transaction(db, [&] {
        return claim_free_table(db, booking.table, booking.date, booking.period,
                                [&] { return insert_booking(db, booking); });
    });
}

BookingEdit save_edited_booking(Database& db, const std::string& old_serial, const std::string& old_table, long long id,
                                const std::string& old_date, const std::string& old_period, const BookingDetails& b,
                                const std::vector<ListedJoin>& joins) {
    BookingEdit edit;
    edit.claim = in_one_transaction(db, [&] {
        edit.dropped.clear();
        // Every dining table the edit may change, in name order, before the
        // booking row: the new table (which must still exist), the old one and
        // the joined ones.
        std::vector<std::string> tables = {b.table, old_table};
        for (const ListedJoin& join : joins) tables.push_back(join.table);
        const auto locked = lock_tables_of_seating(db, old_serial, old_table, tables);
        if (!locked) return Claim::failed;
        if (!locked->count(b.table)) return Claim::table_gone;
        const bool keeps_sitting = b.table == old_table && b.date == old_date && b.period == old_period;
        if (!keeps_sitting && is_table_taken(db, b.table, b.date, b.period)) return Claim::table_taken;
        // The booking row first: only while it is still this booking may the
        // tables, items and joins of its old serial and table follow it.
        if (!update_booking(db, old_serial, old_table, id, b)) return refused(db, Claim::seating_ended);
        if (transition_failed(db, free_booked_table(db, old_table, old_serial))) return Claim::failed;
        if (transition_failed(db, repoint_joined_tables(db, old_serial, old_table, b.serial, b.table)))
            return Claim::failed;
        if (transition_failed(db,
                              move_preordered_items_to_booking(db, old_serial, old_table, b.serial, b.table, b.date)))
            return Claim::failed;
        for (const ListedJoin& join : joins) {
            bool collides = false;
            if (b.date != join.date || b.period != join.period)
                collides = is_table_taken(db, join.table, b.date, b.period);  // its row locked above
            if (collides) {
                if (transition_failed(db, cancel_join(db, old_serial, old_table, join.table, join.id)))
                    return Claim::failed;
                if (transition_failed(db, free_joined_table(db, join.table, b.serial, b.table))) return Claim::failed;
                edit.dropped.push_back(join.table);
            } else if (transition_failed(db, move_join_to_booking(db, old_serial, old_table, join.table, b.serial,
                                                                  b.table, b.date, b.period))) {
                return Claim::failed;
            }
        }
        // Tables stay marked only for the sitting they are booked for:
        // joined tables marked for today do not stay joined when the booking
        // moves to another date or meal period (its main table was freed
        // above).
        if (!is_current_sitting(b.date, b.period) && transition_failed(db, free_booking_tables(db, b.serial, b.table)))
            return Claim::failed;
        return Claim::done;
    });
    if (edit.claim != Claim::done) edit.dropped.clear();
    return edit;
}

Claim join_table(Database& db, const std::string& serial, const std::string& main_table,
                 const std::string& joined_table, const std::string& date, const std::string& period) {
    return in_one_transaction(db, [&] {
        // The joined table first, then the seating, in the lock order. A
        // seating settled, left or cancelled elsewhere takes no further
        // table: nothing would ever free a table joined to it. (A booking
        // still being entered has no row yet and takes its joins as before.)
        if (!lock_dining_table(db, joined_table)) return refused(db, Claim::table_gone);
        if (!lock_live_seating(db, serial, main_table) &&
            core::rows_exist(db, seatings, "[SERIALNUM]=? and [CATEGORY]=?", {serial, main_table}))
            return refused(db, Claim::seating_ended);
        if (is_table_taken(db, joined_table, date, period)) return Claim::table_taken;
        if (!insert_join(db, serial, main_table, joined_table, date, period)) return Claim::failed;
        // A seating of the current sitting holds its joined table at once,
        // in the same transaction, so that no settlement of the seating can
        // come between the join and the table's mark.
        activate_added_join(db, joined_table, serial, main_table, date, period);
        return Claim::done;
    });
}

namespace {

// Moves a live seating to another table: a reservation (a later sitting
// holds no table yet) or, with must_hold_table, a seating at the table now,
// which must still hold its table.
TableChange move_live_seating(Database& db, const std::string& serial, const std::string& old_table,
                              const std::string& new_table, bool must_hold_table) {
    using Result = TableChange::Result;
    TableChange change;
    auto refused_as = [&](Result why) { return refused_or_failed(db, why, TableChange::failed); };
    change.result = in_one_transaction(db, TableChange::moved, TableChange::failed, [&]() -> Result {
        // The tables first (old, new and joined, in name order), then the
        // seating.
        if (!lock_tables_of_seating(db, serial, old_table, {new_table})) return TableChange::failed;
        if (!lock_live_seating(db, serial, old_table)) return refused_as(TableChange::seating_ended);
        auto rs = db.query(
            "select [BODATE],[NOONCAT] from list_booking_desk where [SERIALNUM]=? and [CATEGORY]=? and "
            "[STATUS] in (?,?);",
            {serial, old_table, seating_booked, seating_open});
        if (rs->failed()) return TableChange::failed;
        change.date = rs->read_field("BODATE").text();
        change.period = rs->read_field("NOONCAT").text();
        rs->close_recordset();
        if (is_table_taken(db, new_table, change.date, change.period)) return TableChange::table_taken;

        // A reservation active now holds its table ("D", or "O" once served)
        // and hands that status on; one for a later sitting holds no table
        // yet, so the new table stays free until activation and the old
        // table, free or held by another seating, is not this reservation's
        // to free.
        const std::string old_status = held_table_status(db, old_table, serial);
        if (old_status.empty() && must_hold_table) return TableChange::seating_ended;
        if (!old_status.empty()) {
            if (!take_free_table(db, new_table, serial, old_status)) return refused_as(TableChange::table_not_free);
        } else if (!core::rows_exist(db, dining_tables, "[CATEGORY]=? and [STATUS]=?", {new_table, table_free})) {
            return TableChange::table_not_free;
        }
        if (!move_seating_to_table(db, serial, old_table, new_table)) return refused_as(TableChange::seating_ended);
        if (!old_status.empty() && transition_failed(db, free_table(db, old_table, serial))) return TableChange::failed;
        if (transition_failed(db, move_joined_tables_to(db, serial, old_table, new_table))) return TableChange::failed;
        if (transition_failed(db, move_items_to_table(db, serial, old_table, new_table))) return TableChange::failed;
        if (transition_failed(db, move_joins_to_table(db, serial, old_table, new_table))) return TableChange::failed;
        return TableChange::moved;
    });
    return change;
}

}  // namespace

TableChange change_booking_table(Database& db, const std::string& serial, const std::string& old_table,
                                 const std::string& new_table) {
    return move_live_seating(db, serial, old_table, new_table, false);
}

TableChange change_seating_table(Database& db, const std::string& serial, const std::string& old_table,
                                 const std::string& new_table) {
    return move_live_seating(db, serial, old_table, new_table, true);
}

Claim place_table_order(Database& db, const OrderItem& item, bool new_seating) {
    return in_one_transaction(db, [&] {
        if (new_seating) {
            // The free table is taken first: of two tills opening it, the
            // second finds it taken.
            if (!take_free_table(db, item.table, item.serial, table_in_use)) return refused(db, Claim::table_taken);
            if (!insert_walk_in_seating(db, item.serial, item.table, item.date, item.waiter)) return Claim::failed;
        } else {
            // The table's row (lock order: tables before seatings), then the
            // seating's: it stays locked until the item is in,
            // so a settlement on another till either comes before (and the
            // seating is no longer live here) or after (and bills the item).
            if (!lock_dining_table(db, item.table) && !db.last_error().empty()) return Claim::failed;
            if (!mark_seating_open(db, item.serial, item.table, item.waiter)) return refused(db, Claim::seating_ended);
            if (!mark_table_in_use(db, item.table, item.serial)) return refused(db, Claim::table_taken);
        }
        if (!mark_items_ordered(db, item.serial, item.table) && !db.last_error().empty()) return Claim::failed;
        return insert_order_item(db, item) ? Claim::done : Claim::failed;
    });
}

Claim place_preorder(Database& db, const OrderItem& item) {
    return in_one_transaction(db, [&] {
        // The reservation's row stays locked until the item is in, as for
        // an order at the table.
        if (!set_seating_waiter(db, item.serial, item.table, item.waiter)) return refused(db, Claim::seating_ended);
        return insert_order_item(db, item) ? Claim::done : Claim::failed;
    });
}

}  // namespace service
