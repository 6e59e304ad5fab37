// An order placed on another till: one dish of the seating on A01 at
// 2012-3-5, ordered by 李四 at full price, through the open-table window's
// own write on that till's connection.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/database.h"
#include "service/seating_model.h"
#include "service/seating_rules.h"

namespace test {

inline void order_dish_elsewhere(platform::Database& other, const std::string& serial, const std::string& category,
                                 const std::string& name, const std::string& price) {
    service::OrderItem item;
    item.serial = serial;
    item.table = "A01";
    item.date = "2012-3-5";
    item.kind = "A";
    item.waiter = "李四";
    item.category = category;
    item.name = name;
    item.price = item.total = item.discounted = price;
    item.quantity = item.discount = "1";
    EXPECT_EQ(service::place_table_order(other, item, false), service::Claim::done);
}

}  // namespace test
