// Rows of the dining tables and of the seatings' items, inserted as the
// program writes them, for tests that start from a given state of the house.
// A statement the database refuses fails the test with the driver's message.
#pragma once

#include <optional>
#include <string>

#include "platform/database.h"

namespace test {

// One row of list_xedesk_cate.
struct DiningTable {
    std::string name{};                             // CATEGORY
    std::string status = "K";                       // STATUS: K free, O in use, D reserved, A joined
    std::string serial{};                           // SERIALNUM of the seating holding it
    std::string main_table{};                       // PACATEGORY of a joined table
    std::optional<std::string> info{};              // DESKINFO; NULL unless given
    std::string number = "201203050001";            // NUMER
};
void add_dining_table(platform::Database& db, const DiningTable& table);

// One row of list_booking_desk_grd. The optional columns stay NULL when
// not given, as in a row written without them.
struct SeatingItem {
    std::string serial{};                           // SERIALNUM
    std::string table{};                            // CATEGORY
    std::string status = "O";                       // STATUS
    std::string date = "2012-3-5";                  // BODATE
    std::string kind = "A";                         // BILLINGVAR: A dish, B drink
    std::optional<std::string> billing_type = "Y";  // BILLINGTYPE
    std::optional<std::string> waiter{};            // WAITER
    std::optional<std::string> category{};          // BTYPE
    std::string name{};                             // BNAME
    std::string price{};                            // BPRICE
    std::string quantity{};                         // BNUMER
    std::string total{};                            // BTOTAL
    std::optional<std::string> discount{};          // BREBATE
    std::string discounted{};                       // BPRICEAD
    std::string checkout = "N";                     // CHECKOUT
};
void add_seating_item(platform::Database& db, const SeatingItem& item);

}  // namespace test
