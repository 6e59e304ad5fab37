// The goods store's stock: one row of list_shopgi_num per goods item (NUMER
// and SHOPNAME) with its amount, and one row of list_shopgi_num_grd per
// movement in (positive quantity) or out (negative).
#pragma once

#include <string>

#include "core/decimal.h"
#include "platform/database.h"

namespace backoffice {

struct GoodsMovement {
    std::string number;      // NUMER of the goods item
    std::string name;        // SHOPNAME
    core::Decimal quantity;  // in when positive, out when negative
    std::string unit;
    std::string remark;
    std::string serial;  // the movement's SERIALNUM
};

// The stock row (amount + quantity, two decimals; a new row takes the
// quantity, or 0.00 for a movement out) and the movement row, written in one
// transaction or not at all. False when nothing was written.
bool record_goods_movement(platform::Database& db, const GoodsMovement& movement);

}  // namespace backoffice
