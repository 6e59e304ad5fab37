#include "backoffice/drinks_stock.h"

#include "core/shared_services.h"
#include "platform/ui.h"

namespace backoffice {

using core::Decimal;
using platform::Database;
using platform::DbParams;
using platform::DbValue;

namespace {

DbValue clock_stamp() { return DbValue::timestamp(core::format_datetime(platform::now())); }

// The AMOUNT of the first row matching the condition, or nullopt when the
// statement failed.
std::optional<StockReading> first_amount(Database& db, const std::string& condition, const DbParams& params) {
    auto rs = db.query(std::string("select [AMOUNT] from ") + drinks_stock_table + " where " + condition +
                           " order by [ID];",
                       params);
    if (rs->failed()) return std::nullopt;
    StockReading reading;
    if (!rs->is_after_last()) {
        reading.found = true;
        reading.amount = Decimal::parse(rs->read_field("AMOUNT").text());
    }
    rs->close_recordset();
    return reading;
}

// Locks the stock rows matching the condition until the caller's
// transaction ends (an update that changes nothing), so that the amount read
// next cannot change before it is written back.
bool lock_rows(Database& db, const std::string& condition, const DbParams& params) {
    return db.execute(std::string("update ") + drinks_stock_table + " set [AMOUNT]=[AMOUNT] where " + condition + ";",
                      params);
}

}  // namespace

std::optional<StockReading> read_drink_stock(Database& db, const std::string& category,
                                             const std::string& drink_name) {
    return first_amount(db, "[DRINKNAME]=? and [CATEGORY]=?", {drink_name, category});
}

StockChange lower_drink_stock(Database& db, const std::string& category, const std::string& drink_name,
                              const std::string& quantity, const std::string& serial) {
    if (!lock_rows(db, "[DRINKNAME]=? and [CATEGORY]=?", {drink_name, category})) return StockChange::failed;
    const std::optional<StockReading> old = read_drink_stock(db, category, drink_name);
    if (!old) return StockChange::failed;
    // The update would match no row either; leaving it out saves a statement.
    if (!old->found) return StockChange::no_stock_row;
    const Decimal lowered = old->amount - Decimal::parse(quantity);
    const bool written = core::update_rows(db, drinks_stock_table,
                                           {{"AMOUNT", DbValue::decimal(lowered.to_plain_text())},
                                            {"MODIFIEDER", core::current_operator_name()},
                                            {"MODIFIETIME", clock_stamp()},
                                            {"SERIALNUM", serial}},
                                           "[DRINKNAME]=? and [CATEGORY]=?", {drink_name, category});
    return written ? StockChange::changed : StockChange::failed;
}

StockChange raise_drink_stock(Database& db, const StockInLine& line) {
    const std::string key = "[NUMER]=? and [DRINKNAME]=? and [CATEGORY]=?";
    const DbParams key_params = {line.number, line.drink_name, line.category};
    // The drink's catalogue row is locked first: while the drink has no stock
    // row yet there is none to lock, and two first stock-ins would each
    // insert one.
    if (!db.execute("update list_drinks set [NUMER]=[NUMER] where " + key + ";", key_params)) return StockChange::failed;
    if (!lock_rows(db, key, key_params)) return StockChange::failed;
    const std::optional<StockReading> old = first_amount(db, key, key_params);
    if (!old) return StockChange::failed;
    const Decimal added = Decimal::parse(line.quantity);
    bool written = false;
    if (old->found) {
        written = core::update_rows(db, drinks_stock_table,
                                    {{"AMOUNT", DbValue::decimal((old->amount + added).to_plain_text())},
                                     {"MODIFIEDER", core::current_operator_name()},
                                     {"MODIFIETIME", clock_stamp()},
                                     {"SERIALNUM", line.serial}},
                                    key, key_params);
    } else {
        written = core::insert_row(db, drinks_stock_table,
                                   {{"NUMER", line.number},
                                    {"CATEGORY", line.category},
                                    {"DRINKNAME", line.drink_name},
                                    {"AMOUNT", DbValue::decimal(added.to_plain_text())},
                                    {"UNIT", line.unit},
                                    {"CREATER", core::current_operator_name()},
                                    {"CREATETIME", clock_stamp()},
                                    {"SERIALNUM", line.serial}});
    }
    return written ? StockChange::changed : StockChange::failed;
}

}  // namespace backoffice
