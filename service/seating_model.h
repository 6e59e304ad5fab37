// The seating and table status model shared by every front-of-house window.
//
// Four tables carry the service: the dining tables with their live status
// (list_xedesk_cate), the seatings (list_booking_desk), the tables joined to a
// seating (list_booking_desk_add) and the ordered items
// (list_booking_desk_grd). Several workstations share them; the one-letter
// status columns coordinate them.
//
// Every change of a status is one single update whose condition (its guard)
// names the status the row must still have, so a change that another
// workstation made in between is never undone: the guard simply no longer
// matches and nothing changes. Each transition below returns whether it took
// effect (at least one row changed); a failed statement gives false. Every
// update also stamps MODIFIEDER and MODIFIETIME with the operator's name and
// the clock. Windows perform status changes only through these functions.
// Where a check and the writes after it must not be overtaken by another
// workstation, the caller runs them in one transaction and locks the rows
// first (see the row locks below and seating_rules.h).
//
// A seating is identified by its serial (SERIALNUM) together with its main
// table (CATEGORY of list_booking_desk); every statement on its rows names
// both.
#pragma once

#include <QDateTime>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/database.h"

class QWidget;

namespace service {

using platform::Database;

// ---------------------------------------------------------------- tables

inline constexpr char dining_tables[] = "list_xedesk_cate";
inline constexpr char seatings[] = "list_booking_desk";
inline constexpr char joined_tables[] = "list_booking_desk_add";
inline constexpr char order_items[] = "list_booking_desk_grd";

// ---------------------------------------------------------------- letters

// Dining table (list_xedesk_cate.STATUS).
inline constexpr char table_free[] = "K";
inline constexpr char table_booked[] = "D";  // booked for the current meal period
inline constexpr char table_in_use[] = "O";
inline constexpr char table_joined[] = "A";  // joined to another table's seating

// Seating (list_booking_desk.STATUS).
inline constexpr char seating_booked[] = "D";
inline constexpr char seating_open[] = "O";
inline constexpr char seating_cancelled[] = "T";  // cancelled or left
inline constexpr char seating_settled[] = "W";

// Joined table (list_booking_desk_add.STATUS).
inline constexpr char join_active[] = "A";
inline constexpr char join_cancelled[] = "T";
inline constexpr char join_settled[] = "W";

// Ordered item (list_booking_desk_grd.STATUS).
inline constexpr char item_ordered[] = "O";
inline constexpr char item_preordered[] = "D";
inline constexpr char item_cancelled[] = "T";
inline constexpr char item_settled[] = "W";

// Item kind (list_booking_desk_grd.BILLINGVAR).
inline constexpr char kind_dish[] = "A";
inline constexpr char kind_drink[] = "B";

// Flags (AUTOCAN, CHECKOUT, BILLINGTYPE).
inline constexpr char flag_yes[] = "Y";
inline constexpr char flag_no[] = "N";

// Meal periods (NOONCAT).
inline constexpr char period_noon[] = "中午";
inline constexpr char period_evening[] = "晚上";

// ---------------------------------------------------------------- text forms

// Serial number: the 12-digit record number (core::make_serial_number).
// Date: unpadded year-month-day, "2012-3-5" (core::format_shifted_date).
// Booked time: hour and minute unpadded, joined by ":" ("9:5", "18:30").
std::string booked_time_text(const QDateTime& moment);
// Today's date text from the clock.
std::string today_text();

// "晚上" when the hour (0-23) is above 12, otherwise "中午".
std::string meal_period_at_hour(int hour);
// The meal period of the clock at the moment of the call.
std::string current_meal_period();
// True when the date text is today and the period is the current one.
bool is_current_sitting(const std::string& date, const std::string& period);

// ---------------------------------------------------------------- conflict check

// True when the table is the main table of a booked or open seating at that
// date and meal period, or is actively joined to a seating at that date and
// meal period. The live status of the dining table is not consulted.
bool is_table_taken(Database& db, const std::string& table, const std::string& date, const std::string& period);
// "您好，席桌[" + table + "]在" + date + period + "不为空置状态，请核对后再继续，谢谢！"
std::string table_taken_message(const std::string& table, const std::string& date, const std::string& period);
// "您好，席桌[" + table + "]已不存在（可能已在其他位置删除），请核对后再继续，谢谢！"
std::string table_gone_message(const std::string& table);
// Shows that message (information icon, OK) with the calling window's caption.
void show_table_taken(QWidget* parent, const std::string& title, const std::string& table,
                      const std::string& date, const std::string& period);

// A transition that changed no row without an error found nothing to do (its
// guard did not match); one with an error failed. True for the failure.
bool transition_failed(Database& db, bool took_effect);
// What a guarded step that changed no row comes to: why (its guard did not
// match), unless its statement failed.
template <typename Result>
Result refused_or_failed(Database& db, Result why, Result failed) {
    return db.last_error().empty() ? why : failed;
}

// ---------------------------------------------------------------- row locks

// Inside a transaction, an update that changes nothing locks the rows it
// matches until the transaction ends: another workstation that locks or
// updates the same rows waits, and then sees what this transaction wrote.
// Writes that check first and write then (a table's conflict check and the
// booking or join, a seating's items and their settlement) take the lock
// before the check.

// The one order in which every write locks the rows it changes, so that two
// writes that share rows never wait for each other crosswise: the dining
// tables first, by name (byte order of the name texts); then the seating;
// then its items; then the stock rows, in the order of their category and
// name; then the member rows. A write takes the rows of a kind it needs
// before it takes any row of a later kind.

// Locks the dining table's row. False when no row has that name (nothing
// locked, last_error empty: the table was deleted) or the statement failed.
bool lock_dining_table(Database& db, const std::string& table);
// Locks the dining tables' rows one by one in name order (each name once).
// nullopt when a statement failed; otherwise the names that have a row.
std::optional<std::set<std::string>> lock_dining_tables(Database& db, std::vector<std::string> tables);
// Locks, in name order, the seating's main table, every table joined to it
// ("A" with its serial and main table) and the further tables named. As
// lock_dining_tables.
std::optional<std::set<std::string>> lock_tables_of_seating(Database& db, const std::string& serial,
                                                            const std::string& main_table,
                                                            std::vector<std::string> further = {});
// Locks the seating's row while it is live ("D" or "O"). False when it is
// not live (nothing locked) or the statement failed (last_error set).
bool lock_live_seating(Database& db, const std::string& serial, const std::string& table);
// Locks the seating's unsettled items. False only when the statement failed.
bool lock_unsettled_items(Database& db, const std::string& serial, const std::string& table);

// ---------------------------------------------------------------- dining tables

// "K" -> "D" with the booking's serial (activation, saving a booking of the
// current sitting). Guard: the table is free.
bool mark_table_booked(Database& db, const std::string& table, const std::string& serial);
// "K" -> "A" for every free table that is actively joined to the booking at its
// date and meal period (activation); one statement over both tables.
bool mark_joined_tables_of_booking(Database& db, const std::string& serial, const std::string& main_table,
                                   const std::string& date, const std::string& period);
// "K" -> "A" pointing at the seating's serial and main table (the join
// window). Guard: the table is free.
bool join_table_to(Database& db, const std::string& joined_table, const std::string& serial,
                   const std::string& main_table);
// -> "O" with the seating's serial (every order at the table). Guard: the
// table is free, or already booked or in use for this very serial; a table
// held by another seating or joined to one is never taken over.
bool mark_table_in_use(Database& db, const std::string& table, const std::string& serial);
// Frees the seating's main table ("D" or "O" with this serial) and every table
// joined to it ("A" with this serial and main table): settlement, leaving.
bool free_seating_tables(Database& db, const std::string& serial, const std::string& main_table);
// Frees the booking's main table only while it is "D" with this serial, and its
// joined tables: cancelling a booking (by hand or automatically).
bool free_booking_tables(Database& db, const std::string& serial, const std::string& main_table);
// "D" -> "K": the old table of an edited booking, while booked for its old
// serial.
bool free_booked_table(Database& db, const std::string& table, const std::string& serial);
// "A" tables of the old serial and main table follow an edited booking to its
// new serial and main table.
bool repoint_joined_tables(Database& db, const std::string& old_serial, const std::string& old_main_table,
                           const std::string& new_serial, const std::string& new_main_table);
// "A" -> "K": one joined table, only while joined to this seating (a join
// deleted or dropped).
bool free_joined_table(Database& db, const std::string& joined_table, const std::string& serial,
                       const std::string& main_table);
// "D" or "O" -> "K": the old table of a table change, while it holds the serial.
bool free_table(Database& db, const std::string& table, const std::string& serial);
// "A" tables of the seating point at its new main table (table change).
bool move_joined_tables_to(Database& db, const std::string& serial, const std::string& old_main_table,
                           const std::string& new_main_table);
// "K" -> status ("D" or "O") with the serial: the new table of a table change.
// Any other status is refused without a statement (false).
bool take_free_table(Database& db, const std::string& table, const std::string& serial, const std::string& status);
// The status ("D" or "O") of the table while it holds the serial as a main
// table; "" otherwise. Read before a table change frees the old table: a
// table no longer held by the seating hands on no status.
std::string held_table_status(Database& db, const std::string& table, const std::string& serial);

// ---------------------------------------------------------------- seatings

struct BookingDetails {
    std::string serial;
    std::string table;
    std::string date;           // "2012-3-5"
    std::string period;         // "中午" / "晚上"
    std::string time;           // "18:30"
    std::string guests;         // MANNUM, as typed
    std::string surname;        // LANAME
    std::string phone;
    std::string auto_cancel;    // "Y" / "N"
    std::string grace_minutes;  // CMINUTE, as typed
    std::string remark;
};

// New booking, status "D".
bool insert_booking(Database& db, const BookingDetails& booking);
// New walk-in seating, status "O", at the first order on a free table: guests
// "8", surname, phone and remark "默认", no automatic cancel, 10 grace
// minutes, the clock's time and current meal period.
bool insert_walk_in_seating(Database& db, const std::string& serial, const std::string& table,
                            const std::string& date, const std::string& waiter);
// "D" -> "D" with every booking column changed. Guard: still booked under the
// old serial and table, and the listed row's ID.
bool update_booking(Database& db, const std::string& old_serial, const std::string& old_table, long long id,
                    const BookingDetails& booking);
// "D" or "O" -> "O" with the waiter (every later order). A cancelled or
// settled seating is not revived.
bool mark_seating_open(Database& db, const std::string& serial, const std::string& table, const std::string& waiter);
// The waiter of a live ("D" or "O") seating (pre-ordering); status untouched.
bool set_seating_waiter(Database& db, const std::string& serial, const std::string& table, const std::string& waiter);
// "D" -> "T": cancelling the listed booking.
bool cancel_booking_seating(Database& db, const std::string& serial, const std::string& table, long long id);
// "D" or "O" -> "T": leaving the table.
bool leave_seating(Database& db, const std::string& serial, const std::string& table);

struct SettlementAmounts {
    std::string waiter;
    std::string cashier;
    std::string dishes_total;
    std::string drinks_total;
    std::string receivable;  // TOTALCO
    std::string received;    // PAIDUP
};
// "D" or "O" -> "W" with waiter, cashier and the totals.
bool settle_seating(Database& db, const std::string& serial, const std::string& table,
                    const SettlementAmounts& amounts);
// The live seating moves to its new main table (table change).
bool move_seating_to_table(Database& db, const std::string& serial, const std::string& old_table,
                           const std::string& new_table);
// The four fees of a live seating (before checkout).
bool save_seating_fees(Database& db, const std::string& serial, const std::string& table, const std::string& room_fee,
                       const std::string& napkin_fee, const std::string& condiment_fee,
                       const std::string& takeaway_amount);

// ---------------------------------------------------------------- joined tables

// New active join, with the seating's date and meal period.
bool insert_join(Database& db, const std::string& serial, const std::string& main_table,
                 const std::string& joined_table, const std::string& date, const std::string& period);
// One listed join "A" -> "T".
bool cancel_join(Database& db, const std::string& serial, const std::string& main_table,
                 const std::string& joined_table, long long id);
// Every active join of the seating "A" -> "T" (leaving, cancelling).
bool cancel_joins_of_seating(Database& db, const std::string& serial, const std::string& main_table);
// Every active join of the seating "A" -> "W" (settlement).
bool settle_joins(Database& db, const std::string& serial, const std::string& main_table);
// The joins ("A" or "T") of one joined table follow an edited booking.
bool move_join_to_booking(Database& db, const std::string& old_serial, const std::string& old_main_table,
                          const std::string& joined_table, const std::string& new_serial,
                          const std::string& new_main_table, const std::string& date, const std::string& period);
// The joins ("A" or "T") of the seating point at its new main table.
bool move_joins_to_table(Database& db, const std::string& serial, const std::string& old_main_table,
                         const std::string& new_main_table);

// ---------------------------------------------------------------- ordered items

struct OrderItem {
    std::string status = item_ordered;  // item_ordered or item_preordered
    std::string serial;
    std::string table;
    std::string date;
    std::string kind;  // kind_dish or kind_drink
    std::string waiter;
    std::string category;  // BTYPE
    std::string name;      // BNAME
    std::string price;
    std::string quantity;
    std::string total;
    std::string discount;
    std::string discounted;        // BPRICEAD
    std::string catalogue_number;  // REMARK
};

// New item, unsettled ("N"), BILLINGTYPE "Y". A status other than "O" or "D"
// is refused without a statement.
bool insert_order_item(Database& db, const OrderItem& item);
// Every item of the live seating -> "O" (every order at the table).
bool mark_items_ordered(Database& db, const std::string& serial, const std::string& table);
// A return lowers the listed item's quantity and amounts; its status stays.
// Guard: the item is unsettled and still holds the quantity the list showed,
// so two returns of the same row on two workstations cannot both count.
bool lower_item_quantity(Database& db, long long id, const std::string& serial, const std::string& table,
                         const std::string& kind, const std::string& category, const std::string& name,
                         const std::string& held_quantity, const std::string& quantity, const std::string& total,
                         const std::string& discounted);
// Pre-ordered items "D" -> "T" with quantity and amounts "0.00" (cancelling).
bool cancel_preordered_items(Database& db, const std::string& serial, const std::string& table);
// Every unsettled item ("O" or "D") of the seating -> "T" with quantity and
// amounts "0.00" (leaving); settled items stay as they are.
bool cancel_items_of_seating(Database& db, const std::string& serial, const std::string& table);
// Leaving the table (退席) in its four steps: the seating's tables freed, the
// seating, its unsettled items and its active joins "T". Each step is
// guarded on its own; what a step does not find is left as it is. The steps
// run in one transaction after the seating's tables and then its row are
// locked; a failed statement leaves all of them undone.
void leave_whole_seating(Database& db, const std::string& serial, const std::string& table);
// Every unsettled item ("O" or "D", quantity 0 included) -> "W", CHECKOUT "Y".
bool settle_items(Database& db, const std::string& serial, const std::string& table);
// Pre-ordered items follow an edited booking to its serial, table and date.
bool move_preordered_items_to_booking(Database& db, const std::string& old_serial, const std::string& old_table,
                                      const std::string& new_serial, const std::string& new_table,
                                      const std::string& date);
// The seating's unsettled items move to its new main table (table change).
bool move_items_to_table(Database& db, const std::string& serial, const std::string& old_table,
                         const std::string& new_table);

}  // namespace service
