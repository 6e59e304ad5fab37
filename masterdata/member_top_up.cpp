#include "masterdata/member_top_up.h"

#include "core/shared_services.h"

namespace masterdata {

using platform::DbParams;
using platform::DbValue;

std::optional<std::string> top_up_stored_value(platform::Database& db, long long id, const std::string& name,
                                               const core::Decimal& amount) {
    const DbParams key = {DbValue::integer(id), DbValue(name)};
    std::string balance;
    // The member's row is locked (an update that changes nothing) before its
    // stored value is read, so that a checkout charging the card at the same
    // moment waits and then reads the value written here.
    const bool done = platform::in_one_transaction(db, true, false, [&] {
        if (!db.execute("update list_member set [STOVAAMO]=[STOVAAMO] where [ID]=? and [MEMNAME]=?;", key) ||
            db.affected_rows() == 0)
            return false;
        const core::Decimal stored = core::Decimal::parse(
            core::read_field_value(db, "list_member", "STOVAAMO", "[ID]=? and [MEMNAME]=?", key));
        balance = (stored + amount).to_plain_text();
        return core::update_rows(db, "list_member", {{"STOVAAMO", DbValue::decimal(balance)}},
                                 "[ID]=? and [MEMNAME]=?", key) &&
               db.affected_rows() != 0;
    });
    if (!done) return std::nullopt;
    return balance;
}

}  // namespace masterdata
