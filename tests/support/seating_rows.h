// Rows of the dining tables, of the seatings' items and of a small menu,
// inserted as the program writes them, for tests that start from a given state of the house.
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

// The menu the till's road and keyboard tests order from: the waiter 张三,
// the dish categories 热菜 and 凉菜 with 红烧肉 (38 a 份) and 拍黄瓜 (12 a
// 份), and the drink category 啤酒 (its drinks are each test's own).
void add_till_menu(platform::Database& db);

}  // namespace test
