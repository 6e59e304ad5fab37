// The front-of-house writes that two workstations can race on, as plain
// functions of the connection they run on: taking a table for a booking or a
// join, and placing an order on a seating. The windows call them and tell
// the operator what came of it; nothing here shows a window.
//
// Each runs in one transaction of its own and locks the row it depends on
// before it checks it: the dining table before the conflict check, the
// seating before an item is added; rows of several kinds in the one lock
// order of seating_model.h (dining tables by name, then the seating, ...).
// Of two workstations acting at the same moment the second waits for the
// first and then sees what it wrote. A claim of a dining table whose row no
// longer exists (deleted elsewhere) is refused as table_gone.
#pragma once

#include <string>
#include <vector>

#include "platform/database.h"
#include "service/seating_model.h"

namespace service {

// What came of a write that claims a table or a seating.
enum class Claim {
    done,           // written and committed
    table_taken,    // the table is held at that date and meal period (nothing written)
    seating_ended,  // the seating was settled, left or cancelled elsewhere (nothing written)
    table_gone,     // the dining table no longer exists (deleted elsewhere; nothing written)
    failed,         // a statement failed: nothing written
};

// Saving a new booking: with the table's row locked, the table must not be
// taken at the booking's date and meal period (is_table_taken); then the
// booking row "D" is inserted.
Claim save_new_booking(Database& db, const BookingDetails& booking);

// A joined table of an edited booking as its join list shows it.
struct ListedJoin {
    std::string table;
    std::string date;
    std::string period;
    long long id = 0;
};
struct BookingEdit {
    Claim claim = Claim::failed;       // seating_ended: no longer this booking
    std::vector<std::string> dropped;  // joined tables given up (taken at the new sitting)
};
// Saving an edited booking (the listed row ID under its old serial and
// table, booked for old_date and old_period). With the new table's row
// locked, the table must not be taken at the new date and meal period unless
// the booking keeps its table, date and period. Then, the booking row first
// (only while it is still this booking), its booked main table is freed, its
// joined tables, pre-ordered items and joins follow it; a joined table that
// is taken at a new date or meal period (its row locked before the check) is
// dropped instead. Tables stay marked only for the sitting they are booked
// for. All of it stands or falls together.
BookingEdit save_edited_booking(Database& db, const std::string& old_serial, const std::string& old_table, long long id,
                                const std::string& old_date, const std::string& old_period,
                                const BookingDetails& booking, const std::vector<ListedJoin>& joins);

// Joining a table to a seating at its date and meal period: with the joined
// table's row locked, the table must not be taken then; then the active join
// row is inserted.
Claim join_table(Database& db, const std::string& serial, const std::string& main_table,
                 const std::string& joined_table, const std::string& date, const std::string& period);

// Changing the table of a reservation (pre-ordering window). With the
// reservation's row locked (it must still be live), and then the new
// table's, the new table must not be taken at the reservation's date and
// meal period. A reservation active now hands its table's status ("D", or
// "O" once served) on to the new table, which must be free, and frees the
// old one; one for a later sitting holds no table yet, and the new table
// must merely be free. Then the reservation, its joined tables, items and
// joins move to the new table. All of it stands or falls together.
struct TableChange {
    enum Result { moved, seating_ended, table_taken, table_not_free, failed } result = failed;
    std::string date;    // the reservation's date, for table_taken
    std::string period;  // its meal period
};
TableChange change_booking_table(Database& db, const std::string& serial, const std::string& old_table,
                                 const std::string& new_table);

// Changing the table of a seating at the table now (open-table window): as
// change_booking_table, but the seating must still hold its table ("D" or
// "O"), else it was settled, left or moved elsewhere (seating_ended); the new
// table must be free and not taken at the seating's date and meal period.
TableChange change_seating_table(Database& db, const std::string& serial, const std::string& old_table,
                                 const std::string& new_table);

// An order at the table (open-table window). The first order of a new
// seating takes the free table ("O") and inserts the walk-in seating; a later
// order makes the live seating "O" with the waiter (which locks its row) and
// its table "O" while free or held by it. Then the seating's items become
// "O" and the item is inserted. A settlement locks the seating's row first
// too, so the item is either refused or billed by it.
Claim place_table_order(Database& db, const OrderItem& item, bool new_seating);

// A pre-order for a reservation (pre-ordering window): only a live
// reservation takes the waiter and the pre-ordered item.
Claim place_preorder(Database& db, const OrderItem& item);

}  // namespace service
