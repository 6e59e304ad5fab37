// The settlement the till benchmarks time: a seating settled by the waiter
// 员工3 and the cashier 管理员, 100 received for 100 due, and the seating put
// back as it was before it between iterations.
#pragma once

#include <string>

#include "platform/database.h"
#include "service/settlement.h"

namespace bench {

// The request for the seating's settlement; its bill is the caller's (the
// one the checkout window showed, read afresh before each settlement).
service::SettlementRequest settlement_request(const std::string& serial, const std::string& table);

// Puts the seating, its table and its items back as they were before the
// settlement (not timed). Ends the process on a failed statement.
void reopen_seating(platform::Database& db, const std::string& serial, const std::string& table);

}  // namespace bench
