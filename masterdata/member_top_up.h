// A stored-value top-up of one member, as a plain function of the connection
// it runs on (the member window calls it).
#pragma once

#include <optional>
#include <string>

#include "core/decimal.h"
#include "platform/database.h"

namespace masterdata {

// Adds the amount to the stored value (STOVAAMO) of the member with that ID
// and name, in one transaction that first locks the member's row (a no-change
// update), then reads and writes the balance: a checkout charging the card
// at the same time is neither overwritten nor overwrites the top-up. Gives
// the new balance as plain decimal text; nullopt when nothing was written
// (the member is gone or a statement failed).
std::optional<std::string> top_up_stored_value(platform::Database& db, long long id, const std::string& name,
                                               const core::Decimal& amount);

}  // namespace masterdata
