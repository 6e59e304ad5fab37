// The drinks stock: the running count of every drink on hand, one row of
// list_drinks_num per drink, counted in the drink's selling unit (UNIT of
// list_drinks; one purchase unit BIGUNIT holds UNNUBER selling units).
//
// Stock-in of a purchase line raises a row found by number, name and
// category; the settlement of a bill lowers the row found by name and
// category by the quantity sold. Both read the AMOUNT of the first row with
// their key (the empty text counts 0), compute the new amount exactly and
// write it as plain decimal text ("7.5", "-2", no fixed decimals) into every
// row with that key. The amount may become negative: nothing checks stock
// before a sale.
//
// Every function here runs its statements on the caller's connection, so a
// settlement can include them in its own transaction. The changes lock the
// rows they change before they read them (an update that changes nothing):
// run inside the caller's transaction, another workstation changing the same
// drink at the same moment waits and then reads the amount written here, so
// neither change is lost. A failed statement is
// reported as StockChange::failed and never turns into a wrong amount (a read
// that fails is not taken for an empty stock).
#pragma once

#include <optional>
#include <string>

#include "core/decimal.h"
#include "platform/database.h"

namespace backoffice {

inline constexpr char drinks_stock_table[] = "list_drinks_num";

enum class StockChange {
    changed,       // the rows with the key hold the new amount
    no_stock_row,  // no row has the key: nothing was written
    failed,        // a statement failed: nothing may be assumed written
};

// The AMOUNT of the first stock row (lowest ID) with that drink name and
// category; nullopt when the read failed. found is false when no row has the
// key (the amount is then 0).
struct StockReading {
    bool found = false;
    core::Decimal amount;
};
std::optional<StockReading> read_drink_stock(platform::Database& db, const std::string& category,
                                             const std::string& drink_name);

// The settlement's rule: new amount = old amount − quantity (a number text,
// read leniently: empty or unparsable counts 0), written with the operator,
// the clock's stamp and the seating's serial into every row whose DRINKNAME
// and CATEGORY are the sold item's name and category. A drink without a stock
// row changes nothing. A quantity of 0 keeps the amount and only renews the
// modifier, stamp and serial.
StockChange lower_drink_stock(platform::Database& db, const std::string& category, const std::string& drink_name,
                              const std::string& quantity, const std::string& serial);

// A purchase line put into stock (drinks purchasing).
struct StockInLine {
    std::string number;    // the drink's NUMER
    std::string category;  // CATEGORY
    std::string drink_name;
    std::string quantity;  // in selling units
    std::string unit;      // the selling unit
    std::string serial;    // the purchase line's SERIALNUM
};

// The stock-in rule: new amount = old amount + quantity into every row with
// the line's number, name and category; when no row has that key one row is
// inserted with the line's number, category, name, quantity and unit. The
// drink's catalogue row (list_drinks, same key) is locked before anything,
// so that two first stock-ins of a drink make one stock row.
// Gives changed for both (never no_stock_row).
StockChange raise_drink_stock(platform::Database& db, const StockInLine& line);

}  // namespace backoffice
