/*
 * Moves tables, seatings, joins and ordered items from one status to the next with parameterised
 * SQL. Nearly every change goes through transition, whose condition names the status the rows must
 * still have, so a till acting on an outdated view changes nothing and gets false. The serial
 * number together with the main table's name ties the rows of the four database tables to one
 * seating. Apart from leave_whole_seating, which runs its steps in one transaction, the functions
 * are single steps that a caller combines, taking the row locks first when the steps must hold
 * together.
 */
#include "service/seating_model.h"

#include <algorithm>
#include <utility>

#include "core/shared_services.h"
#include "platform/ui.h"

namespace service {

using core::ColumnValues;
using platform::DbParams;
using platform::DbValue;

namespace {

// Reads the clock anew on each call, so rows written one after the other can carry slightly
// different times.
DbValue clock_stamp() { return DbValue::timestamp(core::format_datetime(platform::now())); }

// Adds the audit columns every update writes.
ColumnValues stamped(ColumnValues assignments) {
    // The audit columns are appended without a look at what is already there, so callers must not
    // list them themselves or they would appear twice.
    assignments.emplace_back("MODIFIEDER", core::current_operator_name());
    assignments.emplace_back("MODIFIETIME", clock_stamp());
    return assignments;
}

// A statement took effect when it succeeded and changed at least one row. A
// driver that cannot count rows (-1) is taken at its word.
bool took_effect(Database& db, bool succeeded) { return succeeded && db.affected_rows() != 0; }

// One guarded update: the condition carries the status term that the rows
// must still have.
bool transition(Database& db, const char* table, ColumnValues assignments, const std::string& condition,
                const DbParams& params) {
    // The update runs while the argument is evaluated, before took_effect asks for the row count,
    // so the count belongs to this statement. Three changed rows give true, none gives false, and
    // -1 gives true. False therefore means either an error or no matching row; transition_failed
    // tells the two apart.
    return took_effect(db, core::update_rows(db, table, stamped(std::move(assignments)), condition, params));
}

// Serial and main table are emptied along with the status. If they stayed, the free table would
// still carry the link to its former seating, and mark_table_booked, which does not write
// PACATEGORY, would pass an old main table on to the next one.
ColumnValues freed_table() { return {{"STATUS", table_free}, {"PACATEGORY", ""}, {"SERIALNUM", ""}}; }

// Cancelled items stay as rows, so their quantity and amounts are set to zero and they add nothing
// to a sum over these columns. BPRICE and BREBATE keep their values.
ColumnValues zeroed_item(const char* status) {
    return {{"STATUS", status},
            {"BNUMER", DbValue::decimal("0.00")},
            {"BTOTAL", DbValue::decimal("0.00")},
            {"BPRICEAD", DbValue::decimal("0.00")}};
}

// The two statuses a main table can have while it is held. A joined table is not among them,
// because it hangs on another table through PACATEGORY.
bool is_live_table_status(const std::string& status) { return status == table_booked || status == table_in_use; }

}  // namespace

// Separates an error from a step that merely found no row, which many callers accept. It relies on
// the connection's last error text, so ask right after the step and before another statement runs
// on the same connection.
bool transition_failed(Database& db, bool took_effect) { return !took_effect && !db.last_error().empty(); }

// ---------------------------------------------------------------- row locks

bool lock_dining_table(Database& db, const std::string& table) {
    // Setting the status to itself changes no data, but as a write it makes the database lock the
    // row until the transaction ends. Outside a transaction the lock is gone as soon as the
    // statement is done. False without an error text means that no table has this name.
    return took_effect(
        db, db.execute("update " + std::string(dining_tables) + " set [STATUS]=[STATUS] where [CATEGORY]=?;", {table}));
}

// Returns the names that exist, or nullopt when a statement failed. A missing table is no error
// here; the caller sees it by its absence from the set.
std::optional<std::set<std::string>> lock_dining_tables(Database& db, std::vector<std::string> tables) {
    // A fixed order keeps two tills from blocking each other: if one locked A then B and the other
    // B then A, each could wait for the other for good.
    std::sort(tables.begin(), tables.end());
    // unique drops only neighbouring duplicates and so depends on the sort: A1, B2, A1 becomes A1,
    // A1, B2 and then A1, B2.
    tables.erase(std::unique(tables.begin(), tables.end()), tables.end());
    std::set<std::string> found;
    for (const std::string& table : tables) {
        if (lock_dining_table(db, table))
            found.insert(table);
        else if (!db.last_error().empty())
            return std::nullopt;
    }
    return found;
}

// Locks the main table, the tables joined to it under this serial and those the caller adds in
// `further`, for example the target of a move. All go through one call of lock_dining_tables, so
// the common order covers them together.
std::optional<std::set<std::string>> lock_tables_of_seating(Database& db, const std::string& serial,
                                                            const std::string& main_table,
                                                            std::vector<std::string> further) {
    auto rs = db.query("select [CATEGORY] from " + std::string(dining_tables) +
                           " where [STATUS]=? and [SERIALNUM]=? and [PACATEGORY]=?;",
                       {table_joined, serial, main_table});
    // Without this check a failed query could pass for a seating without joined tables, and these
    // would stay unlocked.
    if (rs->failed()) return std::nullopt;
    for (; !rs->is_after_last(); rs->move_next()) further.push_back(rs->read_field(1).text());
    rs->close_recordset();
    // The main table is added whatever its status is. It may also be in `further` already, since
    // duplicates are removed before locking.
    further.push_back(main_table);
    return lock_dining_tables(db, std::move(further));
}

// Holds the seating only while it is booked or open. False without an error text means that it was
// settled or left in the meantime, or never existed under this serial and table.
bool lock_live_seating(Database& db, const std::string& serial, const std::string& table) {
    return took_effect(db, db.execute("update " + std::string(seatings) +
                                          " set [STATUS]=[STATUS] where [SERIALNUM]=? and [CATEGORY]=? and "
                                          "[STATUS] in (?,?);",
                                      {serial, table, seating_booked, seating_open}));
}

// Returns the success of the statement alone and does not ask for the row count, so a seating
// without unsettled items still gives true.
bool lock_unsettled_items(Database& db, const std::string& serial, const std::string& table) {
    return db.execute("update " + std::string(order_items) +
                          " set [CHECKOUT]=[CHECKOUT] where [SERIALNUM]=? and [CATEGORY]=? and [CHECKOUT]=?;",
                      {serial, table, flag_no});
}

// ---------------------------------------------------------------- text forms

std::string booked_time_text(const QDateTime& moment) {
    // Hour and minute are written without leading zeros: 18:05 becomes "18:5". Code that reads
    // BOOTIME back has to accept that form.
    return std::to_string(moment.time().hour()) + ":" + std::to_string(moment.time().minute());
}

std::string today_text() { return core::format_shifted_date(platform::now()); }

// The whole hour of 12 still counts as noon: 12:59 gives period_noon, 13:00 gives period_evening.
// The hours after midnight also fall under noon.
std::string meal_period_at_hour(int hour) { return hour > 12 ? period_evening : period_noon; }

std::string current_meal_period() { return meal_period_at_hour(platform::now().time().hour()); }

// The date is compared as text, so it must have exactly the form that today_text produces.
bool is_current_sitting(const std::string& date, const std::string& period) {
    return date == today_text() && period == current_meal_period();
}

// ---------------------------------------------------------------- conflict check

bool is_table_taken(Database& db, const std::string& table, const std::string& date, const std::string& period) {
    // A table can be taken in two ways, and both must be checked. Here it is the main table of a
    // seating that is booked or open; settled and cancelled seatings do not block it.
    if (core::rows_exist(db, seatings, "[CATEGORY]=? and [BODATE]=? and [NOONCAT]=? and [STATUS] in (?,?)",
                         {table, DbValue::date(date), period, seating_booked, seating_open}))
        return true;
    // A table joined to another one is found through its join row, under SOCATEGORY, and not
    // through the seating, which names only the main table.
    return core::rows_exist(db, joined_tables, "[SOCATEGORY]=? and [BODATE]=? and [NOONCAT]=? and [STATUS]=?",
                            {table, DbValue::date(date), period, join_active});
}

std::string table_taken_message(const std::string& table, const std::string& date, const std::string& period) {
    return "您好，席桌[" + table + "]在" + date + period + "不为空置状态，请核对后再继续，谢谢！";
}

std::string table_gone_message(const std::string& table) {
    return "您好，席桌[" + table + "]已不存在（可能已在其他位置删除），请核对后再继续，谢谢！";
}

void show_table_taken(QWidget* parent, const std::string& title, const std::string& table,
                      const std::string& date, const std::string& period) {
    platform::info_box(parent, title, table_taken_message(table, date, period));
}

// ---------------------------------------------------------------- dining tables

bool mark_table_booked(Database& db, const std::string& table, const std::string& serial) {
    // Only a free table is taken. If another till was faster, no row matches and the result is
    // false, without an error text.
    return transition(db, dining_tables, {{"STATUS", table_booked}, {"SERIALNUM", serial}},
                      "[STATUS]=? and [CATEGORY]=?", {table_free, table});
}

bool mark_joined_tables_of_booking(Database& db, const std::string& serial, const std::string& main_table,
                                   const std::string& date, const std::string& period) {
    // Finds its tables through the active join rows, so these must be stored before this is
    // called. True means that at least one table was marked: with three joined tables of which two
    // are free, two are marked and the result is still true. A booking without joined tables gives
    // false, which is no error.
    return transition(db, dining_tables,
                      {{"STATUS", table_joined}, {"SERIALNUM", serial}, {"PACATEGORY", main_table}},
                      "[STATUS]=? and [CATEGORY] in (select [SOCATEGORY] from list_booking_desk_add where "
                      "[STATUS]=? and [SERIALNUM]=? and [PACATEGORY]=? and [BODATE]=? and [NOONCAT]=?)",
                      {table_free, join_active, serial, main_table, DbValue::date(date), period});
}

bool join_table_to(Database& db, const std::string& joined_table, const std::string& serial,
                   const std::string& main_table) {
    // Marks one table by name without looking at the join rows; the matching record is written
    // separately by insert_join.
    return transition(db, dining_tables,
                      {{"STATUS", table_joined}, {"SERIALNUM", serial}, {"PACATEGORY", main_table}},
                      "[STATUS]=? and [CATEGORY]=?", {table_free, joined_table});
}

bool mark_table_in_use(Database& db, const std::string& table, const std::string& serial) {
    // Accepts a free table or one that this serial already holds, so a repeated call succeeds
    // again, while a table held by another serial is refused. The inner brackets keep the table
    // name binding for both cases.
    return transition(db, dining_tables, {{"STATUS", table_in_use}, {"SERIALNUM", serial}},
                      "[CATEGORY]=? and ([STATUS]=? or ([STATUS] in (?,?) and [SERIALNUM]=?))",
                      {table, table_free, table_booked, table_in_use, serial});
}

bool free_seating_tables(Database& db, const std::string& serial, const std::string& main_table) {
    // One statement frees both kinds of table: the main table by its own name, the joined ones by
    // the main table they point to. The serial is required in both halves, so a table that has
    // since gone to another seating stays untouched.
    return transition(db, dining_tables, freed_table(),
                      "([STATUS] in (?,?) and [CATEGORY]=? and [SERIALNUM]=?) or "
                      "([STATUS]=? and [SERIALNUM]=? and [PACATEGORY]=?)",
                      {table_booked, table_in_use, main_table, serial, table_joined, serial, main_table});
}

bool free_booking_tables(Database& db, const std::string& serial, const std::string& main_table) {
    // Differs from free_seating_tables in the main table, which must still be booked; once it is
    // in use, this no longer frees it.
    return transition(db, dining_tables, freed_table(),
                      "([STATUS]=? and [SERIALNUM]=? and [CATEGORY]=?) or "
                      "([STATUS]=? and [SERIALNUM]=? and [PACATEGORY]=?)",
                      {table_booked, serial, main_table, table_joined, serial, main_table});
}

bool free_booked_table(Database& db, const std::string& table, const std::string& serial) {
    // Frees the main table alone. Its joined tables keep their status and still point to it until
    // they are repointed or freed themselves.
    return transition(db, dining_tables, freed_table(), "[STATUS]=? and [SERIALNUM]=? and [CATEGORY]=?",
                      {table_booked, serial, table});
}

bool repoint_joined_tables(Database& db, const std::string& old_serial, const std::string& old_main_table,
                           const std::string& new_serial, const std::string& new_main_table) {
    // For a booking that gets a new serial or main table: the joined tables are found by the old
    // pair and given the new one, and their status stays the same. The join records are moved
    // separately by move_join_to_booking.
    return transition(db, dining_tables, {{"SERIALNUM", new_serial}, {"PACATEGORY", new_main_table}},
                      "[STATUS]=? and [SERIALNUM]=? and [PACATEGORY]=?", {table_joined, old_serial, old_main_table});
}

bool free_joined_table(Database& db, const std::string& joined_table, const std::string& serial,
                       const std::string& main_table) {
    // Serial and main table must match as well as the name, so a table that was meanwhile joined
    // to another seating is not freed.
    return transition(db, dining_tables, freed_table(),
                      "[STATUS]=? and [CATEGORY]=? and [SERIALNUM]=? and [PACATEGORY]=?",
                      {table_joined, joined_table, serial, main_table});
}

bool free_table(Database& db, const std::string& table, const std::string& serial) {
    // Unlike free_booked_table it also frees a table in use. Joined tables are not touched and
    // keep pointing to this one.
    return transition(db, dining_tables, freed_table(), "[STATUS] in (?,?) and [CATEGORY]=? and [SERIALNUM]=?",
                      {table_booked, table_in_use, table, serial});
}

bool move_joined_tables_to(Database& db, const std::string& serial, const std::string& old_main_table,
                           const std::string& new_main_table) {
    // Only the main table's name changes, because a seating that changes tables keeps its serial.
    return transition(db, dining_tables, {{"PACATEGORY", new_main_table}},
                      "[STATUS]=? and [SERIALNUM]=? and [PACATEGORY]=?", {table_joined, serial, old_main_table});
}

// On a refused status no statement runs, so the connection's last error says nothing about this
// refusal. The empty text that held_table_status returns for a table not held ends up here and is
// refused.
bool take_free_table(Database& db, const std::string& table, const std::string& serial, const std::string& status) {
    // A table is only ever handed a live main-table status; an empty or unknown
    // status would leave the table in a state no window knows.
    if (!is_live_table_status(status)) return false;
    return transition(db, dining_tables, {{"STATUS", status}, {"SERIALNUM", serial}}, "[STATUS]=? and [CATEGORY]=?",
                      {table_free, table});
}

// Tells whether the table is booked or in use for this serial, so that take_free_table can give a
// new table the same status. Read it before the old table is freed, because freeing clears both
// status and serial.
std::string held_table_status(Database& db, const std::string& table, const std::string& serial) {
    const std::string status =
        core::read_field_value(db, dining_tables, "STATUS", "[CATEGORY]=? and [STATUS] in (?,?) and [SERIALNUM]=?",
                               {table, table_booked, table_in_use, serial});
    // Whatever else the lookup may return becomes an empty text, so callers have just one value to
    // test for "not held".
    return is_live_table_status(status) ? status : std::string();
}

// ---------------------------------------------------------------- seatings

bool insert_booking(Database& db, const BookingDetails& b) {
    // Writes only the seating row and does not check for a conflict; is_table_taken has to be
    // asked beforehand, and the tables are marked by separate steps. No waiter is stored yet;
    // mark_seating_open adds one.
    return core::insert_row(db, seatings,
                            {{"SERIALNUM", b.serial},
                             {"CATEGORY", b.table},
                             {"BODATE", DbValue::date(b.date)},
                             {"NOONCAT", b.period},
                             {"BOOTIME", b.time},
                             {"MANNUM", b.guests},
                             {"LANAME", b.surname},
                             {"PHONE", b.phone},
                             {"CREATER", core::current_operator_name()},
                             {"CREATETIME", clock_stamp()},
                             {"STATUS", seating_booked},
                             {"AUTOCAN", b.auto_cancel},
                             {"CMINUTE", b.grace_minutes},
                             {"REMARK", b.remark}});
}

bool insert_walk_in_seating(Database& db, const std::string& serial, const std::string& table,
                            const std::string& date, const std::string& waiter) {
    // The clock is read once so that period, time and creation stamp agree. With separate reads
    // around 13:00, a row could say noon and yet carry an evening time.
    const QDateTime moment = platform::now();
    return core::insert_row(db, seatings,
                            {{"SERIALNUM", serial},
                             {"CATEGORY", table},
                             {"BODATE", DbValue::date(date)},
                             {"NOONCAT", meal_period_at_hour(moment.time().hour())},
                             {"BOOTIME", booked_time_text(moment)},
                             {"MANNUM", "8"},
                             {"LANAME", "默认"},
                             {"PHONE", "默认"},
                             {"WAITER", waiter},
                             {"CREATER", core::current_operator_name()},
                             {"CREATETIME", DbValue::timestamp(core::format_datetime(moment))},
                             {"STATUS", seating_open},
                             {"AUTOCAN", flag_no},
                             {"CMINUTE", "10"},
                             {"REMARK", "默认"}});
}

bool update_booking(Database& db, const std::string& old_serial, const std::string& old_table, long long id,
                    const BookingDetails& b) {
    // The old serial, old table and ID find the row, while the details supply the new values, so a
    // booking can change serial and table in one step. Once it is open, settled or cancelled,
    // nothing matches. Tables, joins and preordered items still carry the old serial and need
    // their own moves.
    return transition(db, seatings,
                      {{"SERIALNUM", b.serial},
                       {"CATEGORY", b.table},
                       {"BODATE", DbValue::date(b.date)},
                       {"NOONCAT", b.period},
                       {"BOOTIME", b.time},
                       {"MANNUM", b.guests},
                       {"LANAME", b.surname},
                       {"PHONE", b.phone},
                       {"STATUS", seating_booked},
                       {"AUTOCAN", b.auto_cancel},
                       {"CMINUTE", b.grace_minutes},
                       {"REMARK", b.remark}},
                      "[STATUS]=? and [SERIALNUM]=? and [CATEGORY]=? and [ID]=?",
                      {seating_booked, old_serial, old_table, DbValue::integer(id)});
}

bool mark_seating_open(Database& db, const std::string& serial, const std::string& table, const std::string& waiter) {
    // A seating that is already open matches too, so a second call gives true again and merely
    // replaces the waiter.
    return transition(db, seatings, {{"STATUS", seating_open}, {"WAITER", waiter}},
                      "[CATEGORY]=? and [SERIALNUM]=? and [STATUS] in (?,?)",
                      {table, serial, seating_booked, seating_open});
}

bool set_seating_waiter(Database& db, const std::string& serial, const std::string& table,
                        const std::string& waiter) {
    // Works for booked and open seatings and leaves the status as it is; after settlement the
    // waiter can no longer be changed here.
    return transition(db, seatings, {{"WAITER", waiter}}, "[CATEGORY]=? and [SERIALNUM]=? and [STATUS] in (?,?)",
                      {table, serial, seating_booked, seating_open});
}

bool cancel_booking_seating(Database& db, const std::string& serial, const std::string& table, long long id) {
    // Only a seating still booked can be cancelled this way; if the guests have been seated in the
    // meantime, the result is false.
    return transition(db, seatings, {{"STATUS", seating_cancelled}},
                      "[STATUS]=? and [SERIALNUM]=? and [CATEGORY]=? and [ID]=?",
                      {seating_booked, serial, table, DbValue::integer(id)});
}

bool leave_seating(Database& db, const std::string& serial, const std::string& table) {
    // Ends an open seating as well as a booked one, with the same final status as a cancelled
    // booking.
    return transition(db, seatings, {{"STATUS", seating_cancelled}},
                      "[STATUS] in (?,?) and [CATEGORY]=? and [SERIALNUM]=?",
                      {seating_booked, seating_open, table, serial});
}

bool settle_seating(Database& db, const std::string& serial, const std::string& table,
                    const SettlementAmounts& a) {
    // Status and amounts are written in one statement, so no settled seating lacks its totals. A
    // second settlement finds no live row and returns false, leaving the first amounts in place.
    return transition(db, seatings,
                      {{"STATUS", seating_settled},
                       {"WAITER", a.waiter},
                       {"CASHIER", a.cashier},
                       {"DISHESCO", DbValue::decimal(a.dishes_total)},
                       {"BEVERACO", DbValue::decimal(a.drinks_total)},
                       {"TOTALCO", DbValue::decimal(a.receivable)},
                       {"PAIDUP", DbValue::decimal(a.received)}},
                      "[STATUS] in (?,?) and [CATEGORY]=? and [SERIALNUM]=?",
                      {seating_open, seating_booked, table, serial});
}

bool move_seating_to_table(Database& db, const std::string& serial, const std::string& old_table,
                           const std::string& new_table) {
    // Moves the seating row alone. Items, join records and joined tables also name the old table
    // and have to follow through move_items_to_table, move_joins_to_table and
    // move_joined_tables_to, best in the same transaction.
    return transition(db, seatings, {{"CATEGORY", new_table}}, "[STATUS] in (?,?) and [SERIALNUM]=? and [CATEGORY]=?",
                      {seating_booked, seating_open, serial, old_table});
}

bool save_seating_fees(Database& db, const std::string& serial, const std::string& table, const std::string& room_fee,
                       const std::string& napkin_fee, const std::string& condiment_fee,
                       const std::string& takeaway_amount) {
    // The fees can be changed only while the seating is live; once it is settled or cancelled, the
    // update matches nothing.
    return transition(db, seatings,
                      {{"YCOSTFEEA", DbValue::decimal(room_fee)},
                       {"ZCOSTFEEB", DbValue::decimal(napkin_fee)},
                       {"WCOSTFEEC", DbValue::decimal(condiment_fee)},
                       {"MCOSTFEED", DbValue::decimal(takeaway_amount)}},
                      "[CATEGORY]=? and [SERIALNUM]=? and [STATUS] in (?,?)",
                      {table, serial, seating_booked, seating_open});
}

// ---------------------------------------------------------------- joined tables

bool insert_join(Database& db, const std::string& serial, const std::string& main_table,
                 const std::string& joined_table, const std::string& date, const std::string& period) {
    // Stores the join record only. The dining table itself changes its status through
    // join_table_to or mark_joined_tables_of_booking.
    return core::insert_row(db, joined_tables,
                            {{"SERIALNUM", serial},
                             {"PACATEGORY", main_table},
                             {"SOCATEGORY", joined_table},
                             {"STATUS", join_active},
                             {"BODATE", DbValue::date(date)},
                             {"NOONCAT", period},
                             {"CREATER", core::current_operator_name()},
                             {"CREATETIME", clock_stamp()}});
}

bool cancel_join(Database& db, const std::string& serial, const std::string& main_table,
                 const std::string& joined_table, long long id) {
    // Cancels one record, pinned down by its ID; the joined table is released separately by
    // free_joined_table.
    return transition(db, joined_tables, {{"STATUS", join_cancelled}},
                      "[SERIALNUM]=? and [PACATEGORY]=? and [SOCATEGORY]=? and [STATUS]=? and [ID]=?",
                      {serial, main_table, joined_table, join_active, DbValue::integer(id)});
}

bool cancel_joins_of_seating(Database& db, const std::string& serial, const std::string& main_table) {
    // A seating without active joins gives false, which is no error; use transition_failed where
    // that matters.
    return transition(db, joined_tables, {{"STATUS", join_cancelled}},
                      "[SERIALNUM]=? and [PACATEGORY]=? and [STATUS]=?", {serial, main_table, join_active});
}

bool settle_joins(Database& db, const std::string& serial, const std::string& main_table) {
    // Only active joins are settled; those cancelled earlier keep their status.
    return transition(db, joined_tables, {{"STATUS", join_settled}}, "[SERIALNUM]=? and [PACATEGORY]=? and [STATUS]=?",
                      {serial, main_table, join_active});
}

bool move_join_to_booking(Database& db, const std::string& old_serial, const std::string& old_main_table,
                          const std::string& joined_table, const std::string& new_serial,
                          const std::string& new_main_table, const std::string& date, const std::string& period) {
    // Cancelled joins move along with the active ones, so the records stay with their booking;
    // settled ones stay behind. Date and period are rewritten because is_table_taken searches the
    // join rows by them.
    return transition(db, joined_tables,
                      {{"SERIALNUM", new_serial},
                       {"PACATEGORY", new_main_table},
                       {"BODATE", DbValue::date(date)},
                       {"NOONCAT", period}},
                      "[SERIALNUM]=? and [PACATEGORY]=? and [SOCATEGORY]=? and [STATUS] in (?,?)",
                      {old_serial, old_main_table, joined_table, join_active, join_cancelled});
}

bool move_joins_to_table(Database& db, const std::string& serial, const std::string& old_main_table,
                         const std::string& new_main_table) {
    // Serial, date and period stay as they are, since only the main table changes. Cancelled
    // records follow here too.
    return transition(db, joined_tables, {{"PACATEGORY", new_main_table}},
                      "[SERIALNUM]=? and [PACATEGORY]=? and [STATUS] in (?,?)",
                      {serial, old_main_table, join_active, join_cancelled});
}

// ---------------------------------------------------------------- ordered items

bool insert_order_item(Database& db, const OrderItem& item) {
    // Any other status is refused before a statement runs, because later steps such as settling or
    // moving look for these two and would pass the item by.
    if (item.status != item_ordered && item.status != item_preordered) return false;
    // Amounts are stored as the caller worked them out; nothing is recalculated here. The item
    // starts as not checked out, which is what settle_items looks for.
    return core::insert_row(db, order_items,
                            {{"STATUS", item.status},
                             {"SERIALNUM", item.serial},
                             {"CATEGORY", item.table},
                             {"BODATE", DbValue::date(item.date)},
                             {"BILLINGVAR", item.kind},
                             {"BILLINGTYPE", flag_yes},
                             {"WAITER", item.waiter},
                             {"BTYPE", item.category},
                             {"BNAME", item.name},
                             {"BPRICE", DbValue::decimal(item.price)},
                             {"BNUMER", DbValue::decimal(item.quantity)},
                             {"BTOTAL", DbValue::decimal(item.total)},
                             {"BREBATE", DbValue::decimal(item.discount)},
                             {"BPRICEAD", DbValue::decimal(item.discounted)},
                             {"CHECKOUT", flag_no},
                             {"CREATER", core::current_operator_name()},
                             {"CREATETIME", clock_stamp()},
                             {"REMARK", item.catalogue_number}});
}

bool mark_items_ordered(Database& db, const std::string& serial, const std::string& table) {
    // Items already ordered match as well, so the result is true for a seating whose items had all
    // been ordered before, and false only on an error or when it has neither kind.
    return transition(db, order_items, {{"STATUS", item_ordered}}, "[SERIALNUM]=? and [CATEGORY]=? and [STATUS] in (?,?)",
                      {serial, table, item_preordered, item_ordered});
}

bool lower_item_quantity(Database& db, long long id, const std::string& serial, const std::string& table,
                         const std::string& kind, const std::string& category, const std::string& name,
                         const std::string& held_quantity, const std::string& quantity, const std::string& total,
                         const std::string& discounted) {
    // The quantity the operator saw must still be the stored one. If two tills both show 3 and the
    // first lowers it to 2, the second still asks for 3, matches nothing and gets false instead of
    // overwriting the change. Total and discounted amount are stored as passed in and must fit the
    // new quantity.
    return transition(db, order_items,
                      {{"BNUMER", DbValue::decimal(quantity)},
                       {"BTOTAL", DbValue::decimal(total)},
                       {"BPRICEAD", DbValue::decimal(discounted)}},
                      "[BTYPE]=? and [BNAME]=? and [CATEGORY]=? and [SERIALNUM]=? and [BILLINGVAR]=? and [ID]=? "
                      "and [CHECKOUT]=? and [STATUS] in (?,?) and [BNUMER]=?",
                      {category, name, table, serial, kind, DbValue::integer(id), flag_no, item_ordered,
                       item_preordered, DbValue::decimal(held_quantity)});
}

bool cancel_preordered_items(Database& db, const std::string& serial, const std::string& table) {
    // Touches only items not yet ordered; those already ordered keep their quantity and amounts.
    return transition(db, order_items, zeroed_item(item_cancelled), "[SERIALNUM]=? and [CATEGORY]=? and [STATUS]=?",
                      {serial, table, item_preordered});
}

bool cancel_items_of_seating(Database& db, const std::string& serial, const std::string& table) {
    // Takes ordered items as well as preordered ones, but none that has been checked out, so
    // settled amounts are not zeroed.
    return transition(db, order_items, zeroed_item(item_cancelled),
                      "[CATEGORY]=? and [SERIALNUM]=? and [CHECKOUT]=? and [STATUS] in (?,?)",
                      {table, serial, flag_no, item_ordered, item_preordered});
}

void leave_whole_seating(Database& db, const std::string& serial, const std::string& table) {
    // One transaction with the seating's tables and then its row locked
    // first: an order placed on another till at the same moment either
    // comes before (and its item is cancelled with the others) or finds the
    // seating left; it can never take the table again between the steps.
    // A step that finds nothing is no failure; a failed statement rolls all
    // four back.
    platform::in_one_transaction(db, true, false, [&] {
        // Only nullopt, a failed statement, stops here. An empty set, as when the table itself has
        // been deleted, still counts as a result and the remaining steps run.
        if (!lock_tables_of_seating(db, serial, table)) return false;
        // A seating that is no longer live gives false without an error text and the work goes on;
        // only a real error ends it.
        if (!lock_live_seating(db, serial, table) && !db.last_error().empty()) return false;
        // Each step runs before transition_failed reads the error it left, and the first failure
        // keeps the later steps from running. Freeing the tables does not depend on the seating's
        // status, so it can come first.
        return !transition_failed(db, free_seating_tables(db, serial, table)) &&
               !transition_failed(db, leave_seating(db, serial, table)) &&
               !transition_failed(db, cancel_items_of_seating(db, serial, table)) &&
               !transition_failed(db, cancel_joins_of_seating(db, serial, table));
    });
}

bool settle_items(Database& db, const std::string& serial, const std::string& table) {
    // Both the status and the checkout flag change, so a settled item no longer matches the
    // conditions for lowering, cancelling or moving, nor those of a second settlement.
    return transition(db, order_items, {{"STATUS", item_settled}, {"CHECKOUT", flag_yes}},
                      "[CHECKOUT]=? and [CATEGORY]=? and [SERIALNUM]=? and [STATUS] in (?,?)",
                      {flag_no, table, serial, item_ordered, item_preordered});
}

bool move_preordered_items_to_booking(Database& db, const std::string& old_serial, const std::string& old_table,
                                      const std::string& new_serial, const std::string& new_table,
                                      const std::string& date) {
    // Only preordered items follow a changed booking, and they take on its date as well as its
    // serial and table.
    return transition(db, order_items,
                      {{"SERIALNUM", new_serial}, {"CATEGORY", new_table}, {"BODATE", DbValue::date(date)}},
                      "[SERIALNUM]=? and [CATEGORY]=? and [STATUS]=?", {old_serial, old_table, item_preordered});
}

bool move_items_to_table(Database& db, const std::string& serial, const std::string& old_table,
                         const std::string& new_table) {
    // All items not yet checked out follow the seating, ordered ones included; serial and date
    // stay the same. A seating without such items gives false, which is no error.
    return transition(db, order_items, {{"CATEGORY", new_table}},
                      "[SERIALNUM]=? and [CATEGORY]=? and [CHECKOUT]=? and [STATUS] in (?,?)",
                      {serial, old_table, flag_no, item_ordered, item_preordered});
}

}  // namespace service
